#include "session/script_player.h"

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
    insert_from(next_, std::move(event), rank);
}

// An event that went before the first to come counts as happened, so that
// the events to come stay the same until the game is put back.
bool ScriptPlayer::add_late(ScriptEvent event, int rank) {
    const bool among_happened = insert_from(0, std::move(event), rank) < next_;
    if (among_happened) ++next_;
    return among_happened;
}

// Puts the event before the first from `first` on that comes after it,
// searched from the end (events mostly come in order); says where.
std::size_t ScriptPlayer::insert_from(std::size_t first, ScriptEvent event, int rank) {
    auto later = events_.end();
    const auto first_place = events_.begin() + static_cast<std::ptrdiff_t>(first);
    while (later != first_place) {
        const Pending& before = *(later - 1);
        if (before.event.ms < event.ms || (before.event.ms == event.ms && before.rank <= rank)) break;
        --later;
    }
    const auto inserted = events_.insert(later, {std::move(event), rank});
    return static_cast<std::size_t>(inserted - events_.begin());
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
