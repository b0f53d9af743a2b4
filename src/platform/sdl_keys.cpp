#include "platform/sdl_keys.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr KeyBinding bindings[] = {
    {32, SDL_SCANCODE_SPACE},
    {27, SDL_SCANCODE_ESCAPE},
    {37, SDL_SCANCODE_LEFT},
    {38, SDL_SCANCODE_UP},
    {39, SDL_SCANCODE_RIGHT},
    {40, SDL_SCANCODE_DOWN},
    {65, SDL_SCANCODE_A},
    {67, SDL_SCANCODE_C},
    {68, SDL_SCANCODE_D},
    {88, SDL_SCANCODE_X},
    {90, SDL_SCANCODE_Z},
    // The Japanese layout's punctuation keys, by position.
    {187, SDL_SCANCODE_SEMICOLON},  // ';' right of L
    {190, SDL_SCANCODE_PERIOD},
    {191, SDL_SCANCODE_SLASH},
    // The right end of the home row: X11 reports the JIS ']' key either way,
    // and a US board has the apostrophe there.
    {221, SDL_SCANCODE_NONUSHASH},
    {221, SDL_SCANCODE_BACKSLASH},
    {221, SDL_SCANCODE_APOSTROPHE},
    // The right end of the bottom row: JIS 'ro', or Right Shift on US and ISO boards.
    {226, SDL_SCANCODE_INTERNATIONAL1},
    {226, SDL_SCANCODE_RSHIFT},
};

}  // namespace

std::span<const KeyBinding> key_bindings() {
    return bindings;
}

int key_code_for(SDL_Scancode scancode) {
    const auto* binding = std::ranges::find(bindings, scancode, &KeyBinding::scancode);
    return binding == std::end(bindings) ? 0 : binding->key_code;
}

bool toggles_full_screen(const SDL_KeyboardEvent& key) {
    if (key.state != SDL_PRESSED || key.repeat) {
        return false;
    }
    const SDL_Scancode scancode = key.keysym.scancode;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    return scancode == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT));
}

}  // namespace vuro
