/*
 * Parses the game's options into a CommandLine and builds the --help text. A Parser walks the
 * arguments in order, and each option's handler takes its value after '=' or consumes the next
 * argument. The first error stops the walk, and only a line whose options all parsed is then
 * checked for options that cannot go together. Every handler writes to the one CommandLine, so a
 * later option of the same kind overwrites an earlier one. The help text joins the option list,
 * this system's note on the settings file and the keys.
 */
#include "config/command_line.h"

#include <charconv>

#include "assets/program_folder.h"
#include "config/settings.h"

namespace vuro {

namespace {

constexpr const char* kOptions =
    "Usage: vurorudeva [OPTION]...\n"
    "A snowball fight for two on one keyboard, or one against the computer.\n"
    "\n"
    "  --fullscreen           start in full screen\n"
    "  --window               start in a window\n"
    "  --scale N|integer|fit  show the game N times its size (1 to 8), at the\n"
    "                         largest whole number that fits (integer), or as\n"
    "                         large as the window or the display allows (fit)\n"
    "  --language ja|en       the words on the game's screens in Japanese (ja,\n"
    "                         the game's own) or English (en)\n"
    "  --keys FILE            take the keys from FILE, written as the settings\n"
    "                         file's [keys] section (see --print-keys)\n"
    "  --print-keys           print the keys in effect as the settings file has\n"
    "                         them, and exit\n"
    "  --record FILE          write the session down in FILE as a replay script\n"
    "                         (vurorudeva-replay plays it over exactly)\n"
    "  --watch FILE           play a recorded session back at its own speed: Space\n"
    "                         pauses, . plays a frame, Left and Right jump five\n"
    "                         seconds, Home starts again, ESC stops\n"
    "  --trace FILE           write the replay runner's trace of the session to FILE\n"
    "  --host [PORT]          wait for a friend to play online, as Player1\n"
    "                         (port 29170 unless given)\n"
    "  --join HOST[:PORT]     play online at a friend's game, as the right player\n"
    "  --relay HOST[:PORT]    play through the relay there (port 29171 unless\n"
    "                         given): --host opens a room and tells its code,\n"
    "                         --join CODE enters a friend's room (in place of\n"
    "                         the settings' [online] relay)\n"
    "  --relay-only           online: the relay never tells the friend this\n"
    "                         machine's address (as relay_only = yes)\n"
    "  --delay MS             online: put each key off by MS milliseconds (0 to\n"
    "                         1000; none by default) for fewer corrections\n"
    "  -h, --help             show this help and exit\n"
    "  --version              show the version and the build that online play\n"
    "                         compares, and exit\n"
    "\n";

constexpr const char* kKeys =
    "F11 or Alt+Enter switches full screen, and the game remembers it.\n"
    "\n"
    "Keys: Player1 X/C step, D up, Z make, A throw; the right player . / step,\n"
    "; up, the key right of / (or Right Shift) make, the key right of ; throw.\n"
    "Space starts and pauses, ESC quits on the title.\n";

}  // namespace

std::string usage_text() {
    // kSettingsFileHelp ends with a space, so its last line runs on into the first line of the
    // keys text.
    return std::string(kOptions) + kSettingsFileHelp + kKeys;
}

namespace {

class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    CommandLine parse() {
        while (line_.error.empty() && next_ < arguments_.size()) take(arguments_[next_++]);
        // Conflicts are checked only once every option has parsed on its own.
        if (line_.error.empty()) line_.error = conflict();
        // line_ is moved out, so parse is meant to be called once per Parser.
        return std::move(line_);
    }

private:
    void take(std::string_view argument) {
        // Only a long option is split at '=': "--scale=2" gives "--scale" and "2", while "-h=x"
        // stays whole and is reported as an unknown option.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string option(argument.substr(0, equals));
        std::optional<std::string_view> value;
        // An empty value after '=', as in "--keys=", still counts as a value: a flag refuses it,
        // and value_of reports it as missing.
        if (equals != std::string_view::npos) value = argument.substr(equals + 1);
        if (option == "--help" || option == "-h" || option == "--version") return answer_alone(option, value);
        if (option == "--print-keys")
            return flag(option, value, [&] { line_.answer = CommandLine::Answer::print_keys; });
        if (option == "--fullscreen") return flag(option, value, [&] { line_.full_screen = true; });
        if (option == "--window") return flag(option, value, [&] { line_.full_screen = false; });
        if (option == "--scale") return take_scale(value);
        if (option == "--language") return take_language(value);
        if (option == "--keys") return take_file(option, value, line_.keys_file);
        if (option == "--record") return take_file(option, value, line_.record_file);
        if (option == "--watch") return take_file(option, value, line_.watch_file);
        if (option == "--trace") return take_file(option, value, line_.trace_file);
        if (option == "--host") return take_host(value);
        if (option == "--join") return take_join(value);
        if (option == "--delay") return take_delay(value);
        if (option == "--relay") return take_relay(value);
        if (option == "--relay-only") return flag(option, value, [&] { line_.online.relay_only = true; });
        // Anything starting with '-', even a lone "-", counts as an unknown option; anything else
        // is unexpected, since the game takes no plain arguments.
        line_.error = (argument.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                      std::string(argument) + "'";
    }

    // What is wrong with options that each are right but cannot go together.
    std::string conflict() const {
        const bool online = line_.online.asked();
        if (line_.online.host_port && line_.online.join) return "--host and --join cannot go together";
        if (line_.watch_file && online) return "--watch plays a recording alone, not online";
        if (line_.online.delay_ms && !online) return "--delay is for online play, with --host or --join";
        if ((line_.online.relay || line_.online.relay_only) && !online)
            return "--relay and --relay-only are for online play, with --host or --join";
        return {};
    }

    // --help and --version answer for the whole command line.
    void answer_alone(const std::string& option, std::optional<std::string_view> value) {
        // Any other argument beside --help or --version is refused, even a second --help; a value
        // such as "--help=x" is refused by flag.
        if (arguments_.size() > 1) {
            line_.error = "too many arguments: " + option + " stands alone";
        } else {
            flag(option, value, [&] {
                line_.answer =
                    option == "--version" ? CommandLine::Answer::version : CommandLine::Answer::help;
            });
        }
    }

    template <typename Set>
    void flag(const std::string& option, std::optional<std::string_view> value, Set set) {
        // A flag never consumes the next argument; it only refuses a value given with '='.
        if (value)
            line_.error = option + " takes no value";
        else
            set();
    }

    // The value after '=', or the next argument.
    std::optional<std::string_view> value_of(const std::string& option, std::optional<std::string_view> value,
                                             const char* what) {
        // Without '=', the next argument is taken whatever it looks like, so "--keys --window"
        // reads a file named "--window".
        if (!value && next_ < arguments_.size()) value = arguments_[next_++];
        // A value that is empty, or missing at the end of the line, records the error; what says
        // what was wanted.
        if (!value || value->empty()) line_.error = option + " needs " + what;
        // Gives nothing whenever an error is set, so callers return without touching their field.
        return line_.error.empty() ? value : std::nullopt;
    }

    void take_scale(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value =
            value_of("--scale", given, "a scale: integer, fit or 1 to 8");
        if (!value) return;
        line_.scale = scale_named(*value);
        // scale_named gives nothing for a value it does not accept, and the error then quotes that
        // value.
        if (!line_.scale)
            line_.error =
                "bad scale '" + std::string(*value) + "' for --scale (integer, fit or a whole number 1 to 8)";
    }

    void take_language(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value = value_of("--language", given, "a language: ja or en");
        if (!value) return;
        line_.language = language_named(*value);
        if (!line_.language)
            line_.error = "bad language '" + std::string(*value) + "' for --language (ja or en)";
    }

    // The port is optional: a number standing next, or after '='.
    void take_host(std::optional<std::string_view> given) {
        // The next argument is taken as the port only when it is all digits, so "--host --delay
        // 50" leaves --delay to be parsed next, while "--host 99999" is taken and then refused.
        if (!given && next_ < arguments_.size() && is_number(arguments_[next_])) given = arguments_[next_++];
        // The default is set first, so a bare --host still asks to host; a bad port leaves it set,
        // but its error ends the parse.
        line_.online.host_port = kDefaultPort;
        if (!given) return;
        const std::optional<unsigned> port = number_in(*given, 1, 65535);
        if (!port)
            line_.error = "bad port '" + std::string(*given) + "' for --host (1 to 65535)";
        else
            line_.online.host_port = static_cast<std::uint16_t>(*port);
        // port_given is set even for a bad port, though the error ends the parse.
        line_.online.port_given = true;
    }

    void take_join(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value =
            value_of("--join", given, "an address: HOST or HOST:PORT");
        // line_.error is handed to set_join so that a bad address stops the parse like any other
        // error.
        if (value) set_join(line_.online, *value, line_.error);
    }

    void take_relay(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value =
            value_of("--relay", given, "the relay's address: HOST or HOST:PORT");
        if (value) set_relay(line_.online, *value, line_.error);
    }

    void take_delay(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value = value_of("--delay", given, "milliseconds");
        if (!value) return;
        // Zero is accepted, so "--delay 0" gives a delay of zero milliseconds; "1001" or "50ms" is
        // refused.
        const std::optional<unsigned> delay = number_in(*value, 0, 1000);
        if (!delay)
            line_.error = "bad delay '" + std::string(*value) + "' for --delay (0 to 1000 milliseconds)";
        else
            line_.online.delay_ms = static_cast<std::uint16_t>(*delay);
    }

    static bool is_number(std::string_view text) {
        // Only digits: no sign, space or empty string, so a bare --host is not followed into an
        // option.
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    }

    static std::optional<unsigned> number_in(std::string_view text, unsigned low, unsigned high) {
        unsigned value = 0;
        // from_chars takes no sign or leading space, fails on a value too large for unsigned, and
        // must use every character: "80x" stops at 'x' and is refused.
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure != std::errc{} || end != text.data() + text.size() || value < low || value > high)
            return std::nullopt;
        return value;
    }

    void take_file(const std::string& option, std::optional<std::string_view> given,
                   std::optional<std::string>& file, const char* what = "a file") {
        if (const std::optional<std::string_view> value = value_of(option, given, what))
            file = std::string(*value);
    }

    std::span<const std::string_view> arguments_;
    // The index of the next argument not yet taken; handlers that consume a value move it on.
    std::size_t next_ = 0;
    CommandLine line_;
};

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    return Parser(arguments).parse();
}

}  // namespace vuro
