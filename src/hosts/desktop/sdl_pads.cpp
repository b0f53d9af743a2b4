/*
 * Tracks up to two game controllers, one per player slot, and turns their SDL events into that
 * player's key codes. take() sends plug and unplug events to plug() and unplug(), and button or
 * stick events to the slot found by the joystick's instance id. There follow() updates the
 * PadState, controls_of() maps it, and pad_key_codes() gives the codes now held. Only codes newly
 * held come back as presses; releases are read through hold(), which looks at every slot.
 */
#include "hosts/desktop/sdl_pads.h"

#include <algorithm>

namespace vuro {

namespace {

// A button or the stick moved.
void follow(const SDL_Event& event, PadState& state) {
    // Only the left stick's two axes are kept; motion on any other axis leaves the state as it
    // was.
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            state.stick_x = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            state.stick_y = event.caxis.value;
    } else if (event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        // Button values outside the array's range are ignored.
        state.buttons[event.cbutton.button] = event.cbutton.state == SDL_PRESSED;
    }
}

// What the controller holds as it is plugged in.
PadState state_of(SDL_GameController* controller) {
    PadState state;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        state.buttons[button] =
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button));
    }
    state.stick_x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.stick_y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    return state;
}

// The controller as the key mapping sees it.
PadControls controls_of(const PadState& state) {
    PadControls controls;
    controls.pad_up = state.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP];
    controls.pad_down = state.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN];
    controls.pad_left = state.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT];
    controls.pad_right = state.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT];
    controls.south = state.buttons[SDL_CONTROLLER_BUTTON_A];
    controls.east = state.buttons[SDL_CONTROLLER_BUTTON_B];
    controls.start = state.buttons[SDL_CONTROLLER_BUTTON_START];
    controls.back = state.buttons[SDL_CONTROLLER_BUTTON_BACK];
    controls.stick_x = state.stick_x;
    controls.stick_y = state.stick_y;
    return controls;
}

}  // namespace

GamePads::~GamePads() {
    // Empty slots have a null controller and are skipped.
    for (const Pad& pad : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

KeyCodes GamePads::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            plug(event.cdevice.which);
            return {};
        case SDL_CONTROLLERDEVICEREMOVED:
            unplug(event.cdevice.which);
            return {};
        default:
            break;
    }
    // Axis and button events keep the device's instance id in different members.
    const int player =
        player_of(event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which);
    if (player < 0) return {};
    Pad& pad = pads_[player];
    follow(event, pad.state);
    const KeyCodes held = pad_key_codes(player, controls_of(pad.state));
    // Only codes newly held count: with {up} held before and {up, south} now, this returns
    // {south}. Releases are not returned here; the caller asks hold() instead.
    const KeyCodes pressed = held & ~pad.held;
    pad.held = held;
    return pressed;
}

bool GamePads::hold(int key_code) const {
    return std::ranges::any_of(pads_, [&](const Pad& pad) { return pad.held[key_code]; });
}

// Into the first free player's hands; a controller already playing, or one
// that finds no free place, is left as it is.
void GamePads::plug(int device_index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // The first slot with a null controller, so player 1 fills before player 2.
    const auto free = std::ranges::find(pads_, nullptr, &Pad::controller);
    if (id < 0 || player_of(id) >= 0 || free == pads_.end()) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(device_index)) {
        // held starts as what the pad already holds, so take() reports no press for a button
        // already down while it is plugged in.
        const PadState state = state_of(controller);
        *free = Pad{controller, id, state,
                    pad_key_codes(static_cast<int>(free - pads_.begin()), controls_of(state))};
    }
}

// Lets go of whatever the controller held; a controller left waiting takes
// the free place.
void GamePads::unplug(SDL_JoystickID id) {
    const int player = player_of(id);
    if (player < 0) return;
    SDL_GameControllerClose(pads_[player].controller);
    // The emptied slot holds no codes, so hold() stops reporting them at once.
    pads_[player] = Pad{};
    // Controllers already playing are skipped by plug(); the first waiting one, by device index,
    // takes the freed slot.
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        if (SDL_IsGameController(device)) plug(device);
}

int GamePads::player_of(SDL_JoystickID id) const {
    // Empty slots keep id -1, but the controller check keeps them from matching.
    const auto pad = std::ranges::find_if(pads_, [&](const Pad& p) { return p.controller && p.id == id; });
    return pad == pads_.end() ? -1 : static_cast<int>(pad - pads_.begin());
}

}  // namespace vuro
