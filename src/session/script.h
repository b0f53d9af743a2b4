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

// The latest moment a script may name: a year of milliseconds. A script
// playing to a later one would keep the runner busy for ever.
constexpr std::int64_t kLatestScriptMs = 31'536'000'000;

// A line of a script that could not be used, and why.
struct SkippedLine {
    int line = 0;
    std::string why;
};

// A script as far as it could be read: a recording from a friend or a
// script found anywhere plays whatever of it can be used.
struct Script {
    std::vector<ScriptEvent> events;
    // The lines left out, as many as a message names, and how many in all.
    std::vector<SkippedLine> first_skipped;
    int skipped_count = 0;
    // The last line when the text ends in the middle of it, as a recording
    // does when the disk filled up as it was written.
    std::optional<int> cut_line;
};

// Parses a whole script. A script that does not finish with `end` gets one
// 1 ms after its last event. A line that cannot be used is left out, and
// so is a last line that was cut short. The whole script is refused, with
// nothing returned and the reason in `error`, for a time past
// kLatestScriptMs or when lines were left out and none could be used.
std::optional<Script> parse_script(std::string_view text, std::string& error);

// The script in the file at `path`, a replay script or a recorded session,
// parsed. On failure, nothing, and why in `error`: the file unread, or why
// its lines were refused.
std::optional<Script> read_script_file(const std::string& path, std::string& error);

// What of a script was left out, told in a few lines each beginning with
// `who` (the program and the file): how many lines were skipped, the first
// of them and why, and a last line cut short. Empty when nothing was.
std::string left_out_text(const Script& script, const std::string& who);

}  // namespace vuro
