// Where the program lies, and where its data files lie: beside it in a
// build tree, under the installation's prefix once installed; and where the
// player's own files lie.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vuro {

// The folder holding the running program, without a trailing separator (the
// game adds one before each file name). Where the system cannot tell (SDL's
// base path fails, as in some containers), the folder of `argv0`, the
// program's name as it was started.
std::string program_folder(std::string_view argv0);

// The folder of a program started as `argv0`: the part before its last
// separator, or, for a bare name, the first folder of `search_path` (a
// PATH-like list) that holds such a file; "." when none does.
std::string folder_of_program(std::string_view argv0, std::string_view search_path);

// The folder of the game's data files for a program in `program_folder`:
// that folder itself when it holds the sprite sheet (a build tree), else the
// installed data folder, reached from the installed program's folder by the
// path the build was configured with (relative, so an installed game works
// at any prefix), when that folder exists; else the program's folder.
std::string data_folder(std::string_view program_folder);

// The same, with the path from the installed program's folder to the
// installed data folder given.
std::string data_folder(std::string_view program_folder, std::string_view installed_data_path);

// The game's folder among the player's own files, by the XDG rule:
// `xdg_home`/vurorudeva (the value of XDG_CONFIG_HOME or XDG_DATA_HOME), or
// `home`/`under_home`/vurorudeva when that is unset, empty or not an
// absolute path. Nothing when HOME gives no place either.
std::optional<std::string> user_folder(const char* xdg_home, const char* home, std::string_view under_home);

// The game's folders among the player's own files, as this system keeps
// them. On Linux by the XDG rule above: XDG_CONFIG_HOME's (~/.config/) for
// the settings, XDG_DATA_HOME's (~/.local/share/) for kept sessions. On
// Windows %APPDATA%\vurorudeva, which roams with the player, and
// %LOCALAPPDATA%\vurorudeva, which stays on the machine. Nothing when the
// environment names no place.
std::optional<std::string> player_settings_folder();
std::optional<std::string> player_data_folder();

// Why player_settings_folder() gives nothing, as the player is told.
std::string why_no_settings_folder();

// Where the settings are kept, as --help says it: its lines, each ended.
extern const char* const kSettingsFileHelp;

}  // namespace vuro
