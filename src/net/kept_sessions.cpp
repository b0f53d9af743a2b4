#include "net/kept_sessions.h"

#include <cerrno>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace vuro::net {

namespace {

// The kept session's name but for its ".txt": the moment it began, to the
// second, and the side, since host and guest may keep theirs in one folder
// at the same second.
std::string kept_session_stem(const std::filesystem::path& folder, Side side) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "online-%Y%m%d-%H%M%S", &local);
    return (folder / name).string() + (side == Side::host ? "-host" : "-guest");
}

// Makes the file, empty, unless a file of that name is there already:
// made only that way, no two games take one name even when they look for
// a free one at the same moment. False only when the name is taken; the
// file failing to be made for any other reason is the recorder's to tell
// when it opens it.
bool take_name(const std::string& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0) return errno != EEXIST;
    ::close(file);
    return true;
}

// More sessions of one side begun in one second than anyone plays: past
// them the folder is taken to be in some trouble and the session is not kept.
constexpr int kMostKeptInOneSecond = 100;

// STEM.txt, or else the first free one of STEM-2.txt, STEM-3.txt...
std::optional<std::string> free_name(const std::string& stem) {
    for (int number = 1; number <= kMostKeptInOneSecond; ++number) {
        const std::string path = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".txt";
        if (take_name(path)) return path;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> session_keeping_path(const std::optional<std::string>& data_folder, Side side) {
    namespace fs = std::filesystem;
    if (!data_folder) return std::nullopt;
    const fs::path folder = fs::path(*data_folder) / "sessions";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::nullopt;
    return free_name(kept_session_stem(folder, side));
}

}  // namespace vuro::net
