#include "session/script_player.h"

#include <algorithm>

namespace vuro {

namespace {

std::optional<InputEvent> input_event(const ScriptEvent& event) {
    switch (event.verb) {
        case ScriptVerb::down:
            return InputEvent{InputEvent::Kind::down, event.key};
        case ScriptVerb::up:
            return InputEvent{InputEvent::Kind::up, event.key};
        case ScriptVerb::tap:
            return InputEvent{InputEvent::Kind::tap, event.key};
        case ScriptVerb::close:
            return InputEvent{InputEvent::Kind::close, 0};
        case ScriptVerb::end:
            return InputEvent{InputEvent::Kind::end, 0};
        case ScriptVerb::shot:
            return std::nullopt;  // the listener takes it
    }
    return std::nullopt;
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> script) {
    for (ScriptEvent& event : script) events_.push_back({std::move(event), 0});
}

void ScriptPlayer::add(ScriptEvent event, int rank) {
    // Not std::ranges: the browser edition's library has no ranges algorithms.
    const auto first_pending = events_.begin() + static_cast<std::ptrdiff_t>(next_);
    const auto later = std::find_if(first_pending, events_.end(), [&](const Pending& waiting) {
        return waiting.event.ms > event.ms || (waiting.event.ms == event.ms && waiting.rank > rank);
    });
    events_.insert(later, {std::move(event), rank});
}

std::optional<InputEvent> ScriptPlayer::next_event(std::int64_t now) {
    while (next_ < events_.size() && events_[next_].event.ms <= now) {
        const ScriptEvent event = events_[next_++].event;  // a copy: the listener may add events
        if (listener_) listener_(event);
        if (const std::optional<InputEvent> for_game = input_event(event)) return for_game;
    }
    return std::nullopt;
}

}  // namespace vuro
