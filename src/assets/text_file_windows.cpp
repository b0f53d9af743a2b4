#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "assets/text_file.h"

namespace vuro {

namespace {

// What a file that is not a regular one is, as a player names it: a
// folder, a named pipe, or a device such as CON or NUL.
std::string kind_of(unsigned short mode) {
    if ((mode & _S_IFMT) == _S_IFDIR) return "a folder";
    if ((mode & _S_IFMT) == _S_IFIFO) return "a pipe";
    return "a device";
}

TextFile unreadable(std::string why) {
    return {TextFile::State::unreadable, {}, std::move(why)};
}

TextFile read_all(std::FILE* file, std::size_t largest) {
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
        text.append(buffer, got);
        if (text.size() > largest) return unreadable("larger than " + std::to_string(largest >> 20) + " MB");
    }
    if (std::ferror(file)) return unreadable(std::strerror(errno));
    return {TextFile::State::read, std::move(text), {}};
}

}  // namespace

// The kind is looked at before opening, since opening a device such as CON
// would wait on the console.
TextFile read_text_file(const std::string& path, std::size_t largest) {
    struct _stat64 status {};
    if (::_stat64(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return {TextFile::State::missing, {}, {}};
        return unreadable(std::strerror(errno));
    }
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return unreadable(kind_of(status.st_mode) + ", not a file");
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                                  &std::fclose);
    if (!file) return unreadable(std::strerror(errno));
    return read_all(file.get(), largest);
}

}  // namespace vuro
