// The loaders under test read files by name: each fuzz input is written to
// the same scratch file in turn, in memory when the machine has /dev/shm.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace vuro::fuzz {

class InputFile {
public:
    explicit InputFile(const std::string& suffix) {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = folder + "/vurorudeva-fuzz-XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) std::abort();
        close(fd);
        path_ = pattern;
    }
    ~InputFile() { unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents with `bytes`; returns its path.
    const std::string& holding(const std::uint8_t* bytes, std::size_t size) {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file || std::fwrite(bytes, 1, size, file) != size || std::fclose(file) != 0) std::abort();
        return path_;
    }

private:
    std::string path_;
};

// Stops the run as a crash when a promise of the code under test is broken.
inline void require(bool promise, const char* what) {
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace vuro::fuzz
