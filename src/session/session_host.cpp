#include "session/session_host.h"

#include <algorithm>

namespace vuro {

SessionHost::SessionHost(std::vector<ScriptEvent> script, std::uint32_t start_tick, bool paced)
    : keys_(std::move(script)), game_clock_(start_tick) {
    if (paced) real_.emplace();
}

// What was drawn since the last refresh shows first; then the game clock
// moves on a millisecond once real time has come to it and the session lets
// it, the news taken at the game millisecond that has caught up with the
// moment. While the clock catches up after a sleep, the news waits for the
// present, so that the game hurries through the time it slept.
Pump SessionHost::try_pump(std::uint32_t block_ms) {
    present_if_changed();
    wake_at_.reset();
    const std::int64_t next = game_clock_.elapsed_ms() + 1;
    const bool due = fast_ || !real_ || real_->due(next);
    const SessionStep step = session().step_to(next, keys_);
    if (step == SessionStep::end) {
        // As a replay's `end` at that millisecond does.
        game_clock_.advance();
        return Pump::over;
    }
    if (!due || step == SessionStep::wait) return not_yet(due, block_ms, next);
    game_clock_.advance();
    if (real_ && !fast_ && real_->catching_up(next) && real_->due(next + 1)) return Pump::played;
    return take_news(next) ? Pump::played : Pump::over;
}

// An event before the millisecond is due, or while a friend's keys are
// awaited, belongs to it. Nothing changes for the game until then, or for
// `block_ms` while it waits: the host's turn sleeps through it (online
// looking for the friend's keys now and then), and the clock catches up.
Pump SessionHost::not_yet(bool due, std::uint32_t block_ms, std::int64_t next) {
    if (real_ && !take_news(next)) return Pump::over;
    if (!due) {
        const std::int64_t sleep_ms = std::min<std::int64_t>(block_ms, session().longest_sleep_ms());
        wake_at_ = real_->sleep_through(next + std::max<std::int64_t>(sleep_ms, 1) - 1);
    }
    return Pump::not_yet;
}

// Real time: sleeps on the host's events until the next millisecond is
// due. A friend's keys: waits on the network a moment.
void SessionHost::wait_turn() {
    if (wake_at_) {
        PacedClock::sleep_until(*wake_at_, [this](int ms) { return sleep_until_event(ms); });
        wake_at_.reset();
        return;
    }
    session().wait_for_news(game_clock_.elapsed_ms() + 1, keys_);
}

bool SessionHost::hand_to_session(ScriptEvent event, std::int64_t ms) {
    event.ms = ms;
    session().local_event(std::move(event), keys_);
    return !session().stopped();
}

void SessionHost::seek(Position position) {
    game_clock_.set_elapsed_ms(position.ms);
    keys_.seek(position.next_event);
    if (real_) real_->restart();
}

void SessionHost::set_fast(bool fast) {
    fast_ = fast;
    if (real_) real_->restart();
}

bool SessionHost::idle(std::uint32_t ms) {
    present_if_changed();
    const bool going_on = take_news(game_clock_.elapsed_ms());
    if (real_) {
        real_->restart();
        wake_at_ = PacedClock::Clock::now() + std::chrono::milliseconds(ms);
    }
    return going_on;
}

}  // namespace vuro
