#include "session/script.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "assets/text_file.h"
#include "game/key_codes.h"

namespace vuro {

namespace {

// A recorded session holds a line for each key pressed or let go: days of
// play stay far below this.
constexpr std::size_t kLargestScript = std::size_t{64} << 20;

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

// Parses one non-blank line; returns the reason when it is malformed.
std::string parse_line(std::string_view line, std::int64_t earliest, ScriptEvent& event) {
    std::string_view rest = line;
    const auto ms = parse_number<std::int64_t>(take_word(rest));
    if (!ms || *ms < 0) return "expected a time in milliseconds";
    if (*ms < earliest) return "time goes backwards";
    event.ms = *ms;
    const std::string_view verb_word = take_word(rest);
    const auto verb = parse_verb(verb_word);
    if (!verb) return "unknown verb '" + std::string(verb_word) + "'";
    event.verb = *verb;
    const std::string_view argument = trim(rest);
    switch (*verb) {
        case ScriptVerb::down:
        case ScriptVerb::up:
        case ScriptVerb::tap: {
            const auto key = parse_key(argument);
            if (!key) return "unknown key '" + std::string(argument) + "'";
            event.key = *key;
            return {};
        }
        case ScriptVerb::shot:
            if (argument.empty()) return "shot needs a file name";
            event.file = argument;
            return {};
        case ScriptVerb::close:
        case ScriptVerb::end:
            if (!argument.empty()) return "unexpected '" + std::string(argument) + "'";
            return {};
    }
    return {};
}

// When a script that does not say `end` ends: 1 ms after its last event, or
// with it when that event is at the last time a script can name.
std::int64_t end_time(const std::vector<ScriptEvent>& events) {
    if (events.empty()) return 1;
    const std::int64_t last = events.back().ms;
    return last == std::numeric_limits<std::int64_t>::max() ? last : last + 1;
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

std::optional<std::vector<ScriptEvent>> parse_script(std::string_view text, std::string& error) {
    std::vector<ScriptEvent> events;
    int line_number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        ScriptEvent event;
        const std::string why = parse_line(line, events.empty() ? 0 : events.back().ms, event);
        if (!why.empty()) {
            error = "line " + std::to_string(line_number) + ": " + why;
            return std::nullopt;
        }
        events.push_back(std::move(event));
    }
    if (events.empty() || events.back().verb != ScriptVerb::end)
        events.push_back({end_time(events), ScriptVerb::end, 0, {}});
    return events;
}

std::optional<std::vector<ScriptEvent>> read_script_file(const std::string& path, std::string& error) {
    const TextFile file = read_text_file(path, kLargestScript);
    if (file.state == TextFile::State::read) return parse_script(file.text, error);
    error = why_not_read(file);
    return std::nullopt;
}

}  // namespace vuro
