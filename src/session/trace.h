// The replay's trace: one JSON object per line for each thing the game
// reports, timed in milliseconds since program start.
#pragma once

#include <cstdio>

#include "game/game.h"
#include "game/host.h"
#include "session/virtual_clock.h"

namespace vuro {

class Trace : public GameObserver {
public:
    // Writes to `out` (nothing when it is null), timing by `clock`.
    Trace(std::FILE* out, const VirtualClock& clock) : out_(out), clock_(clock) {}

    void title_started(const Game& game) override;
    void round_started(const Game& game) override;
    void frame_ended(const Game& game, std::int32_t base_tick) override;
    void round_ended(const Game& game) override;
    void sound_started(int number) override;
    void beeped() override;
    void program_ended(ExitReason why);

private:
    long long now() const { return clock_.elapsed_ms(); }

    std::FILE* out_;
    const VirtualClock& clock_;
};

}  // namespace vuro
