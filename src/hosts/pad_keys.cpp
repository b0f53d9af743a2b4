#include "hosts/pad_keys.h"

#include <algorithm>
#include <cstdlib>

#include "game/key_codes.h"

namespace vuro {

namespace {

enum class Lean { none, up, down, left, right };

// The stick leans one way at a time, along its stronger axis: the game reads
// two directions at once as none, so a sloppy push to the side still walks.
Lean stick_lean(int x, int y) {
    if (std::max(std::abs(x), std::abs(y)) < kStickDeadZone) return Lean::none;
    if (std::abs(x) >= std::abs(y)) return x < 0 ? Lean::left : Lean::right;
    return y < 0 ? Lean::up : Lean::down;
}

}  // namespace

KeyCodes pad_key_codes(int player, const PadControls& pad) {
    const Lean lean = stick_lean(pad.stick_x, pad.stick_y);
    const bool up = pad.pad_up || lean == Lean::up;
    const bool down = pad.pad_down || lean == Lean::down;
    const bool left = pad.pad_left || lean == Lean::left;
    const bool right = pad.pad_right || lean == Lean::right;
    KeyCodes codes;
    const auto hold = [&](KeyCode key, bool held) {
        codes.set(static_cast<std::size_t>(code_of(key)), held);
    };
    // The player's own key for an action, from the game's one layout of them.
    const auto hold_own = [&](PlayerAction action, bool held) { hold(player_key(action, player), held); };
    hold_own(PlayerAction::up, up);
    hold(KeyCode::up, up);
    hold_own(PlayerAction::step_left, left);
    hold(KeyCode::left, left);
    hold_own(PlayerAction::step_right, right);
    hold(KeyCode::right, right);
    hold(KeyCode::down, down);
    hold_own(PlayerAction::make, pad.south);
    hold_own(PlayerAction::throw_ball, pad.east);
    hold(KeyCode::space, pad.start);
    hold(KeyCode::escape, pad.back);
    return codes;
}

}  // namespace vuro
