// The player's settings as text: how the window shows the game, which relay
// online play goes through and which keys do what, read from the settings
// file's lines and written back as a whole, commented file. Nothing here
// touches a file (settings_file.h does).
//
// The text is in sections, `[display]`, `[online]` and `[keys]`, of
// `name = value` lines; lines starting with # or ; are comments. A line
// the game cannot use is a problem, told with its line number, and its
// setting keeps the default while the rest apply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_bindings.h"
#include "config/online_options.h"
#include "config/scale.h"
#include "game/texts.h"

namespace vuro {

struct Settings {
    bool full_screen = false;  // at the start
    ScaleChoice scale;
    Language language = Language::ja;  // of the texts on the game's screens
    std::optional<NetAddress> relay;   // where rooms are opened and entered, unless --relay says
    bool relay_only = false;           // the friend is never told this machine's address
    KeyBindings keys = default_key_bindings();
};

struct SettingsProblem {
    int line;             // from 1
    std::string message;  // what is wrong and what the game does instead
};

struct ReadSettings {
    Settings settings;
    std::vector<SettingsProblem> problems;  // at most one a line, in the order of the lines
};

ReadSettings parse_settings(std::string_view text);

// The whole settings file for `settings`, each setting explained.
std::string settings_text(const Settings& settings);

// The [keys] section alone, as the whole file has it.
std::string keys_text(const KeyBindings& keys);

// A scale as the settings and the command line name it: "integer", "fit"
// or a whole number 1 to 8; nothing for any other text.
std::optional<ScaleChoice> scale_named(std::string_view name);
std::string name_of_scale(const ScaleChoice& scale);

}  // namespace vuro
