/*
 * Reads the browser's gamepads and turns each pad's buttons and stick into the key codes its
 * player would press. poll samples every pad, maps it through pad_key_codes, and reports only
 * codes that went down since the previous poll. hold answers whether any pad holds a code right
 * now.
 */
#include "platform/web_pads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <emscripten/html5.h>

#include "devices/key_codes.h"

namespace vuro {

namespace {

// The standard layout's buttons the game reads.
enum Button {
    south = 0,
    east = 1,
    back = 8,
    start = 9,
    pad_up = 12,
    pad_down = 13,
    pad_left = 14,
    pad_right = 15
};

// The stick counts once it leans a quarter of the way out: the desktop's
// 8000 of SDL's 32767.
constexpr double kStickDeadZone = 8000.0 / 32767.0;

struct PlayerKeys {
    KeyCode up, left, right, make, throw_ball;
};
constexpr PlayerKeys kPlayerKeys[2] = {
    {KeyCode::d, KeyCode::x, KeyCode::c, KeyCode::z, KeyCode::a},
    {KeyCode::semicolon, KeyCode::period, KeyCode::slash, KeyCode::backslash, KeyCode::right_bracket},
};

enum class Lean { none, up, down, left, right };

// One way at a time, along the stronger axis: the game reads two directions
// at once as none, so a sloppy push to the side still walks.
Lean stick_lean(double x, double y) {
    // Below the dead zone on both axes nothing leans: (0.2, -0.1) gives none, since 0.2 <
    // 8000/32767 ≈ 0.244.
    if (std::max(std::abs(x), std::abs(y)) < kStickDeadZone) return Lean::none;
    // Ties go to the side: (0.5, -0.5) leans right.
    if (std::abs(x) >= std::abs(y)) return x < 0 ? Lean::left : Lean::right;
    return y < 0 ? Lean::up : Lean::down;
}

PadReading reading_of(const EmscriptenGamepadEvent& state) {
    PadReading pad;
    // Only the first 17 buttons are read; a pad with fewer leaves the rest false.
    const int buttons = std::min(state.numButtons, static_cast<int>(pad.buttons.size()));
    for (int button = 0; button < buttons; ++button)
        pad.buttons[static_cast<std::size_t>(button)] = state.digitalButton[button] != 0;
    // A pad with fewer than two axes keeps the stick centred.
    if (state.numAxes >= 2) {
        pad.stick_x = state.axis[0];
        pad.stick_y = state.axis[1];
    }
    return pad;
}

}  // namespace

PadKeyCodes pad_key_codes(int player, const PadReading& pad) {
    const Lean lean = stick_lean(pad.stick_x, pad.stick_y);
    // A direction counts from either its d-pad button or the stick leaning that way.
    const auto pressed = [&](Button button, Lean stick) { return pad.buttons[button] || lean == stick; };
    const bool up = pressed(pad_up, Lean::up);
    const bool down = pressed(pad_down, Lean::down);
    const bool left = pressed(pad_left, Lean::left);
    const bool right = pressed(pad_right, Lean::right);
    const PlayerKeys& keys = kPlayerKeys[player];
    PadKeyCodes codes;
    const auto hold = [&](KeyCode key, bool held) {
        if (held) codes.set(static_cast<std::size_t>(code_of(key)));
    };
    // Each direction holds both the player's own key and the matching arrow key.
    hold(keys.up, up);
    hold(KeyCode::up, up);
    hold(keys.left, left);
    hold(KeyCode::left, left);
    hold(keys.right, right);
    hold(KeyCode::right, right);
    // Down has no player key, only the arrow.
    hold(KeyCode::down, down);
    hold(keys.make, pad.buttons[south]);
    hold(keys.throw_ball, pad.buttons[east]);
    hold(KeyCode::space, pad.buttons[start]);
    hold(KeyCode::escape, pad.buttons[back]);
    return codes;
}

// A controller just come holds what it holds without pressing it.
PadKeyCodes WebPads::poll() {
    PadKeyCodes pressed;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return pressed;
    const int count = emscripten_get_num_gamepads();
    for (int player = 0; player < static_cast<int>(pads_.size()); ++player) {
        Pad& pad = pads_[static_cast<std::size_t>(player)];
        EmscriptenGamepadEvent state{};
        const bool connected = player < count &&
                               emscripten_get_gamepad_status(player, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
                               state.connected;
        const PadKeyCodes held = connected ? pad_key_codes(player, reading_of(state)) : PadKeyCodes{};
        // Only rising edges count: held now but not held at the previous poll.
        if (pad.connected) pressed |= held & ~pad.held;
        // Stored even when disconnected, so held empties and a later reconnection starts with no
        // presses.
        pad = {connected, held};
    }
    return pressed;
}

bool WebPads::hold(int key_code) const {
    // True if either pad holds it; key_code must be 0..255 to index the bitset.
    return std::any_of(pads_.begin(), pads_.end(),
                       [&](const Pad& pad) { return pad.held[static_cast<std::size_t>(key_code)]; });
}

}  // namespace vuro
