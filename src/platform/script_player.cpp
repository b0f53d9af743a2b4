/*
 * Keeps a session's events in a deque ordered by millisecond and then rank, and a table of 256 key
 * slots that the events change. next_event pops each due event, tells the listener, and applies it
 * to the keys. It stops at the first event the game handles, so the other due events wait for the
 * next call. read_key answers from the key table.
 */
#include "platform/script_player.h"

#include <algorithm>

namespace vuro {

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> script) {
    // The script's events keep the order given, all at rank 0; next_event stops at the front
    // event, so one out of order holds back those after it.
    for (ScriptEvent& event : script) pending_.push_back({std::move(event), 0});
}

void ScriptPlayer::add(ScriptEvent event, int rank) {
    // Not std::ranges: the browser edition's library has no ranges algorithms.
    const auto later = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& waiting) {
        // The event goes before the first one of a later millisecond, or of the same millisecond
        // with a higher rank, so it follows all its equals. For example, (10 ms, rank 1) added to
        // [(10,0), (10,1), (10,2)] lands before (10,2).
        return waiting.event.ms > event.ms || (waiting.event.ms == event.ms && waiting.rank > rank);
    });
    pending_.insert(later, {std::move(event), rank});
}

std::optional<WindowEvent> ScriptPlayer::next_event(std::int64_t now) {
    while (!pending_.empty() && pending_.front().event.ms <= now) {
        const ScriptEvent event = std::move(pending_.front().event);
        // The event is popped before the listener and happen run, so if either throws (a failed
        // shot, or `end`) the event is not played again.
        pending_.pop_front();
        if (listener_) listener_(event);
        if (const std::optional<WindowEvent> for_game = happen(event)) return for_game;
    }
    return std::nullopt;
}

std::optional<WindowEvent> ScriptPlayer::happen(const ScriptEvent& event) {
    switch (event.verb) {
        case ScriptVerb::down:
            key_down(event.key);
            return WindowEvent{WindowEvent::Kind::key_down, event.key};
        case ScriptVerb::up:
            key_up(event.key);
            return std::nullopt;
        case ScriptVerb::tap:
            tap(event.key);
            return WindowEvent{WindowEvent::Kind::key_down, event.key};
        case ScriptVerb::close:
            return WindowEvent{WindowEvent::Kind::close, 0};
        case ScriptVerb::shot:
            return std::nullopt;  // the listener takes it
        case ScriptVerb::end:
            throw ProgramEnd{ExitReason::script_end};
    }
    return std::nullopt;
}

ScriptPlayer::KeyState* ScriptPlayer::key(int key_code) {
    // Code 0, negative codes and codes from 256 up have no slot: they never read pressed, and
    // changes to them are ignored.
    if (key_code <= 0 || key_code >= static_cast<int>(keys_.size())) return nullptr;
    return &keys_[static_cast<std::size_t>(key_code)];
}

bool ScriptPlayer::read_key(int key_code) {
    KeyState* state = key(key_code);
    if (!state) return false;
    // A press between two readings shows once, even if the key was released since: down, up, then
    // a read gives true, and the next read gives false.
    const bool pressed = state->down || state->pressed_since_read;
    state->pressed_since_read = false;
    return pressed;
}

void ScriptPlayer::key_down(int key_code) {
    if (KeyState* state = key(key_code)) *state = {true, true};
}

void ScriptPlayer::key_up(int key_code) {
    if (KeyState* state = key(key_code)) state->down = false;
}

// Down and up at the same moment: the key is up afterwards, held or not,
// and the next reading still sees the press once.
void ScriptPlayer::tap(int key_code) {
    if (KeyState* state = key(key_code)) *state = {false, true};
}

}  // namespace vuro
