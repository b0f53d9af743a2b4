#include "session/script.h"

#include <array>
#include <charconv>
#include <utility>

#include "assets/text_file.h"
#include "game/key_codes.h"

namespace vuro {

namespace {

// A recorded session holds a line for each key pressed or let go: days of
// play stay far below this.
constexpr std::size_t kLargestScript = std::size_t{64} << 20;

// How many of the lines left out of a script a message names.
constexpr std::size_t kSkippedLinesNamed = 5;

constexpr std::array<std::pair<std::string_view, ScriptVerb>, 6> kVerbs = {{
    {"down", ScriptVerb::down},
    {"up", ScriptVerb::up},
    {"tap", ScriptVerb::tap},
    {"close", ScriptVerb::close},
    {"shot", ScriptVerb::shot},
    {"end", ScriptVerb::end},
}};

bool is_letter_code(int code) {
    return code >= 'A' && code <= 'Z';
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits off the first word of `rest`.
std::string_view take_word(std::string_view& rest) {
    rest = trim(rest);
    const auto end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<ScriptVerb> parse_verb(std::string_view word) {
    for (const auto& [name, verb] : kVerbs)
        if (name == word) return verb;
    return std::nullopt;
}

bool is_digits(std::string_view word) {
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// What is wrong with a line: a reason to leave the line out, or one to
// refuse the whole script.
struct LineFault {
    std::string why;
    bool refuses_script = false;
};

std::optional<LineFault> parse_time(std::string_view word, std::int64_t earliest, ScriptEvent& event) {
    const auto ms = parse_number<std::int64_t>(word);
    if (is_digits(word) && (!ms || *ms > kLatestScriptMs))
        return LineFault{"the time " + quoted_piece(word) + " is past a year of milliseconds (" +
                             std::to_string(kLatestScriptMs) + "), the latest a script may name",
                         true};
    if (!ms || *ms < 0) return LineFault{"expected a time in milliseconds, not " + quoted_piece(word)};
    if (*ms < earliest) return LineFault{"time goes backwards"};
    event.ms = *ms;
    return std::nullopt;
}

// Parses one non-blank line; says what is wrong with it when it cannot be used.
std::optional<LineFault> parse_line(std::string_view line, std::int64_t earliest, ScriptEvent& event) {
    std::string_view rest = line;
    if (auto fault = parse_time(take_word(rest), earliest, event)) return fault;
    const std::string_view verb_word = take_word(rest);
    const auto verb = parse_verb(verb_word);
    if (!verb) return LineFault{"unknown verb " + quoted_piece(verb_word)};
    event.verb = *verb;
    const std::string_view argument = trim(rest);
    switch (*verb) {
        case ScriptVerb::down:
        case ScriptVerb::up:
        case ScriptVerb::tap: {
            const auto key = parse_key(argument);
            if (!key) return LineFault{"unknown key " + quoted_piece(argument)};
            event.key = *key;
            return std::nullopt;
        }
        case ScriptVerb::shot:
            if (argument.empty()) return LineFault{"shot needs a file name"};
            event.file = argument;
            return std::nullopt;
        case ScriptVerb::close:
        case ScriptVerb::end:
            if (!argument.empty()) return LineFault{"unexpected " + quoted_piece(argument)};
            return std::nullopt;
    }
    return std::nullopt;
}

std::string at_line(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

// Notes a line left out; only the first few are kept to be named.
void skip_line(Script& script, int line, std::string why) {
    if (script.first_skipped.size() < kSkippedLinesNamed)
        script.first_skipped.push_back({line, std::move(why)});
    ++script.skipped_count;
}

// When a script that does not say `end` ends: 1 ms after its last event.
std::int64_t end_time(const std::vector<ScriptEvent>& events) {
    return events.empty() ? 1 : events.back().ms + 1;
}

}  // namespace

std::optional<int> parse_key(std::string_view name) {
    for (const auto& [key, script_name] : kGameKeys)
        if (script_name == name) return code_of(key);
    if (name.size() == 1 && is_letter_code(name[0])) return name[0];
    if (const auto code = parse_number<int>(name)) {
        if (is_letter_code(*code)) return code;
        for (const auto& [key, script_name] : kGameKeys)
            if (code_of(key) == *code) return code;
    }
    return std::nullopt;
}

std::string key_name(int key_code) {
    for (const auto& [key, script_name] : kGameKeys)
        if (code_of(key) == key_code) return std::string(script_name);
    if (is_letter_code(key_code)) return std::string(1, static_cast<char>(key_code));
    return std::to_string(key_code);
}

std::string script_line(const ScriptEvent& event) {
    std::string line = std::to_string(event.ms) + " ";
    for (const auto& [name, verb] : kVerbs)
        if (verb == event.verb) line += name;
    switch (event.verb) {
        case ScriptVerb::down:
        case ScriptVerb::up:
        case ScriptVerb::tap:
            return line + " " + key_name(event.key);
        case ScriptVerb::shot:
            return line + " " + event.file;
        case ScriptVerb::close:
        case ScriptVerb::end:
            break;
    }
    return line;
}

// A line that cannot be used is left out, as is a last line that does not
// end with a newline: a recording cut short by a full disk ends that way.
// A last line without its newline that parses is whole all the same.
std::optional<Script> parse_script(std::string_view text, std::string& error) {
    Script script;
    int line_number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trim(text.substr(start, end - start));
        const bool unfinished = end == text.size();
        start = end + 1;
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        ScriptEvent event;
        const auto fault = parse_line(line, script.events.empty() ? 0 : script.events.back().ms, event);
        if (!fault) {
            script.events.push_back(std::move(event));
        } else if (fault->refuses_script) {
            error = at_line(line_number, fault->why);
            return std::nullopt;
        } else if (unfinished) {
            script.cut_line = line_number;
        } else {
            skip_line(script, line_number, fault->why);
        }
    }
    // Nothing to play in a file of lines: not a script at all.
    if (script.events.empty() && script.skipped_count > 0) {
        const SkippedLine& first = script.first_skipped.front();
        error = "no line can be played; the first: " + at_line(first.line, first.why);
        return std::nullopt;
    }
    if (script.events.empty() || script.events.back().verb != ScriptVerb::end)
        script.events.push_back({end_time(script.events), ScriptVerb::end, 0, {}});
    return script;
}

std::optional<Script> read_script_file(const std::string& path, std::string& error) {
    const TextFile file = read_text_file(path, kLargestScript);
    if (file.state == TextFile::State::read) return parse_script(file.text, error);
    error = why_not_read(file);
    return std::nullopt;
}

std::string left_out_text(const Script& script, const std::string& who) {
    std::string text;
    if (script.skipped_count > 0) {
        const int named = static_cast<int>(script.first_skipped.size());
        text += who + ": skipped " + std::to_string(script.skipped_count) +
                (script.skipped_count == 1 ? " line" : " lines") + " that cannot be played" +
                (named < script.skipped_count ? ", the first " + std::to_string(named) + " of them" : "") +
                ":\n";
        for (const SkippedLine& skipped : script.first_skipped)
            text += who + ":   " + at_line(skipped.line, skipped.why) + "\n";
    }
    if (script.cut_line)
        text += who + ": the last line, line " + std::to_string(*script.cut_line) +
                ", was cut short: played the lines before it\n";
    return text;
}

}  // namespace vuro
