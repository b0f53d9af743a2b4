/*
 * Carries out the same calls with the Win32 file functions. write_to_disk creates or empties the
 * file, writes it and flushes it with FlushFileBuffers, and move_over replaces the target with
 * MoveFileExA. Failures are worded by system_error from GetLastError, so it has to run before any
 * other call could change that code.
 */
#include <windows.h>

#include "config/durable_file.h"

namespace vuro {

namespace {

// The last failure of a system call, as Windows words it.
std::string system_error() {
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // Strips the line break and full stop that FormatMessageA leaves at the end. When
    // FormatMessageA fails it returns 0, and the empty message falls back to the code's number.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "system error " + std::to_string(code) : message;
}

// A handle closed on every way out.
class OpenHandle {
public:
    explicit OpenHandle(HANDLE handle) : handle_(handle) {}
    ~OpenHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    // Copying is deleted so only one owner closes the handle.
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool write_all(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so the text goes out at most 1 MiB (1 << 20 bytes) a
        // call, and the cast cannot overflow.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::optional<std::string> write_to_disk(const std::string& path, std::string_view text) {
    const OpenHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return system_error();
    if (!write_all(file.get(), text) || !FlushFileBuffers(file.get())) return system_error();
    return std::nullopt;
}

// MOVEFILE_WRITE_THROUGH returns once the move is on the disk.
std::optional<std::string> move_over(const std::string& from, const std::string& to) {
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return system_error();
    return std::nullopt;
}

void remove_file(const std::string& path) {
    DeleteFileA(path.c_str());
}

unsigned long this_process_id() {
    return GetCurrentProcessId();
}

}  // namespace vuro
