/*
 * Gives the player's settings and data folders on POSIX systems by the XDG rule through
 * user_folder, along with the help text and failure message that go with it.
 */
#include <cstdlib>

#include "assets/program_folder.h"

namespace vuro {

const char* const kSettingsFileHelp =
    "The settings are kept in $XDG_CONFIG_HOME/vurorudeva/settings.ini\n"
    "(~/.config/vurorudeva/settings.ini); the options change them for this run\n"
    "only. ";

std::optional<std::string> player_settings_folder() {
    // An unset variable comes as a null pointer, which user_folder passes over just as it does a
    // relative path.
    return user_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

std::optional<std::string> player_data_folder() {
    return user_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

std::string why_no_settings_folder() {
    return "neither XDG_CONFIG_HOME nor HOME names a folder";
}

}  // namespace vuro
