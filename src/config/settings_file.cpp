#include "config/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "assets/program_folder.h"

namespace vuro {

namespace fs = std::filesystem;

namespace {

std::string system_error() {
    return std::strerror(errno);
}

bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The temporary file's content, on the disk before it takes the settings' name.
std::optional<std::string> write_temporary(const std::string& temporary, std::string_view text) {
    OpenFile file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) return system_error();
    if (!write_all(file.get(), text) || ::fsync(file.get()) != 0 || !file.close()) return system_error();
    return std::nullopt;
}

// The rename itself reaches the disk with its folder's entry; best effort.
void sync_folder(const fs::path& folder) {
    const OpenFile directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace

std::optional<std::string> settings_path(const char* xdg_config_home, const char* home) {
    const std::optional<std::string> folder = user_folder(xdg_config_home, home, ".config");
    if (!folder) return std::nullopt;
    return *folder + "/settings.ini";
}

void report_on_standard_error(const std::string& line) {
    std::fprintf(stderr, "vurorudeva: %s\n", line.c_str());
}

std::optional<std::string> write_file_whole(const std::string& path, std::string_view text) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return "cannot make the folder " + folder.string() + ": " + error.message();
    // Each game its own, so that two saving at once never write one file.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    if (const std::optional<std::string> failure = write_temporary(temporary, text)) {
        ::unlink(temporary.c_str());
        return "cannot write " + temporary + ": " + *failure;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string failure = system_error();
        ::unlink(temporary.c_str());
        return "cannot replace " + path + ": " + failure;
    }
    sync_folder(folder);
    return std::nullopt;
}

Settings settings_in(const std::string& path, std::string_view text, const Report& report) {
    ReadSettings read = parse_settings(text);
    for (const SettingsProblem& problem : read.problems)
        report(path + ":" + std::to_string(problem.line) + ": " + problem.message);
    return std::move(read.settings);
}

Settings read_settings_file(const std::string& path, const Report& report) {
    const TextFile file = read_text_file(path, kLargestSettingsFile);
    if (file.state == TextFile::State::unreadable)
        report("cannot read " + path + " (" + file.error + "); the settings are the defaults");
    if (file.state != TextFile::State::read) return {};
    return settings_in(path, file.text, report);
}

SavedSettings::SavedSettings(std::optional<std::string> path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {
    if (path_) settings_ = read_settings_file(*path_, report_);
}

void SavedSettings::remember_full_screen(bool full_screen) {
    if (settings_.full_screen == full_screen) return;
    settings_.full_screen = full_screen;
    save();
}

void SavedSettings::save() {
    std::optional<std::string> failure = "neither XDG_CONFIG_HOME nor HOME names a folder";
    if (path_) failure = write_file_whole(*path_, settings_text(settings_));
    if (!failure || failure_told_) return;
    failure_told_ = true;
    report_("the settings are not saved: " + *failure);
}

}  // namespace vuro
