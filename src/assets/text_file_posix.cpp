#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "assets/open_file.h"
#include "assets/text_file.h"

namespace vuro {

namespace {

// What a file that is not a regular one is, as a player names it.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

TextFile unreadable(std::string why) {
    return {TextFile::State::unreadable, {}, std::move(why)};
}

TextFile read_all(int descriptor, std::size_t largest) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable(std::strerror(errno));
        if (got == 0) return {TextFile::State::read, std::move(text), {}};
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > largest) return unreadable("larger than " + std::to_string(largest >> 20) + " MB");
    }
}

}  // namespace

// Opening a pipe does not wait for a writer when it does not block; a
// regular file reads the same either way.
TextFile read_text_file(const std::string& path, std::size_t largest) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        // No such file, or a file where one of its folders should be.
        if (errno == ENOENT || errno == ENOTDIR) return {TextFile::State::missing, {}, {}};
        return unreadable(std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return unreadable(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return unreadable(kind_of(status.st_mode) + ", not a file");
    return read_all(file.get(), largest);
}

}  // namespace vuro
