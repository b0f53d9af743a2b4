#include "platform/sdl_keys.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr KeyBinding kBindings[] = {
    {KeyCode::space, SDL_SCANCODE_SPACE},
    {KeyCode::escape, SDL_SCANCODE_ESCAPE},
    {KeyCode::left, SDL_SCANCODE_LEFT},
    {KeyCode::up, SDL_SCANCODE_UP},
    {KeyCode::right, SDL_SCANCODE_RIGHT},
    {KeyCode::down, SDL_SCANCODE_DOWN},
    {KeyCode::a, SDL_SCANCODE_A},
    {KeyCode::c, SDL_SCANCODE_C},
    {KeyCode::d, SDL_SCANCODE_D},
    {KeyCode::x, SDL_SCANCODE_X},
    {KeyCode::z, SDL_SCANCODE_Z},
    // The Japanese layout's punctuation keys, by position.
    {KeyCode::semicolon, SDL_SCANCODE_SEMICOLON},
    {KeyCode::period, SDL_SCANCODE_PERIOD},
    {KeyCode::slash, SDL_SCANCODE_SLASH},
    // The right end of the home row: X11 reports the JIS ']' key either way,
    // and a US board has the apostrophe there.
    {KeyCode::right_bracket, SDL_SCANCODE_NONUSHASH},
    {KeyCode::right_bracket, SDL_SCANCODE_BACKSLASH},
    {KeyCode::right_bracket, SDL_SCANCODE_APOSTROPHE},
    // The right end of the bottom row: JIS 'ro', or Right Shift on US and ISO boards.
    {KeyCode::backslash, SDL_SCANCODE_INTERNATIONAL1},
    {KeyCode::backslash, SDL_SCANCODE_RSHIFT},
};

}  // namespace

std::span<const KeyBinding> key_bindings() {
    return kBindings;
}

int key_code_for(SDL_Scancode scancode) {
    const auto* binding = std::ranges::find(kBindings, scancode, &KeyBinding::scancode);
    return binding == std::end(kBindings) ? 0 : binding->key_code;
}

bool toggles_full_screen(const SDL_KeyboardEvent& key) {
    if (key.state != SDL_PRESSED || key.repeat) return false;
    const SDL_Scancode scancode = key.keysym.scancode;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    return scancode == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT));
}

}  // namespace vuro
