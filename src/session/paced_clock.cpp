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

PacedClock::Clock::time_point PacedClock::sleep_through(std::int64_t ms) {
    slept_until_ = ms;
    return due_time(ms);
}

// A host's sleep comes in whole milliseconds and may overshoot by one or
// more (SDL polls in naps of a millisecond while a joystick is plugged in).
// So it is asked to wake a little early, and the rest is slept on the
// precise clock; either way the thread sleeps, and an event ends the wait
// at once.
void PacedClock::sleep_until(Clock::time_point deadline, const Sleeper& sleeper) {
    constexpr auto kEarly = std::chrono::milliseconds(2);
    const auto sdl_wait = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now() - kEarly);
    // Clamped to what SDL's wait takes, so the cast keeps the value.
    const auto sdl_wait_ms = std::clamp<std::int64_t>(sdl_wait.count(), 0, std::numeric_limits<int>::max());
    if (sleeper(static_cast<int>(sdl_wait_ms))) return;
    std::this_thread::sleep_until(deadline);
}

}  // namespace vuro
