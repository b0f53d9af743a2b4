// The tick counter and the game's one way of waiting.
#include "game/game.h"

namespace vuro {

constexpr std::uint32_t kKeyLoopPumpMs = 10;

std::int32_t Game::GetTickCount() {
    return static_cast<std::int32_t>(host.tick_count());
}

// Returns when Wt milliseconds have passed since the tick Bt, letting the
// window handle its events meanwhile. The tick is read before any event is
// handled, so a wait whose time is already up handles none.
void Game::wait(std::int32_t Bt, std::int32_t Wt) {
    for (;;) {
        // The counter wraps around: the difference is taken on 32 bits.
        const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetTickCount()) -
                                                       static_cast<std::uint32_t>(Bt));
        if (elapsed >= Wt) return;
        host.pump_events(static_cast<std::uint32_t>(Wt - elapsed));
        handle_window_events();
    }
}

// The key loops of the title and the pause wait for a key: nothing changes
// until an event comes, so the window may sleep for it, briefly.
void Game::pump_events() {
    host.pump_events(kKeyLoopPumpMs);
    handle_window_events();
}

// Each event is taken before it is handled: a handler may wait and pump in
// its turn, or end the program.
void Game::handle_window_events() {
    while (const std::optional<WindowEvent> event = host.next_event())
        if (event->kind == WindowEvent::Kind::close)
            Form_QueryUnload();
        else
            Form_KeyDown(event->key_code);
}

}  // namespace vuro
