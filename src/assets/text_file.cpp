#include "assets/text_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace vuro {

TextFile read_text_file(const std::string& path, std::size_t largest) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // No such file, or a file where one of its folders should be.
        if (errno == ENOENT || errno == ENOTDIR) return {TextFile::State::missing, {}, {}};
        return {TextFile::State::unreadable, {}, std::strerror(errno)};
    }
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {TextFile::State::unreadable, {}, std::strerror(errno)};
        if (got == 0) return {TextFile::State::read, std::move(text), {}};
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > largest)
            return {TextFile::State::unreadable, {}, "larger than " + std::to_string(largest >> 20) + " MB"};
    }
}

std::string why_not_read(const TextFile& file) {
    return file.state == TextFile::State::missing ? "no such file" : file.error;
}

}  // namespace vuro
