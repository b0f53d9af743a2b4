// The replay script's parser on any text: it never crashes, keeps only
// events in a shape the scripted host can play, and names the line of
// whatever it leaves out or refuses. A parsed script written back out
// parses the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "input_file.h"
#include "session/script.h"

namespace {

using vuro::ScriptEvent;
using vuro::ScriptVerb;
using vuro::fuzz::require;

// line_of indexes this array by the verb's integer value, so the names must stand in the same
// order as ScriptVerb's values.
constexpr const char* kVerbNames[] = {"down", "up", "tap", "close", "shot", "end"};

bool is_key_verb(ScriptVerb verb) {
    return verb == ScriptVerb::down || verb == ScriptVerb::up || verb == ScriptVerb::tap;
}

// The event as a script line, keys by their codes.
std::string line_of(const ScriptEvent& event) {
    // Keys are written as their numeric codes, so a down event at 3100 ms becomes "3100 down "
    // followed by the code; check_event makes sure parse_key reads that number back as the same
    // key.
    std::string line = std::to_string(event.ms) + " " + kVerbNames[static_cast<int>(event.verb)];
    if (is_key_verb(event.verb)) line += " " + std::to_string(event.key);
    if (event.verb == ScriptVerb::shot) line += " " + event.file;
    return line + "\n";
}

void check_event(const ScriptEvent& event, std::int64_t earliest) {
    // `earliest` is the previous event's time, so equal times pass and only a decrease fails; the
    // first event is checked against 0.
    require(event.ms >= earliest, "times never go backwards");
    require(event.ms <= vuro::kLatestScriptMs + 1, "times stay within a year");
    if (is_key_verb(event.verb))
        require(vuro::parse_key(std::to_string(event.key)) == event.key, "keys are the game's keys");
    if (event.verb == ScriptVerb::shot)
        require(!event.file.empty() && event.file.find('\n') == std::string::npos, "a shot names one file");
}

void check_parsed(const vuro::Script& script) {
    // Only up to five skipped lines are named, and never more than were skipped.
    require(script.first_skipped.size() <= static_cast<std::size_t>(script.skipped_count) &&
                script.first_skipped.size() <= 5,
            "a few of the lines left out are named");
    const std::vector<ScriptEvent>& events = script.events;
    require(!events.empty() && events.back().verb == ScriptVerb::end, "a script ends with end");
    std::int64_t earliest = 0;
    std::string text;
    for (const ScriptEvent& event : events) {
        check_event(event, earliest);
        earliest = event.ms;
        text += line_of(event);
    }
    // Writing the events back out and parsing that text must give the same number of events, with
    // nothing skipped and no cut line.
    std::string error;
    const auto again = vuro::parse_script(text, error);
    require(again && again->events.size() == events.size() && again->skipped_count == 0 && !again->cut_line,
            "the written script parses again, whole");
    // Comparing line_of texts compares time, verb, key and file at once.
    for (std::size_t i = 0; i < events.size(); ++i)
        require(line_of(again->events[i]) == line_of(events[i]), "to the same events");
}

// Whether `text` starts with "line N: ".
bool starts_with_a_line(std::string_view text) {
    const std::size_t colon = text.find(": ");
    return text.starts_with("line ") && colon != std::string_view::npos && colon > 5 &&
           text.find_first_not_of("0123456789", 5) == colon;
}

void check_refused(std::string_view error) {
    constexpr std::string_view kNothingPlayable = "no line can be played; the first: ";
    // When the refusal carries this prefix, the first line's own message follows it and must name
    // its line in the same way.
    if (error.starts_with(kNothingPlayable)) error.remove_prefix(kNothingPlayable.size());
    require(starts_with_a_line(error), "a refusal names a line by its number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto script = vuro::parse_script(text, error))
        check_parsed(*script);
    else
        check_refused(error);
    return 0;
}
