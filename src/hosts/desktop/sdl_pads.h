// Game controllers as more hands on the keyboard. A controller holds down
// the key codes of the player it plays, so the game reads it through the
// same keys and the same memory of presses and cannot tell the two apart.
//
// The first controller plugged in plays Player1, the second the right
// player; one plugged in while both play waits for a free place.
#pragma once

#include <array>

#include <SDL.h>

#include "hosts/pad_keys.h"

namespace vuro {

// A controller as SDL reports it.
struct PadState {
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    int stick_x = 0;  // the left stick: -32768 left .. 32767 right
    int stick_y = 0;  // -32768 up .. 32767 down
};

class GamePads {
public:
    GamePads() = default;
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Follows one controller event: a plug, an unplug, a button or the
    // stick. Returns the key codes it pressed.
    KeyCodes take(const SDL_Event& event);

    // True while some controller holds the code down.
    bool hold(int key_code) const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;  // none: the player has no controller
        SDL_JoystickID id = -1;
        PadState state;
        KeyCodes held;
    };

    void plug(int device_index);
    void unplug(SDL_JoystickID id);
    int player_of(SDL_JoystickID id) const;  // -1 for a controller that plays no one

    std::array<Pad, 2> pads_;  // by player
};

}  // namespace vuro
