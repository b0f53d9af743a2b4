// The files a relay started with --web DIR serves over HTTP: the browser
// edition of the game, so that one program is the game's public home.
//
// A request's path names a regular file under DIR and nothing else: a ".."
// and a symbolic link leading out of DIR are not found, nor is a folder
// (there are no listings); "/" and any path ending in "/" name the
// index.html there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vuro::relay {

struct WebFile {
    std::filesystem::path path;  // canonical: no link, no ".."
    const char* type;            // its MIME type
};

class WebFiles {
public:
    // The folder's files, or nothing with a sentence on why not.
    static std::optional<WebFiles> open(const std::filesystem::path& folder, std::string& error);

    // The file a request's path names ("/", "/vurorudeva.wasm"), already
    // decoded from its %-escapes; nothing when it names none.
    std::optional<WebFile> find(std::string_view request_path) const;

    const std::filesystem::path& root() const { return root_; }

private:
    explicit WebFiles(std::filesystem::path root) : root_(std::move(root)) {}
    std::filesystem::path root_;  // canonical
};

// The MIME type of a file by its name's ending; application/octet-stream
// for one the browser edition does not have.
const char* web_file_type(std::string_view name);

}  // namespace vuro::relay
