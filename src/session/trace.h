// The replay's trace: one JSON object per line for each thing the game
// reports, timed in milliseconds since program start. Online, a game that
// plays ahead of its friend's keys holds its lines until they are sure.
#pragma once

#include <cstdio>

#include "game/game.h"
#include "session/held_lines.h"
#include "session/host.h"
#include "session/virtual_clock.h"

namespace vuro {

class Trace : public GameObserver {
public:
    // Writes to `out` (nothing when it is null), timing by `clock`.
    Trace(std::FILE* out, const VirtualClock& clock);

    void title_started(const Game& game) override;
    void round_started(const Game& game) override;
    void frame_ended(const Game& game, std::int32_t base_tick) override;
    void round_ended(const Game& game) override;
    void sound_started(int number) override;
    void beeped() override;
    void program_ended(ExitReason why);

    HeldLines& lines() { return lines_; }

private:
    long long now() const { return clock_.elapsed_ms(); }
    [[gnu::format(printf, 2, 3)]] void write(const char* format, ...);

    std::FILE* out_;
    const VirtualClock& clock_;
    HeldLines lines_;
};

}  // namespace vuro
