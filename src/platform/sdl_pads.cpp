/*
 * Turns game controller events into the game's key codes, so a controller plays with one player's
 * keyboard keys. GamePads::take follows plug and unplug events and each controller's buttons and
 * left stick, keeps each place's state, works out the codes it holds through pad_key_codes, and
 * returns only the codes newly held since that controller's last event. hold tells whether any
 * place holds a code. A controller is opened when plugged and closed when unplugged or when
 * GamePads goes; an unplugged controller's place goes to a controller left waiting.
 */
#include "platform/sdl_pads.h"

#include <algorithm>
#include <cstdlib>

#include "devices/key_codes.h"

namespace vuro {

namespace {

struct PlayerKeys {
    KeyCode up, left, right, make, throw_ball;
};

// Indexed by place: the controller in place 0 plays the first row's keys, the one in place 1 the
// second's.
constexpr PlayerKeys kPlayerKeys[2] = {
    {KeyCode::d, KeyCode::x, KeyCode::c, KeyCode::z, KeyCode::a},
    {KeyCode::semicolon, KeyCode::period, KeyCode::slash, KeyCode::backslash, KeyCode::right_bracket},
};

enum class Lean { none, up, down, left, right };

// The stick leans one way at a time, along its stronger axis: the game reads
// two directions at once as none, so a sloppy push to the side still walks.
Lean stick_lean(int x, int y) {
    if (std::max(std::abs(x), std::abs(y)) < kStickDeadZone) return Lean::none;
    // Ties go to the side, so (-20000, 5000) and (-8000, 8000) both lean left.
    if (std::abs(x) >= std::abs(y)) return x < 0 ? Lean::left : Lean::right;
    // On SDL's axes y grows downward, so a negative y leans up.
    return y < 0 ? Lean::up : Lean::down;
}

// A button or the stick moved.
void follow(const SDL_Event& event, PadState& state) {
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            state.stick_x = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            state.stick_y = event.caxis.value;
    } else if (event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        // Other axes, such as the right stick and the triggers, are not followed, and buttons past
        // SDL_CONTROLLER_BUTTON_MAX are ignored.
        state.buttons[event.cbutton.button] = event.cbutton.state == SDL_PRESSED;
    }
}

// What the controller holds as it is plugged in.
PadState state_of(SDL_GameController* controller) {
    PadState state;
    // Read once at plug, so a button already down counts as held rather than as a fresh press.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        state.buttons[button] =
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button));
    }
    state.stick_x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.stick_y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    return state;
}

}  // namespace

KeyCodes pad_key_codes(int player, const PadState& pad) {
    const Lean lean = stick_lean(pad.stick_x, pad.stick_y);
    const auto pressed = [&](SDL_GameControllerButton button, Lean stick) {
        // A direction counts when its d-pad button is down or the stick leans that way.
        return pad.buttons[button] || lean == stick;
    };
    const bool up = pressed(SDL_CONTROLLER_BUTTON_DPAD_UP, Lean::up);
    const bool down = pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN, Lean::down);
    const bool left = pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT, Lean::left);
    const bool right = pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Lean::right);
    const PlayerKeys& keys = kPlayerKeys[player];
    KeyCodes codes;
    const auto hold = [&](KeyCode key, bool down) {
        codes.set(static_cast<std::size_t>(code_of(key)), down);
    };
    hold(keys.up, up);
    // Each direction holds the player's own key and the arrow key alike; down has only the arrow
    // key, as PlayerKeys names none.
    hold(KeyCode::up, up);
    hold(keys.left, left);
    hold(KeyCode::left, left);
    hold(keys.right, right);
    hold(KeyCode::right, right);
    hold(KeyCode::down, down);
    hold(keys.make, pad.buttons[SDL_CONTROLLER_BUTTON_A]);
    hold(keys.throw_ball, pad.buttons[SDL_CONTROLLER_BUTTON_B]);
    hold(KeyCode::space, pad.buttons[SDL_CONTROLLER_BUTTON_START]);
    hold(KeyCode::escape, pad.buttons[SDL_CONTROLLER_BUTTON_BACK]);
    return codes;
}

GamePads::~GamePads() {
    for (const Pad& pad : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

KeyCodes GamePads::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            plug(event.cdevice.which);
            // Plugging or unplugging presses nothing.
            return {};
        case SDL_CONTROLLERDEVICEREMOVED:
            unplug(event.cdevice.which);
            return {};
        default:
            break;
    }
    const int player =
        player_of(event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which);
    // Events from a controller that holds no place are dropped.
    if (player < 0) return {};
    Pad& pad = pads_[player];
    follow(event, pad.state);
    const KeyCodes held = pad_key_codes(player, pad.state);
    // Held {up} and then {up, make} gives pressed {make}; a code let go is never returned.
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
    const auto free = std::ranges::find(pads_, nullptr, &Pad::controller);
    // A negative id means SDL could not name the device.
    if (id < 0 || player_of(id) >= 0 || free == pads_.end()) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(device_index)) {
        // The codes held at plug become the place's held set, so whatever is down then does not
        // read as a press later.
        const PadState state = state_of(controller);
        *free = Pad{controller, id, state, pad_key_codes(static_cast<int>(free - pads_.begin()), state)};
    }
}

// Lets go of whatever the controller held; a controller left waiting takes
// the free place.
void GamePads::unplug(SDL_JoystickID id) {
    const int player = player_of(id);
    if (player < 0) return;
    SDL_GameControllerClose(pads_[player].controller);
    pads_[player] = Pad{};
    // Every attached game controller is offered a place; those already playing are skipped, so the
    // first one waiting takes the freed place.
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        if (SDL_IsGameController(device)) plug(device);
}

int GamePads::player_of(SDL_JoystickID id) const {
    // Only places with an open controller match.
    const auto pad = std::ranges::find_if(pads_, [&](const Pad& p) { return p.controller && p.id == id; });
    return pad == pads_.end() ? -1 : static_cast<int>(pad - pads_.begin());
}

}  // namespace vuro
