/*
 * Reads and writes the player's settings file, a text of [display], [online] and [keys] sections.
 * parse_settings runs a fresh Parser over the text line by line, taking each line as a comment, a
 * section heading or a name = value setting. Bad or repeated lines become problems with their line
 * numbers, and once every line is in, keys shared by two actions are undone. settings_text writes
 * every setting back whole under fixed comment headings.
 */
#include "config/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "assets/text_file.h"
#include "config/key_names.h"

namespace vuro {

namespace {

// scale_named reads a single digit, so this must stay below 10.
constexpr int kLargestScale = 8;
// What some editors put at the start of a UTF-8 file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Drops spaces, tabs and carriage returns at both ends, so files with CR LF line ends read the
// same.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string lower_case(std::string_view text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// "full screen", "full_screen", "Full-Screen" and "fullscreen" all say the same.
std::optional<bool> full_screen_named(std::string_view name) {
    // Underscores and hyphens both become spaces before the compare, and case is dropped; other
    // spacing, such as two spaces, matches nothing.
    std::string words = lower_case(name);
    std::ranges::replace(words, '_', ' ');
    std::ranges::replace(words, '-', ' ');
    if (words == "window") return false;
    if (words == "full screen" || words == "fullscreen") return true;
    return std::nullopt;
}

std::optional<bool> yes_or_no(std::string_view text) {
    // Only yes and no, in any case; anything else, such as true or 1, is no answer.
    const std::string lower = lower_case(text);
    if (lower == "yes") return true;
    if (lower == "no") return false;
    return std::nullopt;
}

// The keys of one `action = KEY, KEY...` line, or what is wrong with them.
struct KeyList {
    std::vector<SDL_Scancode> keys;
    std::string problem;
};

// Splits at commas and trims each piece. Any bad piece discards the whole line, so "A, Q9" keeps
// nothing and the action keeps its default. A trailing comma leaves an empty last piece, which is
// an unknown name. A key named twice is kept once: "a, A" gives [A].
KeyList key_list(std::string_view value, std::string_view action) {
    const std::string keeping = "; keeping the default";
    if (value.empty()) return {{}, "no key for " + std::string(action) + keeping};
    KeyList list;
    while (true) {
        const std::size_t comma = value.find(',');
        const std::string_view name = trimmed(value.substr(0, comma));
        // F11 is tested by name before the lookup because it has no entry in the key table and
        // would otherwise be reported only as unknown.
        if (normal_key_name(name) == "F11")
            return {{}, "F11 switches full screen and cannot serve " + std::string(action) + keeping};
        const std::optional<SDL_Scancode> key = key_named(name);
        if (!key)
            return {{}, "unknown key name " + quoted_piece(name) + " for " + std::string(action) + keeping};
        if (std::ranges::find(list.keys, *key) == list.keys.end()) list.keys.push_back(*key);
        if (comma == std::string_view::npos) return list;
        value.remove_prefix(comma + 1);
    }
}

class Parser {
public:
    ReadSettings read(std::string_view text) {
        // A leading UTF-8 byte order mark is skipped so it does not join the first line's text.
        if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
        for (int number = 1; !text.empty(); ++number) {
            // The last line may lack a newline: find gives npos, the line runs to the end and the
            // whole rest is removed.
            const std::size_t end = text.find('\n');
            take_line(number, trimmed(text.substr(0, end)));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
        // Clashes are settled only after all lines, since the line that shares a key may come
        // after the one it clashes with.
        undo_keys_bound_twice();
        // Clash problems are added last; the stable sort puts them in line order and keeps the
        // order of problems on one line.
        std::ranges::stable_sort(read_.problems, {}, &SettingsProblem::line);
        return std::move(read_);
    }

private:
    enum class Section { none, display, online, keys, unknown };

    void take_line(int number, std::string_view line) {
        // A line like "[keys" without the closing bracket is not a heading and goes on to be read
        // as a setting.
        if (line.empty() || line.front() == '#' || line.front() == ';') return;
        if (line.front() == '[' && line.back() == ']')
            return take_section(number, trimmed(line.substr(1, line.size() - 2)));
        const std::size_t equals = line.find('=');
        // Reported even inside an unknown section, as this check comes before the section is
        // looked at.
        if (equals == std::string_view::npos)
            return problem(number, "not a [section] or name = value: " + quoted_piece(line) + "; ignored");
        // Names are compared in lower case; the value keeps its case for the checks that follow.
        const std::string name = lower_case(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (section_ == Section::unknown) return;  // told once, at its heading
        if (section_ == Section::none)
            return problem(number, quoted_piece(name) + " comes before any [section]; ignored");
        if (!known(name))
            return problem(number,
                           "unknown setting " + quoted_piece(name) + " in [" + section_name_ + "]; ignored");
        // Entries are keyed by section and name, such as "display.mode", so a name under a second
        // [display] heading still counts as a repeat. The entry is made before the value is
        // checked, so a bad first line still causes a later good one to be ignored.
        const auto [first, fresh] = first_lines_.try_emplace(section_name_ + "." + name, number);
        if (!fresh)
            return problem(number, name + " is set again (first on line " + std::to_string(first->second) +
                                       "); this line is ignored");
        take_setting(number, name, value);
    }

    void take_section(int number, std::string_view heading) {
        section_name_ = lower_case(heading);
        section_ = section_name_ == "display"  ? Section::display
                   : section_name_ == "online" ? Section::online
                   : section_name_ == "keys"   ? Section::keys
                                               : Section::unknown;
        if (section_ == Section::unknown)
            problem(number, "unknown section [" + printable_piece(heading) + "]; its settings are ignored");
    }

    bool known(const std::string& name) const {
        // For [keys] any action's name is known, and no other name is.
        if (section_ == Section::display) return name == "mode" || name == "scale" || name == "language";
        if (section_ == Section::online) return name == "relay" || name == "relay_only";
        return key_action_named(name).has_value();
    }

    void take_setting(int number, const std::string& name, std::string_view value) {
        Settings& settings = read_.settings;
        if (name == "mode" && section_ == Section::display) {
            if (const std::optional<bool> full = full_screen_named(value))
                settings.full_screen = *full;
            else
                problem(number,
                        "bad mode " + quoted_piece(value) + " (window or full screen); keeping the default");
        } else if (name == "scale" && section_ == Section::display) {
            if (const std::optional<ScaleChoice> scale = scale_named(value))
                settings.scale = *scale;
            else
                problem(number, "bad scale " + quoted_piece(value) +
                                    " (integer, fit or a whole number 1 to 8); keeping the default");
        } else if (name == "language" && section_ == Section::display) {
            if (const std::optional<Language> language = language_named(value))
                settings.language = *language;
            else
                problem(number, "bad language " + quoted_piece(value) + " (ja or en); keeping the default");
        } else if (name == "relay" && section_ == Section::online) {
            take_relay(number, value);
        } else if (name == "relay_only" && section_ == Section::online) {
            if (const std::optional<bool> only = yes_or_no(value))
                settings.relay_only = *only;
            else
                problem(number,
                        "bad relay_only " + quoted_piece(value) + " (yes or no); keeping the default");
        } else {
            // Reached only for a [keys] line whose name known() matched to an action, so the
            // lookup cannot come back empty.
            const std::size_t action = *key_action_named(name);
            KeyList list = key_list(value, name);
            if (!list.problem.empty()) return problem(number, list.problem);
            settings.keys[action] = std::move(list.keys);
            // The line is kept so first_clash can tell which of two actions was set later.
            key_lines_[action] = number;
        }
    }

    // An empty value is no relay, as in the written file's example line.
    void take_relay(int number, std::string_view value) {
        if (value.empty()) return;
        std::string error;
        // The relay's default port applies when none is given; a bad address leaves the relay as
        // it was.
        if (std::optional<NetAddress> relay = parse_net_address(value, kDefaultRelayPort, "relay", error))
            read_.settings.relay = std::move(relay);
        else
            problem(number, error + "; keeping the default");
    }

    // A key may serve one action only. Where two actions share one, the
    // later line (or the one line, against a default) gives way and its
    // action keeps the default, until no key serves two.
    void undo_keys_bound_twice() {
        const auto actions = key_actions();
        // Each pass resets one action to its defaults and marks it as set by no line. The default
        // keys share none, so after at most one pass per action no clash is left.
        while (const std::optional<Clash> clash = first_clash()) {
            problem(key_lines_[clash->undone],
                    std::string(name_of_key(clash->key)) + " is " + std::string(actions[clash->kept].name) +
                        "'s key already, not " + std::string(actions[clash->undone].name) +
                        "'s; keeping the default");
            const auto& defaults = actions[clash->undone].default_keys;
            read_.settings.keys[clash->undone].assign(defaults.begin(), defaults.end());
            key_lines_[clash->undone] = 0;
        }
    }

    struct Clash {
        std::size_t kept, undone;  // the actions
        SDL_Scancode key;
    };

    std::optional<Clash> first_clash() const {
        const KeyBindings& keys = read_.settings.keys;
        for (std::size_t a = 0; a < kKeyActionCount; ++a) {
            for (std::size_t b = a + 1; b < kKeyActionCount; ++b) {
                // Only the first shared key is reported, as undoing either action removes every
                // key it shared.
                const auto shared = std::ranges::find_if(
                    keys[a], [&](SDL_Scancode key) { return std::ranges::count(keys[b], key) > 0; });
                if (shared == keys[a].end()) continue;
                if (key_lines_[a] > key_lines_[b]) return Clash{b, a, *shared};
                return Clash{a, b, *shared};
            }
        }
        return std::nullopt;
    }

    void problem(int line, std::string message) { read_.problems.push_back({line, std::move(message)}); }

    ReadSettings read_;
    Section section_ = Section::none;
    std::string section_name_;
    std::map<std::string, int> first_lines_;        // by section and name: the line that set it
    std::array<int, kKeyActionCount> key_lines_{};  // the line that set each action's keys, 0 for none
};

constexpr const char* kFileHeading =
    "# Vurorudeva Rov!! [雪合戦]: the player's settings.\n"
    "#\n"
    "# The game reads this file at every start and writes it whole when a\n"
    "# setting changes in the game (F11 or Alt+Enter). Lines starting with #\n"
    "# or ; are comments. A line the game cannot use is reported when it\n"
    "# starts, its setting keeps the default, and the line is dropped when the\n"
    "# file is written again. Options on the command line (vurorudeva --help)\n"
    "# change a setting for one run and leave this file as it is.\n"
    "\n"
    "[display]\n"
    "# How the game starts: window, or full screen. F11 or Alt+Enter switches\n"
    "# between the two while it runs, and the last choice is kept here.\n";

constexpr const char* kScaleHeading =
    "\n"
    "# How large the game shows: integer (the largest whole-number scale the\n"
    "# display holds, every game pixel a sharp square), fit (as large as the\n"
    "# window or the display allows), or a whole number 1 to 8.\n";

constexpr const char* kLanguageHeading =
    "\n"
    "# The language of the words on the game's screens: ja (Japanese, the\n"
    "# game's own) or en (English).\n";

constexpr const char* kOnlineHeading =
    "[online]\n"
    "# The relay (vurorudeva-relay) where friends whose games cannot reach\n"
    "# each other meet in a room, as HOST or HOST:PORT (port 29171 unless\n"
    "# given): with it, vurorudeva --host opens a room and shows its code, and\n"
    "# vurorudeva --join CODE enters a friend's room. --relay on the command\n"
    "# line goes before it.\n";

// Written as a comment when no relay is set, so reading the file back leaves the relay unset.
constexpr const char* kRelayExample = "# relay = relay.example.org\n";

constexpr const char* kRelayOnlyHeading =
    "\n"
    "# yes: the relay never tells your friend this machine's internet\n"
    "# address, nor you your friend's; no: each may be told the other's.\n";

constexpr const char* kKeysHeading =
    "[keys]\n"
    "# The keys of each action, by their place on the keyboard, named after\n"
    "# what a US keyboard prints there (the game's docs/settings.md lists\n"
    "# every name): the same places work on any layout. An action may have\n"
    "# several keys, separated by commas; a key serves one action only. F11\n"
    "# and Alt+Enter are the window's own and serve none. Controllers keep\n"
    "# their buttons.\n";

// The comment that opens each group of actions, by its first action.
struct ActionGroup {
    std::size_t first_action;
    const char* comment;
};

// Actions 0, 5 and 10 begin Player1's five, the right player's five and the menu's keys in
// key_actions()'s order.
constexpr ActionGroup kActionGroups[] = {
    {0,
     "# Player1 (left, blue), who steps forward by going right. Make four\n"
     "# times for a snowball; up held with make relieves.\n"},
    {5,
     "# The right player (red), who steps forward by going left. make is the\n"
     "# Japanese keyboard's RO key and Right Shift, throw its ] key (which X11\n"
     "# may call NON_US_HASH or BACKSLASH) and APOSTROPHE on US and ISO boards.\n"},
    {10,
     "# The title's menu (left and right choose the opponent); start_pause is\n"
     "# Space (starts a match, pauses, resumes, goes on) and quit is ESC (says\n"
     "# goodbye on the title, abandons a paused match).\n"},
};

std::string online_text(const Settings& settings) {
    // A relay on the default relay port is written as its host alone, which parse_net_address
    // reads back with that port.
    const std::string relay =
        settings.relay ? "relay = " + address_text(*settings.relay, kDefaultRelayPort) + "\n" : kRelayExample;
    return kOnlineHeading + relay + kRelayOnlyHeading +
           "relay_only = " + (settings.relay_only ? "yes" : "no") + "\n";
}

std::string key_list_text(const std::vector<SDL_Scancode>& keys) {
    std::string text;
    // Joined with ", ", which key_list splits and trims back. An action with no keys would be
    // written as "name = ", which the parser reports.
    for (const SDL_Scancode key : keys) {
        if (!text.empty()) text += ", ";
        text += name_of_key(key);
    }
    return text;
}

}  // namespace

ReadSettings parse_settings(std::string_view text) {
    // A fresh Parser each call, so sections, repeats and key lines never carry over between texts.
    return Parser().read(text);
}

std::string settings_text(const Settings& settings) {
    // Mode is written as "full screen" or "window", both of which full_screen_named reads. The
    // [online] and [keys] parts each follow a blank line.
    return std::string(kFileHeading) + "mode = " + (settings.full_screen ? "full screen" : "window") + "\n" +
           kScaleHeading + "scale = " + name_of_scale(settings.scale) + "\n" + kLanguageHeading +
           "language = " + std::string(name_of_language(settings.language)) + "\n\n" + online_text(settings) +
           "\n" + keys_text(settings.keys);
}

std::string keys_text(const KeyBindings& keys) {
    std::string text = kKeysHeading;
    const auto actions = key_actions();
    for (std::size_t action = 0; action < kKeyActionCount; ++action) {
        // An action that opens a group gets a blank line and the group's comment before it.
        const auto* group = std::ranges::find(kActionGroups, action, &ActionGroup::first_action);
        if (group != std::end(kActionGroups)) text += std::string("\n") + group->comment;
        text += std::string(actions[action].name) + " = " + key_list_text(keys[action]) + "\n";
    }
    return text;
}

std::optional<ScaleChoice> scale_named(std::string_view name) {
    const std::string lower = lower_case(name);
    // Both word modes carry factor 1, ScaleChoice's own default.
    if (lower == "integer") return ScaleChoice{ScaleChoice::Mode::integer, 1};
    if (lower == "fit") return ScaleChoice{ScaleChoice::Mode::fit, 1};
    // One character from 1 to kLargestScale: "8" gives fixed 8, while "0", "9" and "10" are
    // refused.
    if (lower.size() == 1 && lower[0] >= '1' && lower[0] <= '0' + kLargestScale)
        return ScaleChoice{ScaleChoice::Mode::fixed, lower[0] - '0'};
    return std::nullopt;
}

std::string name_of_scale(const ScaleChoice& scale) {
    // The switch has no default: integer, and any value outside the three, falls out of it to
    // "integer". A fixed factor is written as its number, which scale_named reads back when it is
    // 1 to 8.
    switch (scale.mode) {
        case ScaleChoice::Mode::fixed:
            return std::to_string(scale.factor);
        case ScaleChoice::Mode::fit:
            return "fit";
        case ScaleChoice::Mode::integer:
            break;
    }
    return "integer";
}

}  // namespace vuro
