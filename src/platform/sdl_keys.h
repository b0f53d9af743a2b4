// Which physical keys stand for the game's virtual-key codes.
//
// The game was written for a Japanese keyboard and names keys by their Windows
// virtual-key codes. Here each code is bound to key positions (scancodes), never
// to the letters printed on them, so the players' hands sit where the game's
// own players put them whatever the keyboard layout.
#pragma once

#include <span>

#include <SDL_events.h>

#include "devices/key_codes.h"

namespace vuro {

struct KeyBinding {
    constexpr KeyBinding(KeyCode key, SDL_Scancode position) : key_code(code_of(key)), scancode(position) {}
    int key_code;  // as the game reads it
    SDL_Scancode scancode;
};

// Every binding; a code may have more than one key (JIS and US positions).
std::span<const KeyBinding> key_bindings();

// The virtual-key code of a physical key, or 0 when the game has no use for it.
int key_code_for(SDL_Scancode scancode);

// True for the window's own key, which the game never hears of: F11 or
// Alt+Enter going down switches between the window and full screen.
bool toggles_full_screen(const SDL_KeyboardEvent& key);

}  // namespace vuro
