// The replay script's parser on any text: it never crashes, accepts a
// script only in a shape the scripted host can play, and names the line of
// whatever it refuses. A parsed script written back out parses the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "input_file.h"
#include "session/script.h"

namespace {

using vuro::ScriptEvent;
using vuro::ScriptVerb;
using vuro::fuzz::require;

constexpr const char* kVerbNames[] = {"down", "up", "tap", "close", "shot", "end"};

bool is_key_verb(ScriptVerb verb) {
    return verb == ScriptVerb::down || verb == ScriptVerb::up || verb == ScriptVerb::tap;
}

// The event as a script line, keys by their codes.
std::string line_of(const ScriptEvent& event) {
    std::string line = std::to_string(event.ms) + " " + kVerbNames[static_cast<int>(event.verb)];
    if (is_key_verb(event.verb)) line += " " + std::to_string(event.key);
    if (event.verb == ScriptVerb::shot) line += " " + event.file;
    return line + "\n";
}

void check_event(const ScriptEvent& event, std::int64_t earliest) {
    require(event.ms >= earliest, "times never go backwards");
    if (is_key_verb(event.verb))
        require(vuro::parse_key(std::to_string(event.key)) == event.key, "keys are the game's keys");
    if (event.verb == ScriptVerb::shot)
        require(!event.file.empty() && event.file.find('\n') == std::string::npos, "a shot names one file");
}

void check_parsed(const std::vector<ScriptEvent>& events) {
    require(!events.empty() && events.back().verb == ScriptVerb::end, "a script ends with end");
    std::int64_t earliest = 0;
    std::string text;
    for (const ScriptEvent& event : events) {
        check_event(event, earliest);
        earliest = event.ms;
        text += line_of(event);
    }
    std::string error;
    const auto again = vuro::parse_script(text, error);
    require(again && again->size() == events.size(), "the written script parses again");
    for (std::size_t i = 0; i < events.size(); ++i)
        require(line_of((*again)[i]) == line_of(events[i]), "to the same events");
}

void check_refused(const std::string& error) {
    const std::string_view rest = std::string_view(error).substr(0, error.find(": "));
    require(rest.starts_with("line ") && rest.size() > 5 &&
                rest.find_first_not_of("0123456789", 5) == std::string_view::npos,
            "a refusal starts with the line's number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto events = vuro::parse_script(text, error))
        check_parsed(*events);
    else
        check_refused(error);
    return 0;
}
