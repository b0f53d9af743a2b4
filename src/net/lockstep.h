// Two games on two machines playing one match in lockstep: both apply every
// key event at the same millisecond of the game clock, so both run the very
// same game, as two replays of one script.
//
// Each side plays only its own player: its keys, Space and ESC, and the
// host's the title's cursor keys too (the host chooses the opponent). A
// friend's key for anything else is dropped, as are its keys past what a
// player makes in a second of the game. A friend's game that sends keys for
// moments already settled, or further ahead than a game can be, breaks
// what every game of ours keeps to: the session ends, its fault named.
//
// Each side's own key events are put off by the input delay (none by
// default) and sent to the friend with that millisecond, together with the
// frontier: the game millisecond up to which this side's events are
// complete. A side plays ahead of the friend's frontier by up to its lead,
// the friend's keys taken to stay as they were; a friend's key that comes
// for a millisecond already played is a correction, which the rollback
// plays over. At every game second whose keys are sure both compare a hash
// of the game's state: two games gone apart stop, and their session is kept
// for a bug report.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "game/step.h"
#include "net/game_link.h"
#include "session/session.h"

namespace vuro::net {

// The host plays Player1; its friend the right player. Within one game
// millisecond the host's events come first.
enum class Side { host, guest };

// How an online session ended, for both players to read.
struct SessionEnd {
    enum class Why {
        friend_gone,         // the friend left, quit, closed or fell silent
        games_apart,         // the hashes differed: a fault of the game
        friend_broke_rules,  // the friend's game sent what no game of ours sends
    };
    std::string message;
    Why why = Why::friend_gone;
    // Whether the session ended in a fault, of either game, not by a player.
    bool faulty() const { return why != Why::friend_gone; }
};

// Events the session turned down, by kind.
struct SessionCounters {
    std::uint64_t stale_inputs = 0;    // a friend's frontier said again, or going back, with no keys
    std::uint64_t inputs_too_far = 0;  // a frontier further ahead than a friend can be
    std::uint64_t checks_dropped = 0;  // hashes of seconds too far ahead
    std::uint64_t local_dropped = 0;   // more events in a millisecond or a second than a keyboard makes
    std::uint64_t unfit_keys = 0;      // a friend's keys its side does not play
    std::uint64_t flooded = 0;         // a friend's keys past what a player makes in a second
};

// Counts a side's key events in each second of the game, so that no more
// than a player makes are taken; the same bound on both sides keeps the two
// games alike.
class EventsPerSecond {
public:
    static constexpr int kMost = 400;
    // Whether one more event at `ms` is within the bound (and counts it).
    bool take(std::int64_t ms);

private:
    std::int64_t second_ = -1;
    int count_ = 0;
};

class LockstepSession : public Session {
public:
    // The game's state and screen as one number, compared every game second.
    using Digest = std::function<std::uint64_t()>;

    static constexpr std::int64_t kCheckEveryMs = 1000;
    // How far a game that plays ahead may run past its friend's frontier:
    // eight frames.
    static constexpr std::int64_t kPlayAheadMs = 400;
    // A frontier with no keys in it goes out this often: keys go out at
    // once, and a friend playing ahead needs this side's frontier only to
    // keep within its lead, so a rare one costs no feel and spares a relay
    // two thirds of a session's frames.
    static constexpr std::int64_t kSendEveryMs = 100;
    // The friend's keys are looked for at least this often while the game
    // sleeps, so that a late key is played over soon after it came.
    static constexpr std::int64_t kLookEveryMs = 25;
    // After this side asked to close, a game waiting for its friend closes
    // without it once nothing at all came from the friend's address this long.
    static constexpr std::chrono::milliseconds kCloseWait{500};

    LockstepSession(GameLink& link, Side side, std::uint16_t input_delay_ms);

    void set_digest(Digest digest) { digest_ = std::move(digest); }
    // A game with no clock of its own (the replay runner) plays through a
    // relay no faster than `times` real time: what a relay lets a game send
    // in a second is made for a game at its own speed.
    void set_top_speed(double times) { top_speed_ = times; }
    // Plays ahead of the friend's frontier by up to `lead_ms`; by none (the
    // clock waits for the friend's keys) until asked.
    void play_ahead(std::int64_t lead_ms) { lead_ms_ = lead_ms; }

    void local_event(ScriptEvent event, ScriptPlayer& keys) override;
    SessionStep step_to(std::int64_t ms, ScriptPlayer& keys) override;
    void wait_for_news(std::int64_t ms, ScriptPlayer& keys) override;
    std::int64_t longest_sleep_ms() const override { return kLookEveryMs; }
    std::int64_t sure_ms() const override { return friend_frontier_; }
    std::optional<std::int64_t> take_correction() override {
        return std::exchange(correction_, std::nullopt);
    }
    void replayed(std::int64_t ms) override {
        if (!end_) check_second(ms);
    }
    SessionStep await_sure(std::int64_t ms, ScriptPlayer& keys) override;

    // This side's game ended by itself at game millisecond `ms` (a quit or a
    // close request both games took): the last events go out and the friend
    // is told.
    void game_ended(std::int64_t ms, ByeReason reason);
    // The game stopped at game millisecond `ms` for `why`: unless the
    // session ended for a reason of its own (the friend gone, two games
    // apart), the friend is told as game_ended tells it. Says how the
    // session ended, in the player's words.
    std::string finish_game(std::int64_t ms, ExitReason why);
    // Set once the session is over for a reason of its own.
    const std::optional<SessionEnd>& end() const { return end_; }
    const SessionCounters& counters() const { return counters_; }
    // Whether this side's player asked to close the window.
    bool close_asked() const { return close_asked_; }
    // Whether the game's close request came from the friend's window, not this one.
    bool closed_by_friend() const { return friend_closed_ && !close_asked_; }
    const GameLink& link() const { return link_; }

private:
    void send_inputs(std::int64_t frontier);
    void receive(std::int64_t ms, ScriptPlayer& keys, bool block);
    void end_if_friend_gone(std::int64_t ms);
    void take(const Message::Body& message, std::int64_t ms, ScriptPlayer& keys);
    void take_inputs(const Inputs& inputs, std::int64_t ms, ScriptPlayer& keys);
    void take_friend_event(const InputEvent& event, std::int64_t ms, ScriptPlayer& keys);
    void take_check(const Check& check);
    void check_second(std::int64_t ms);
    void settle_sure_checks();
    void settle_check(std::int64_t ms, std::uint64_t ours);
    void compare(std::int64_t ms, std::uint64_t ours, std::uint64_t theirs);
    void finish(std::string message, SessionEnd::Why why = SessionEnd::Why::friend_gone);
    void friend_broke_rules(const std::string& what);
    bool gave_up_on_friend_after_close() const;
    bool within_top_speed(std::int64_t ms);

    GameLink& link_;
    Side side_;
    std::int64_t delay_ms_;
    std::int64_t lead_ms_ = 0;
    Digest digest_;
    std::deque<ScriptEvent> unsent_;    // this side's events, put off, not yet sent
    std::int64_t sent_frontier_ = 0;    // the last frontier sent
    std::int64_t friend_frontier_ = 0;  // the friend's events are all here up to this millisecond
    std::int64_t last_local_ms_ = -1;   // the millisecond of this side's last event
    int local_in_last_ms_ = 0;          // and how many it had
    EventsPerSecond local_rate_, friend_rate_;
    bool close_asked_ = false;    // this side's player asked to close the window
    bool friend_closed_ = false;  // and the friend's
    double top_speed_ = 0;        // times real time; 0: no bound
    std::optional<std::chrono::steady_clock::time_point> first_step_;
    std::int64_t last_checked_ms_ = 0;                                 // the last second hashed
    std::map<std::int64_t, std::uint64_t> our_checks_, their_checks_;  // by game millisecond
    std::map<std::int64_t, std::uint64_t> unsure_checks_;              // ours, of seconds played ahead
    std::optional<std::int64_t> correction_;                           // the earliest late key's millisecond
    std::optional<LinkEnd> friend_gone_;
    std::optional<SessionEnd> end_;
    SessionCounters counters_;
};

// The key codes of `side`'s player for a key of this machine: either
// player's keys of the keyboard play this side's player online.
int key_for_side(int key_code, Side side);

// Whether `side` may play the key `key_code` online: its own player's keys,
// Space and ESC, and for the host the cursor keys that choose the opponent.
bool side_plays(int key_code, Side side);

}  // namespace vuro::net
