// Files read whole: the settings, a keys file, a replay script or a
// recording. A file that is missing is told apart from one that cannot be
// read, and a file far larger than any of them is refused, not read into
// memory.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <unistd.h>

namespace vuro {

// A file descriptor closed on every way out.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return descriptor_; }
    // Closes it now, telling whether the last of it reached the file.
    bool close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

private:
    int descriptor_;
};

struct TextFile {
    enum class State { read, missing, unreadable };
    State state;
    std::string text;   // when read
    std::string error;  // why it is unreadable
};

// The whole file at `path`, at most `largest` bytes of it (whole megabytes).
TextFile read_text_file(const std::string& path, std::size_t largest);

// Why a file could not be read, as a player reads it: "no such file" for a
// missing one.
std::string why_not_read(const TextFile& file);

}  // namespace vuro
