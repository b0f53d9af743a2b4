/*
 * Parses the program's arguments into a CommandLine. Parser walks them in order, each option
 * setting a field of line_, and stops at the first error, which it leaves in line_.error. An
 * option's value comes after '=' or, when there is none, from the next argument. Later options
 * override earlier ones, so '--fullscreen --window' leaves full_screen false.
 */
#include "platform/command_line.h"

#include "platform/settings.h"

namespace vuro {

const char* const kUsage =
    "Usage: vurorudeva [OPTION]...\n"
    "A snowball fight for two on one keyboard, or one against the computer.\n"
    "\n"
    "  --fullscreen           start in full screen\n"
    "  --window               start in a window\n"
    "  --scale N|integer|fit  show the game N times its size (1 to 8), at the\n"
    "                         largest whole number that fits (integer), or as\n"
    "                         large as the window or the display allows (fit)\n"
    "  --keys FILE            take the keys from FILE, written as the settings\n"
    "                         file's [keys] section (see --print-keys)\n"
    "  --print-keys           print the keys in effect as the settings file has\n"
    "                         them, and exit\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "The settings are kept in $XDG_CONFIG_HOME/vurorudeva/settings.ini\n"
    "(~/.config/vurorudeva/settings.ini); the options change them for this run\n"
    "only. F11 or Alt+Enter switches full screen, and the game remembers it.\n"
    "\n"
    "Keys: Player1 X/C step, D up, Z make, A throw; the right player . / step,\n"
    "; up, the key right of / (or Right Shift) make, the key right of ; throw.\n"
    "Space starts and pauses, ESC quits on the title.\n";

namespace {

class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    // Stops at the first error and leaves the later arguments unread; the result is moved out, so
    // parse is to be called once.
    CommandLine parse() {
        while (line_.error.empty() && next_ < arguments_.size()) take(arguments_[next_++]);
        return std::move(line_);
    }

private:
    void take(std::string_view argument) {
        // Only arguments starting with '--' are split at '=': '--scale=3' gives option '--scale'
        // and value '3', while '-x=1' stays whole.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string option(argument.substr(0, equals));
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = argument.substr(equals + 1);
        if (option == "--help" || option == "--version") return answer_alone(option, value);
        if (option == "--print-keys")
            return flag(option, value, [&] { line_.answer = CommandLine::Answer::print_keys; });
        if (option == "--fullscreen") return flag(option, value, [&] { line_.full_screen = true; });
        if (option == "--window") return flag(option, value, [&] { line_.full_screen = false; });
        if (option == "--scale") return take_scale(value);
        if (option == "--keys") return take_keys(value);
        // Anything unmatched is an error: '-q' is reported as an unknown option and 'foo' as an
        // unexpected argument.
        line_.error = (argument.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                      std::string(argument) + "'";
    }

    // --help and --version answer for the whole command line.
    void answer_alone(const std::string& option, std::optional<std::string_view> value) {
        // Counts every argument on the line, so '--help --window' is refused while '--help' alone
        // is taken.
        if (arguments_.size() > 1) {
            line_.error = "too many arguments: " + option + " stands alone";
        } else {
            flag(option, value, [&] {
                line_.answer = option == "--help" ? CommandLine::Answer::help : CommandLine::Answer::version;
            });
        }
    }

    // A flag accepts no '=value': '--window=yes' sets an error instead of calling set.
    template <typename Set>
    void flag(const std::string& option, std::optional<std::string_view> value, Set set) {
        if (value)
            line_.error = option + " takes no value";
        else
            set();
    }

    // The value after '=', or the next argument.
    std::optional<std::string_view> value_of(const std::string& option, std::optional<std::string_view> value,
                                             const char* what) {
        // Without '=', the next argument is consumed as the value even when it starts with '-', so
        // '--keys --window' names the file '--window'.
        if (!value && next_ < arguments_.size()) value = arguments_[next_++];
        // '--scale=' gives an empty value and the same error as a missing one.
        if (!value || value->empty()) line_.error = option + " needs " + what;
        return line_.error.empty() ? value : std::nullopt;
    }

    void take_scale(std::optional<std::string_view> given) {
        const std::optional<std::string_view> value =
            value_of("--scale", given, "a scale: integer, fit or 1 to 8");
        if (!value) return;
        // An empty result from scale_named marks a bad value such as 'big'.
        line_.scale = scale_named(*value);
        if (!line_.scale)
            line_.error =
                "bad scale '" + std::string(*value) + "' for --scale (integer, fit or a whole number 1 to 8)";
    }

    // When value_of has set an error, keys_file is left unset.
    void take_keys(std::optional<std::string_view> given) {
        if (const std::optional<std::string_view> value = value_of("--keys", given, "a file"))
            line_.keys_file = std::string(*value);
    }

    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
    CommandLine line_;
};

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    return Parser(arguments).parse();
}

}  // namespace vuro
