#include "hosts/web/web_pads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <emscripten/html5.h>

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

// The browser gives the stick from -1 to 1; the key mapping counts as SDL does.
int stick_position(double axis) {
    return static_cast<int>(std::lround(std::clamp(axis, -1.0, 1.0) * kStickFullLean));
}

// The controller as the key mapping sees it.
PadControls controls_of(const EmscriptenGamepadEvent& state) {
    const auto held = [&](Button button) {
        return button < state.numButtons && state.digitalButton[button] != 0;
    };
    PadControls controls;
    controls.pad_up = held(pad_up);
    controls.pad_down = held(pad_down);
    controls.pad_left = held(pad_left);
    controls.pad_right = held(pad_right);
    controls.south = held(south);
    controls.east = held(east);
    controls.start = held(start);
    controls.back = held(back);
    if (state.numAxes >= 2) {
        controls.stick_x = stick_position(state.axis[0]);
        controls.stick_y = stick_position(state.axis[1]);
    }
    return controls;
}

}  // namespace

// A controller just come holds what it holds without pressing it.
KeyCodes WebPads::poll() {
    KeyCodes pressed;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return pressed;
    const int count = emscripten_get_num_gamepads();
    for (int player = 0; player < static_cast<int>(pads_.size()); ++player) {
        Pad& pad = pads_[static_cast<std::size_t>(player)];
        EmscriptenGamepadEvent state{};
        const bool connected = player < count &&
                               emscripten_get_gamepad_status(player, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
                               state.connected;
        const KeyCodes held = connected ? pad_key_codes(player, controls_of(state)) : KeyCodes{};
        if (pad.connected) pressed |= held & ~pad.held;
        pad = {connected, held};
    }
    return pressed;
}

bool WebPads::hold(int key_code) const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [&](const Pad& pad) { return pad.held[static_cast<std::size_t>(key_code)]; });
}

}  // namespace vuro
