// The game's command line: options that answer and exit, and options that
// change a setting for this run only, never saved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/online_options.h"
#include "config/scale.h"
#include "game/texts.h"

namespace vuro {

struct CommandLine {
    enum class Answer { play, help, version, print_keys };
    Answer answer = Answer::play;
    std::optional<bool> full_screen;         // --fullscreen or --window, the last one given
    std::optional<ScaleChoice> scale;        // --scale
    std::optional<Language> language;        // --language
    std::optional<std::string> keys_file;    // --keys
    std::optional<std::string> record_file;  // --record: the session written down as a replay script
    std::optional<std::string> watch_file;   // --watch: a recorded session played back
    std::optional<std::string> trace_file;   // --trace: the replay runner's trace of the session
    OnlineOptions online;
    std::string error;  // what is wrong with the command line, if anything
};

// The options in `arguments` (the program's name left out). An option's
// value comes as the next argument or after '=' (--scale=2).
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The text --help prints.
std::string usage_text();

}  // namespace vuro
