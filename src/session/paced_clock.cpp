#include "session/paced_clock.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace vuro {

std::chrono::microseconds PacedClock::since_start() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
}

// The game clock starts at the first millisecond asked for. A game that
// fell far behind moves its start on, so that it catches up no
// more than kMaxCatchUp: a stall of the machine then shows as the stall it
// was, not as a game running fast after it.
bool PacedClock::due(std::int64_t ms) {
    const Clock::time_point now = Clock::now();
    if (!game_started_) {
        game_start_ = now - std::chrono::milliseconds(ms - 1);  // the game clock starts now
        game_started_ = true;
    }
    if (!catching_up(ms) && now - due_time(ms) > kMaxCatchUp)
        game_start_ = now - std::chrono::milliseconds(ms) - kMaxCatchUp;
    return now >= due_time(ms);
}

// A host's sleep comes in whole milliseconds and may overshoot by one or
// more (SDL polls in naps of a millisecond while a joystick is plugged in).
// So it is asked to wake a little early, and the rest is slept on the
// precise clock; either way the thread sleeps, and an event ends the wait
// at once.
void PacedClock::wait_for(std::int64_t ms) {
    constexpr auto kEarly = std::chrono::milliseconds(2);
    slept_until_ = ms;
    const Clock::time_point deadline = due_time(ms);
    const auto sdl_wait = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now() - kEarly);
    // Clamped to what SDL's wait takes, so the cast keeps the value.
    const auto sdl_wait_ms = std::clamp<std::int64_t>(sdl_wait.count(), 0, std::numeric_limits<int>::max());
    if (sleep_until_event_(static_cast<int>(sdl_wait_ms))) return;
    std::this_thread::sleep_until(deadline);
}

bool PacedGameClock::pump(std::uint32_t block_ms, Session& session, ScriptPlayer& keys,
                          const NewsTaker& take_news) {
    const std::int64_t next = game_.elapsed_ms() + 1;
    for (;;) {
        const bool due = fast_ || real_.due(next);
        const SessionStep step = session.step_to(next, keys, due);
        if (step == SessionStep::end) {
            // As a replay's `end` at that millisecond does.
            game_.advance();
            return false;
        }
        if (due && step == SessionStep::go) break;
        const std::int64_t sleep_ms = std::min<std::int64_t>(block_ms, session.longest_sleep_ms());
        if (!due) real_.wait_for(next + std::max<std::int64_t>(sleep_ms, 1) - 1);
        // An event before the millisecond is due, or while a friend's keys
        // are awaited, belongs to it.
        if ((!real_.due(next) || step == SessionStep::wait) && !take_news(next)) return false;
    }
    game_.advance();
    if (fast_ || !real_.catching_up(next) || !real_.due(next + 1)) return take_news(next);
    return true;
}

bool PacedGameClock::idle(std::uint32_t ms, const NewsTaker& take_news) {
    real_.sleep_until_event(static_cast<int>(ms));
    const bool going_on = take_news(game_.elapsed_ms());
    real_.restart();
    return going_on;
}

void PacedGameClock::seek(std::int64_t ms) {
    game_.set_elapsed_ms(ms);
    real_.restart();
}

// Fast, the game clock runs ahead of real time; after it, real time takes
// up from where the game clock is.
void PacedGameClock::set_fast(bool fast) {
    fast_ = fast;
    real_.restart();
}

}  // namespace vuro
