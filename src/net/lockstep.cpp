#include "net/lockstep.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "game/key_codes.h"
#include "net/messages.h"

namespace vuro::net {

namespace {

// A keyboard makes a few events in a millisecond: more is no player's doing.
constexpr int kMaxLocalEventsPerMs = 32;
// send_inputs ends a message before the first millisecond it cannot hold
// whole; were a millisecond's events more than a message takes, it would
// send empty messages for ever.
static_assert(static_cast<std::size_t>(kMaxLocalEventsPerMs) <= kMaxEventsPerMessage,
              "every event of one millisecond fits in one inputs message");
// A friend's frontier is at most its own clock plus its delay, and its
// clock never more than its lead past our frontier, which is at most our
// clock plus our delay.
constexpr std::int64_t kMaxFriendLeadMs = 2 * kMaxInputDelayMs + LockstepSession::kPlayAheadMs;
// A friend who did not keep up is not waited for to acknowledge the bye.
constexpr std::chrono::milliseconds kByeWaitWhenSilent{100};
// Hashes kept for comparing, by game second.
constexpr std::size_t kChecksKept = 16;

InputVerb input_verb(ScriptVerb verb) {
    switch (verb) {
        case ScriptVerb::up:
            return InputVerb::up;
        case ScriptVerb::tap:
            return InputVerb::tap;
        case ScriptVerb::close:
            return InputVerb::close;
        default:
            return InputVerb::down;
    }
}

ScriptVerb script_verb(InputVerb verb) {
    switch (verb) {
        case InputVerb::up:
            return ScriptVerb::up;
        case InputVerb::tap:
            return ScriptVerb::tap;
        case InputVerb::close:
            return ScriptVerb::close;
        case InputVerb::down:
            break;
    }
    return ScriptVerb::down;
}

int rank_of(Side side) {
    return side == Side::host ? 0 : 1;
}

Side other(Side side) {
    return side == Side::host ? Side::guest : Side::host;
}

bool is_key(ScriptVerb verb) {
    return verb == ScriptVerb::down || verb == ScriptVerb::up || verb == ScriptVerb::tap;
}

bool is_one_of(int key_code, std::initializer_list<KeyCode> keys) {
    for (const KeyCode key : keys)
        if (key_code == code_of(key)) return true;
    return false;
}

}  // namespace

int key_for_side(int key_code, Side side) {
    for (const PlayerActionKeys& keys : kPlayerKeys) {
        if (side == Side::host && key_code == code_of(keys.right_player)) return code_of(keys.player1);
        if (side == Side::guest && key_code == code_of(keys.player1)) return code_of(keys.right_player);
    }
    return key_code;
}

bool side_plays(int key_code, Side side) {
    using enum KeyCode;
    if (is_one_of(key_code, {space, escape})) return true;
    if (side == Side::host && is_one_of(key_code, {left, up, right, down})) return true;
    for (const PlayerActionKeys& keys : kPlayerKeys)
        if (key_code == code_of(side == Side::host ? keys.player1 : keys.right_player)) return true;
    return false;
}

bool EventsPerSecond::take(std::int64_t ms) {
    if (ms / 1000 != second_) {
        second_ = ms / 1000;
        count_ = 0;
    }
    if (count_ >= kMost) return false;
    ++count_;
    return true;
}

LockstepSession::LockstepSession(GameLink& link, Side side, std::uint16_t input_delay_ms)
    : link_(link), side_(side), delay_ms_(input_delay_ms) {}

// The event happens on both machines once the delay has passed. A key this
// side does not play (the guest's cursor keys) is not played at all.
void LockstepSession::local_event(ScriptEvent event, ScriptPlayer& keys) {
    if (end_) return;
    if (is_key(event.verb)) {
        event.key = key_for_side(event.key, side_);
        if (!side_plays(event.key, side_)) return;
    }
    local_in_last_ms_ = event.ms == last_local_ms_ ? local_in_last_ms_ + 1 : 1;
    last_local_ms_ = event.ms;
    event.ms += delay_ms_;
    const bool sent = event.verb != ScriptVerb::end;
    if (local_in_last_ms_ > kMaxLocalEventsPerMs || (sent && !local_rate_.take(event.ms))) {
        ++counters_.local_dropped;
        return;
    }
    if (event.verb == ScriptVerb::close) close_asked_ = true;
    keys.add(event, rank_of(side_));
    // A script's end ends this side only, once its last keys have happened.
    if (sent) unsent_.push_back(std::move(event));
}

// Reaching `ms`, every event of this side taken before it is known: the
// frontier moves to the millisecond before it, put off by the delay. It is
// sent every kSendEveryMs, and before this side waits when the friend was
// last told less: the friend may be waiting for that. So two sides never
// wait for each other (each waits only having told the other its own clock
// and delay, and more than the other's clock, with a delay or a lead).
SessionStep LockstepSession::step_to(std::int64_t ms, ScriptPlayer& keys) {
    if (end_) return SessionStep::end;
    const std::int64_t frontier = ms - 1 + delay_ms_;
    const bool events_due = !unsent_.empty() && unsent_.front().ms <= frontier;
    const bool friend_far_enough = friend_frontier_ + lead_ms_ >= ms;
    if (events_due || frontier - sent_frontier_ >= kSendEveryMs ||
        (!friend_far_enough && sent_frontier_ < frontier))
        send_inputs(frontier);
    check_second(ms);
    receive(ms, keys, false);
    if (end_) return SessionStep::end;
    if (friend_frontier_ + lead_ms_ >= ms) return within_top_speed(ms) ? SessionStep::go : SessionStep::wait;
    end_if_friend_gone(ms);
    return end_ ? SessionStep::end : SessionStep::wait;
}

// A millisecond's wait on the network, for the friend's keys up to `ms`
// (or for a game no faster than its top speed).
void LockstepSession::wait_for_news(std::int64_t ms, ScriptPlayer& keys) {
    if (!end_) receive(ms, keys, true);
}

// The game ended at `ms`, ahead of its friend perhaps: this side's events
// are all known up to and past it, and the friend's are awaited up to it.
SessionStep LockstepSession::await_sure(std::int64_t ms, ScriptPlayer& keys) {
    if (sent_frontier_ < ms + delay_ms_) send_inputs(ms + delay_ms_);
    if (!end_ && !correction_ && friend_frontier_ < ms) {
        receive(ms + 1, keys, false);
        if (!correction_ && friend_frontier_ < ms) end_if_friend_gone(ms + 1);
    }
    if (end_) return SessionStep::end;
    return correction_ || friend_frontier_ < ms ? SessionStep::wait : SessionStep::go;
}

// Takes what came from the friend, for a game about to reach `ms`; waits a
// millisecond for it when `block` says so. Ends the session when the
// friend's game went apart, or did not answer after this side's close.
void LockstepSession::receive(std::int64_t ms, ScriptPlayer& keys, bool block) {
    Arrivals arrivals = link_.poll(block ? 1 : 0);
    for (const Message::Body& message : arrivals.messages) take(message, ms, keys);
    if (arrivals.end) friend_gone_ = arrivals.end;
    if (friend_gone_ && friend_gone_->why == LinkEnd::Why::bye &&
        friend_gone_->bye_reason == ByeReason::desync)
        finish(describe(*friend_gone_), SessionEnd::Why::games_apart);
    settle_sure_checks();
}

// A game waiting for its friend's keys up to `ms`: the friend gone ends the
// session, and so does a friend silent after this side's close (which goes
// out all the same, should the friend wake).
void LockstepSession::end_if_friend_gone(std::int64_t ms) {
    if (end_) return;
    if (friend_gone_) return finish(describe(*friend_gone_));
    if (!gave_up_on_friend_after_close()) return;
    const std::int64_t frontier = ms - 1 + delay_ms_;
    send_inputs(std::max(frontier, unsent_.empty() ? frontier : unsent_.back().ms));
    link_.close(ByeReason::closed, kByeWaitWhenSilent);
    finish("your friend's game did not answer, so yours closed without it");
}

bool LockstepSession::within_top_speed(std::int64_t ms) {
    if (top_speed_ <= 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!first_step_) first_step_ = now;
    return now - *first_step_ >=
           std::chrono::duration<double, std::milli>(static_cast<double>(ms) / top_speed_);
}

// A player who closed the window waits for a friend whose machine still
// answers, however slowly its messages come over a lossy network (both
// games then close at one millisecond), but not for one from whose address
// nothing at all came for kCloseWait.
bool LockstepSession::gave_up_on_friend_after_close() const {
    return close_asked_ && link_.quiet_for() >= kCloseWait;
}

// Events in messages of at most kMaxEventsPerMessage, each message's
// frontier at a millisecond all of whose events it holds.
void LockstepSession::send_inputs(std::int64_t frontier) {
    while (true) {
        Inputs inputs;
        auto event = unsent_.begin();
        while (event != unsent_.end() && event->ms <= frontier) ++event;
        std::int64_t message_frontier = frontier;
        if (event - unsent_.begin() > static_cast<std::ptrdiff_t>(kMaxEventsPerMessage)) {
            event = unsent_.begin() + kMaxEventsPerMessage;
            message_frontier = event->ms - 1;
            while (event != unsent_.begin() && (event - 1)->ms > message_frontier) --event;
        }
        for (auto sent = unsent_.begin(); sent != event; ++sent)
            inputs.events.push_back({static_cast<std::uint32_t>(sent->ms), input_verb(sent->verb),
                                     static_cast<std::uint8_t>(sent->key)});
        inputs.frontier = static_cast<std::uint32_t>(message_frontier);
        unsent_.erase(unsent_.begin(), event);
        link_.send(inputs);
        sent_frontier_ = message_frontier;
        if (message_frontier == frontier) return;
    }
}

void LockstepSession::take(const Message::Body& message, std::int64_t ms, ScriptPlayer& keys) {
    if (const auto* inputs = std::get_if<Inputs>(&message)) take_inputs(*inputs, ms, keys);
    if (const auto* check = std::get_if<Check>(&message)) take_check(*check);
}

// The friend's events come after its last frontier and within its new one.
// A frontier said again, or going back, with no keys is let go: a game says
// its last one again as it ends. Keys for moments already settled, or a
// frontier further ahead than a friend's game can be, no game of ours
// sends: taking them would set the two games apart, and dropping them too,
// so the session ends, the friend's fault named.
void LockstepSession::take_inputs(const Inputs& inputs, std::int64_t ms, ScriptPlayer& keys) {
    const auto frontier = static_cast<std::int64_t>(inputs.frontier);
    if (!inputs.events.empty() && static_cast<std::int64_t>(inputs.events.front().ms) <= friend_frontier_) {
        ++counters_.stale_inputs;
        return friend_broke_rules("keys for moments already settled");
    }
    if (frontier <= friend_frontier_) {
        ++counters_.stale_inputs;
        return;
    }
    if (frontier > ms + kMaxFriendLeadMs) {
        ++counters_.inputs_too_far;
        return friend_broke_rules("keys further ahead than a game can be");
    }
    for (const InputEvent& event : inputs.events) {
        if (event.verb != InputVerb::close && !side_plays(event.key, other(side_))) {
            ++counters_.unfit_keys;
        } else if (!friend_rate_.take(event.ms)) {
            ++counters_.flooded;
        } else {
            take_friend_event(event, ms, keys);
        }
    }
    friend_frontier_ = frontier;
}

// A key for a millisecond the game has played already (it is about to
// reach `ms`) was not foreseen: the game plays over from there, and the
// hashes of the seconds after it are taken again on the way.
void LockstepSession::take_friend_event(const InputEvent& event, std::int64_t ms, ScriptPlayer& keys) {
    const ScriptEvent taken{static_cast<std::int64_t>(event.ms), script_verb(event.verb), event.key, {}};
    if (event.verb == InputVerb::close) friend_closed_ = true;
    if (taken.ms >= ms) return keys.add(taken, rank_of(other(side_)));
    keys.add_late(taken, rank_of(other(side_)));
    correction_ = std::min(correction_.value_or(taken.ms), taken.ms);
    unsure_checks_.erase(unsure_checks_.upper_bound(taken.ms), unsure_checks_.end());
    last_checked_ms_ = std::min(last_checked_ms_, taken.ms);
}

// Each side hashes its game on reaching every whole second and sends it;
// whichever side has both hashes of a second compares them.
//
// A second played ahead of the friend's keys is hashed all the same, but
// its hash is sent and compared only once the keys it played on are sure.
void LockstepSession::check_second(std::int64_t ms) {
    if (!digest_ || ms % kCheckEveryMs != 0 || ms <= last_checked_ms_) return;
    last_checked_ms_ = ms;
    unsure_checks_[ms] = digest_();
    settle_sure_checks();
}

// Reaching `ms`, the game played every millisecond before it.
void LockstepSession::settle_sure_checks() {
    while (!unsure_checks_.empty() && unsure_checks_.begin()->first - 1 <= friend_frontier_) {
        const auto [ms, ours] = *unsure_checks_.begin();
        unsure_checks_.erase(unsure_checks_.begin());
        settle_check(ms, ours);
    }
}

void LockstepSession::settle_check(std::int64_t ms, std::uint64_t ours) {
    link_.send(Check{static_cast<std::uint32_t>(ms), ours});
    if (const auto theirs = their_checks_.find(ms); theirs != their_checks_.end()) {
        compare(ms, ours, theirs->second);
        their_checks_.erase(theirs);
        return;
    }
    our_checks_[ms] = ours;
    if (our_checks_.size() > kChecksKept) our_checks_.erase(our_checks_.begin());
}

void LockstepSession::take_check(const Check& check) {
    const auto ms = static_cast<std::int64_t>(check.ms);
    if (const auto ours = our_checks_.find(ms); ours != our_checks_.end()) {
        compare(ms, ours->second, check.hash);
        our_checks_.erase(ours);
        return;
    }
    const bool ours_to_come = ms > last_checked_ms_ || unsure_checks_.contains(ms);
    if (!ours_to_come || their_checks_.size() >= kChecksKept) {
        ++counters_.checks_dropped;
        return;
    }
    their_checks_[ms] = check.hash;
}

void LockstepSession::compare(std::int64_t ms, std::uint64_t ours, std::uint64_t theirs) {
    if (ours == theirs) return;
    link_.close(ByeReason::desync);
    finish("the two games went apart at " + std::to_string(ms / 1000) +
               " s of the game: a fault of the game, not of the network",
           SessionEnd::Why::games_apart);
}

// The friend is told only that this game ended: a game that breaks the
// rules on purpose learns nothing from it.
void LockstepSession::friend_broke_rules(const std::string& what) {
    if (end_) return;
    link_.close(ByeReason::ended);
    finish("your friend's game sent " + what + ", which no game of this build sends: the session ended there",
           SessionEnd::Why::friend_broke_rules);
}

// The last frontier goes out unless the friend has it already (the game's
// end waited for the friend's keys having sent it): said again, it would
// only be dropped as stale.
void LockstepSession::game_ended(std::int64_t ms, ByeReason reason) {
    if (end_) return;
    const std::int64_t frontier = ms + delay_ms_;
    if (sent_frontier_ < frontier || (!unsent_.empty() && unsent_.front().ms <= frontier))
        send_inputs(frontier);
    link_.close(reason);
}

std::string LockstepSession::finish_game(std::int64_t ms, ExitReason why) {
    const bool quit = why == ExitReason::quit, closed = why == ExitReason::close;
    if (!end_) game_ended(ms, quit ? ByeReason::quit : closed ? ByeReason::closed : ByeReason::ended);
    if (end_) return end_->message;
    if (closed) return closed_by_friend() ? "your friend closed the game" : "the game was closed";
    return quit ? "the game was quit" : "this side's session ended";
}

void LockstepSession::finish(std::string message, SessionEnd::Why why) {
    if (!end_) end_ = SessionEnd{std::move(message), why};
}

}  // namespace vuro::net
