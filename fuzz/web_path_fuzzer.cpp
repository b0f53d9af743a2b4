// The relay's --web lookup on any request path, against a folder made once
// with a file beside it, a folder inside and links leading in and out:
// whatever it finds is a regular file within the folder, and it never
// crashes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "input_file.h"
#include "relay/web_files.h"

using vuro::fuzz::require;
namespace fs = std::filesystem;

namespace {

// The folder the lookups are made in, removed when the run ends.
struct ScratchFolder {
    ScratchFolder() {
        fs::create_directories(root / "web" / "sub");
        std::ofstream(root / "outside.txt") << "outside";
        std::ofstream(root / "web" / "index.html") << "index";
        std::ofstream(root / "web" / "sub" / "index.html") << "sub";
        fs::create_directory_symlink(root, root / "web" / "out");
        fs::create_symlink("sub/index.html", root / "web" / "in.html");
    }
    ~ScratchFolder() { fs::remove_all(root); }

    fs::path root = fs::temp_directory_path() / ("vurorudeva-web-fuzz-" + std::to_string(getpid()));
};

const vuro::relay::WebFiles& web_files() {
    static const ScratchFolder folder;
    static const vuro::relay::WebFiles files = [] {
        std::string error;
        return *vuro::relay::WebFiles::open(folder.root / "web", error);
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vuro::relay::WebFiles& files = web_files();
    const auto found = files.find(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!found) return 0;
    const fs::path relative = found->path.lexically_relative(files.root());
    require(!relative.empty() && *relative.begin() != "..", "what is found lies within the folder");
    require(fs::is_regular_file(found->path), "and is a regular file");
    return 0;
}
