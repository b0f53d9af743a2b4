/*
 * Gives the player's settings and data folders on Windows as the game's folder inside APPDATA or
 * LOCALAPPDATA, along with the help text and failure message that go with it.
 */
#include <cstdlib>
#include <filesystem>

#include "assets/program_folder.h"

namespace vuro {

namespace {

// The game's folder in the one the environment variable `name` names.
std::optional<std::string> game_folder_in(const char* name) {
    const char* folder = std::getenv(name);
    // An unset or empty variable gives nothing, rather than a bare "vurorudeva" taken relative to
    // the current folder.
    if (!folder || !*folder) return std::nullopt;
    return (std::filesystem::path(folder) / "vurorudeva").string();
}

}  // namespace

const char* const kSettingsFileHelp =
    "The settings are kept in %APPDATA%\\vurorudeva\\settings.ini; the options\n"
    "change them for this run only. ";

std::optional<std::string> player_settings_folder() {
    return game_folder_in("APPDATA");
}

std::optional<std::string> player_data_folder() {
    return game_folder_in("LOCALAPPDATA");
}

std::string why_no_settings_folder() {
    return "APPDATA names no folder";
}

}  // namespace vuro
