/*
 * Locates the settings file, turns its text into settings with each problem reported by path and
 * line, and writes text whole by way of a temporary file that is moved over the target.
 * SavedSettings reads once when built with a path, keeps the settings in memory, and saves the
 * whole file again when full screen changes, telling only its first failed save.
 */
#include "config/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "assets/program_folder.h"
#include "config/durable_file.h"

namespace vuro {

namespace fs = std::filesystem;

std::optional<std::string> settings_path(const std::optional<std::string>& settings_folder) {
    if (!settings_folder) return std::nullopt;
    return (fs::path(*settings_folder) / "settings.ini").string();
}

void report_on_standard_error(const std::string& line) {
    std::fprintf(stderr, "vurorudeva: %s\n", line.c_str());
}

std::optional<std::string> write_file_whole(const std::string& path, std::string_view text) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    // Without the folder the temporary write cannot succeed, so the failure returns before any
    // file is touched.
    if (error) return "cannot make the folder " + folder.string() + ": " + error.message();
    // Each game its own, so that two saving at once never write one file.
    const std::string temporary = path + ".new." + std::to_string(this_process_id());
    if (const std::optional<std::string> failure = write_to_disk(temporary, text)) {
        // The temporary is removed on either failure, so a failed save leaves no stray file beside
        // the settings.
        remove_file(temporary);
        return "cannot write " + temporary + ": " + *failure;
    }
    if (const std::optional<std::string> failure = move_over(temporary, path)) {
        remove_file(temporary);
        return "cannot replace " + path + ": " + *failure;
    }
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
    // Every state but read gives default settings; only the unreadable one was reported above.
    if (file.state != TextFile::State::read) return {};
    return settings_in(path, file.text, report);
}

SavedSettings::SavedSettings(std::optional<std::string> path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {
    if (path_) settings_ = read_settings_file(*path_, report_);
}

void SavedSettings::remember_full_screen(bool full_screen) {
    // An unchanged value returns early, so repeating the same state writes nothing.
    if (settings_.full_screen == full_screen) return;
    settings_.full_screen = full_screen;
    save();
}

void SavedSettings::save() {
    // Without a path the failure is why_no_settings_folder's answer; with one, the write's result
    // replaces it, so a successful write reports nothing.
    std::optional<std::string> failure = why_no_settings_folder();
    if (path_) failure = write_file_whole(*path_, settings_text(settings_));
    // Once failure_told_ is set, later failures, even different ones, go untold.
    if (!failure || failure_told_) return;
    failure_told_ = true;
    report_("the settings are not saved: " + *failure);
}

}  // namespace vuro
