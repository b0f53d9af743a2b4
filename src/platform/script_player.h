// A session's key presses, releases and close requests laid out in time, as
// a script lays them out, and the keys as the game reads them. Every host
// that must play a session the same way twice plays it through this: the
// replay runner from a file, the window from the keyboard as it goes (and
// from a friend's keyboard online). Each event happens when the game clock
// has reached its millisecond and the game asks for its next event.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/script.h"

namespace vuro {

class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> script = {});

    // Adds an event still to come. It happens after every event of an
    // earlier millisecond, and within its own millisecond after the events
    // of the same or a lower rank (online: the host's before the guest's).
    void add(ScriptEvent event, int rank = 0);
    // Told of every event the moment it happens, before the game sees it
    // (a recording; the runner's screen shots).
    void on_happening(std::function<void(const ScriptEvent&)> listener) { listener_ = std::move(listener); }

    // Lets the events due by `now` happen, in order, until one is for the
    // game's handler: a key going down or a close request. `end` ends the
    // program.
    std::optional<WindowEvent> next_event(std::int64_t now);
    // True when the key is down or went down since its last reading, which
    // forgets the press. Unknown codes never read pressed.
    bool read_key(int key_code);

    // Keys change at once, as a script's down, up and tap do.
    void key_down(int key_code);
    void key_up(int key_code);
    void tap(int key_code);

    bool has_pending_events() const { return !pending_.empty(); }

private:
    struct KeyState {
        bool down = false;
        bool pressed_since_read = false;
    };
    struct Pending {
        ScriptEvent event;
        int rank = 0;
    };
    KeyState* key(int key_code);
    std::optional<WindowEvent> happen(const ScriptEvent& event);

    std::deque<Pending> pending_;
    std::array<KeyState, 256> keys_{};
    std::function<void(const ScriptEvent&)> listener_;
};

}  // namespace vuro
