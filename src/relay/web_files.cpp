#include "relay/web_files.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

namespace vuro::relay {
namespace {

namespace fs = std::filesystem;

struct TypeOfEnding {
    std::string_view ending;
    const char* type;
};

// What the browser edition is made of. A .wasm must be application/wasm for
// the browser to compile it as it downloads.
constexpr std::array<TypeOfEnding, 9> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
}};

// Whether `path` is `root` or lies under it; both canonical.
bool within(const fs::path& root, const fs::path& path) {
    const auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end();
}

// Whether the path climbs: a part that is "..", or a character no file name
// of the game holds (a NUL would cut the name short).
bool climbs_or_odd(std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos) return true;
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

const char* web_file_type(std::string_view name) {
    for (const TypeOfEnding& known : kTypes)
        if (name.ends_with(known.ending)) return known.type;
    return "application/octet-stream";
}

std::optional<WebFiles> WebFiles::open(const fs::path& folder, std::string& error) {
    std::error_code failure;
    fs::path root = fs::canonical(folder, failure);
    if (failure || !fs::is_directory(root, failure)) {
        error = "--web needs a folder: " + folder.string() + " is none";
        return std::nullopt;
    }
    return WebFiles(std::move(root));
}

std::optional<WebFile> WebFiles::find(std::string_view request_path) const {
    if (!request_path.starts_with('/')) return std::nullopt;
    std::string relative(request_path.substr(1));
    if (relative.empty() || relative.ends_with('/')) relative += "index.html";
    if (climbs_or_odd(relative)) return std::nullopt;
    std::error_code failure;
    // The links resolved: a link leading out of the folder ends outside it.
    fs::path path = fs::canonical(root_ / relative, failure);
    if (failure || !within(root_, path) || !fs::is_regular_file(path, failure)) return std::nullopt;
    const char* type = web_file_type(path.filename().string());
    return WebFile{std::move(path), type};
}

}  // namespace vuro::relay
