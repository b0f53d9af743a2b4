/*
 * Carries out the durable file calls with POSIX system calls. write_to_disk writes, fsyncs and
 * closes a new file, and move_over renames it over the target and then fsyncs the target's folder
 * so the new entry lasts too. Each failure comes back as strerror's words for errno.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "assets/open_file.h"
#include "config/durable_file.h"

namespace vuro {

namespace {

std::string system_error() {
    return std::strerror(errno);
}

bool write_all(int descriptor, std::string_view text) {
    // Loops because write may take only part of the text. A call cut short by a signal (EINTR) is
    // tried again, and a return of 0 counts as failure so the loop cannot spin.
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename itself reaches the disk with its folder's entry; best effort.
void sync_folder(const std::filesystem::path& folder) {
    const OpenFile directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace

std::optional<std::string> write_to_disk(const std::string& path, std::string_view text) {
    OpenFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) return system_error();
    if (!write_all(file.get(), text) || ::fsync(file.get()) != 0 || !file.close()) return system_error();
    return std::nullopt;
}

std::optional<std::string> move_over(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return system_error();
    sync_folder(std::filesystem::path(to).parent_path());
    return std::nullopt;
}

void remove_file(const std::string& path) {
    ::unlink(path.c_str());
}

unsigned long this_process_id() {
    return static_cast<unsigned long>(::getpid());
}

}  // namespace vuro
