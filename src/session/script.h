// Replay scripts: timed key presses, window closes and screen shots.
//
// One event per line, "<ms> <verb> [arg]"; blank lines and lines starting
// with '#' are skipped. Times are virtual milliseconds since program start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

enum class ScriptVerb { down, up, tap, close, shot, end };

struct ScriptEvent {
    std::int64_t ms = 0;
    ScriptVerb verb = ScriptVerb::end;
    int key = 0;       // down, up, tap: the virtual-key code
    std::string file;  // shot: where the PNG goes
};

// The key code for a decimal code or a key name (SPACE, ESC, A..Z, ...), or
// nothing when the game has no such key.
std::optional<int> parse_key(std::string_view name);

// The script's name of a key code: a game key's name or a letter, else its
// decimal code.
std::string key_name(int key_code);

// One event as a script line says it, without the line's end: the inverse of
// parsing that line.
std::string script_line(const ScriptEvent& event);

// Parses a whole script. A script that does not finish with `end` gets one
// 1 ms after its last event. On a bad line, returns nothing and says which
// line and why in `error`.
std::optional<std::vector<ScriptEvent>> parse_script(std::string_view text, std::string& error);

// The script in the file at `path`, a replay script or a recorded session,
// parsed. On failure, nothing, and why in `error`: the file unread, or its
// bad line.
std::optional<std::vector<ScriptEvent>> read_script_file(const std::string& path, std::string& error);

}  // namespace vuro
