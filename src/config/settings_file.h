// The settings file on disk: where it lives, reading it with its problems
// told, and writing it whole so that it is never found half written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/text_file.h"
#include "config/settings.h"

namespace vuro {

// Where the player's settings live: settings.ini in the game's settings
// folder (player_settings_folder()); nothing without a folder.
std::optional<std::string> settings_path(const std::optional<std::string>& settings_folder);

// A line for the player, on standard error unless a test listens.
using Report = std::function<void(const std::string& line)>;
void report_on_standard_error(const std::string& line);

// A settings file is a few kilobytes; anything this large is not one.
constexpr std::size_t kLargestSettingsFile = 1 << 20;

// Makes `text` the file's whole content: written to a temporary file of
// this process's own in the same folder (made if need be), flushed to the
// disk, then renamed over the old one, so the file is either the old one or
// the new one, however many games save at once. Returns what went wrong, or
// nothing.
std::optional<std::string> write_file_whole(const std::string& path, std::string_view text);

// The settings in a file's text, each problem reported as "PATH:LINE: what".
Settings settings_in(const std::string& path, std::string_view text, const Report& report);

// The settings of the file at `path`, as settings_in reads them. A missing
// file gives the defaults quietly; an unreadable one too, after one line
// saying so.
Settings read_settings_file(const std::string& path, const Report& report);

// The player's own settings, as saved: read once at the start, written back
// when one of them changes, and only then.
class SavedSettings {
public:
    // No path: nothing is read, and a change is told once as unsaved.
    SavedSettings(std::optional<std::string> path, Report report = report_on_standard_error);

    const Settings& settings() const { return settings_; }

    // Remembers where the window is now: in full screen or not.
    void remember_full_screen(bool full_screen);

private:
    void save();

    std::optional<std::string> path_;
    Report report_;
    Settings settings_;
    bool failure_told_ = false;  // a file that cannot be written is told of once
};

}  // namespace vuro
