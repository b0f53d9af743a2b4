// A session's key presses, releases and close requests laid out in time, as
// a script lays them out. Every host
// that must play a session the same way twice plays it through this: the
// replay runner from a file, the window from the keyboard as it goes (and
// from a friend's keyboard online). Each event happens when the game clock
// has reached its millisecond and the game asks for its next event.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/step.h"
#include "session/script.h"

namespace vuro {

class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> script = {});

    // Adds an event still to come. It happens after every event of an
    // earlier millisecond, and within its own millisecond after the events
    // of the same or a lower rank (online: the host's before the guest's).
    void add(ScriptEvent event, int rank = 0);
    // Adds an event that may belong among those that happened already (a
    // friend's key that came late online): it takes its place by time and
    // rank all the same. True when it went before an event that happened,
    // which the game then has to play over.
    bool add_late(ScriptEvent event, int rank = 0);
    // Told of every event the moment it happens, before the game sees it
    // (a recording; the runner's screen shots).
    void on_happening(std::function<void(const ScriptEvent&)> listener) { listener_ = std::move(listener); }

    // The next event due by `now` for the game, in order: a key going down,
    // up or tapped, a close request, or the script's end. A screen shot
    // happens for the listener alone.
    std::optional<InputEvent> next_event(std::int64_t now);

    bool has_pending_events() const { return next_ < events_.size(); }

    // How many events have happened; seek goes back (or on) to such a
    // moment, the events after it still to come (a recording watched).
    std::size_t position() const { return next_; }
    void seek(std::size_t position) { next_ = std::min(position, events_.size()); }

private:
    struct Pending {
        ScriptEvent event;
        int rank = 0;
    };

    std::size_t insert_from(std::size_t first, ScriptEvent event, int rank);

    std::vector<Pending> events_;  // those that happened, then those to come
    std::size_t next_ = 0;         // the first to come
    std::function<void(const ScriptEvent&)> listener_;
};

}  // namespace vuro
