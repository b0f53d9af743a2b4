/*
 * Names each physical key position for the settings file through one fixed table of scancode and
 * name pairs, searched from front to back. name_of_key turns a scancode into its table name.
 * key_named reads a name back after normal_key_name has put the typed text in the table's
 * spelling. Every table name is already in that spelling and appears once, so a name written by
 * name_of_key is read back by key_named as the same key.
 */
#include "config/key_names.h"

#include <algorithm>
#include <cctype>

namespace vuro {

namespace {

// F11 has no name: it is the window's own key and serves no action.
constexpr KeyName kKeyNames[] = {
    // Letters and digits
    {SDL_SCANCODE_A, "A"},
    {SDL_SCANCODE_B, "B"},
    {SDL_SCANCODE_C, "C"},
    {SDL_SCANCODE_D, "D"},
    {SDL_SCANCODE_E, "E"},
    {SDL_SCANCODE_F, "F"},
    {SDL_SCANCODE_G, "G"},
    {SDL_SCANCODE_H, "H"},
    {SDL_SCANCODE_I, "I"},
    {SDL_SCANCODE_J, "J"},
    {SDL_SCANCODE_K, "K"},
    {SDL_SCANCODE_L, "L"},
    {SDL_SCANCODE_M, "M"},
    {SDL_SCANCODE_N, "N"},
    {SDL_SCANCODE_O, "O"},
    {SDL_SCANCODE_P, "P"},
    {SDL_SCANCODE_Q, "Q"},
    {SDL_SCANCODE_R, "R"},
    {SDL_SCANCODE_S, "S"},
    {SDL_SCANCODE_T, "T"},
    {SDL_SCANCODE_U, "U"},
    {SDL_SCANCODE_V, "V"},
    {SDL_SCANCODE_W, "W"},
    {SDL_SCANCODE_X, "X"},
    {SDL_SCANCODE_Y, "Y"},
    {SDL_SCANCODE_Z, "Z"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    // Punctuation, by the US keyboard's marks
    {SDL_SCANCODE_GRAVE, "GRAVE"},
    {SDL_SCANCODE_MINUS, "MINUS"},
    {SDL_SCANCODE_EQUALS, "EQUALS"},
    {SDL_SCANCODE_LEFTBRACKET, "LEFT_BRACKET"},
    {SDL_SCANCODE_RIGHTBRACKET, "RIGHT_BRACKET"},
    {SDL_SCANCODE_BACKSLASH, "BACKSLASH"},
    {SDL_SCANCODE_SEMICOLON, "SEMICOLON"},
    {SDL_SCANCODE_APOSTROPHE, "APOSTROPHE"},
    {SDL_SCANCODE_COMMA, "COMMA"},
    {SDL_SCANCODE_PERIOD, "PERIOD"},
    {SDL_SCANCODE_SLASH, "SLASH"},
    // The keys only ISO and Japanese keyboards have
    {SDL_SCANCODE_NONUSHASH, "NON_US_HASH"},
    {SDL_SCANCODE_NONUSBACKSLASH, "NON_US_BACKSLASH"},
    {SDL_SCANCODE_INTERNATIONAL1, "RO"},
    {SDL_SCANCODE_INTERNATIONAL2, "KATAKANA_HIRAGANA"},
    {SDL_SCANCODE_INTERNATIONAL3, "YEN"},
    {SDL_SCANCODE_INTERNATIONAL4, "HENKAN"},
    {SDL_SCANCODE_INTERNATIONAL5, "MUHENKAN"},
    // Space, editing and the modifiers
    {SDL_SCANCODE_SPACE, "SPACE"},
    {SDL_SCANCODE_ESCAPE, "ESCAPE"},
    {SDL_SCANCODE_RETURN, "ENTER"},
    {SDL_SCANCODE_TAB, "TAB"},
    {SDL_SCANCODE_BACKSPACE, "BACKSPACE"},
    {SDL_SCANCODE_CAPSLOCK, "CAPS_LOCK"},
    {SDL_SCANCODE_LSHIFT, "LEFT_SHIFT"},
    {SDL_SCANCODE_RSHIFT, "RIGHT_SHIFT"},
    {SDL_SCANCODE_LCTRL, "LEFT_CTRL"},
    {SDL_SCANCODE_RCTRL, "RIGHT_CTRL"},
    {SDL_SCANCODE_LALT, "LEFT_ALT"},
    {SDL_SCANCODE_RALT, "RIGHT_ALT"},
    {SDL_SCANCODE_LGUI, "LEFT_SUPER"},
    {SDL_SCANCODE_RGUI, "RIGHT_SUPER"},
    {SDL_SCANCODE_APPLICATION, "MENU"},
    // The arrows and the block above them
    {SDL_SCANCODE_LEFT, "LEFT"},
    {SDL_SCANCODE_RIGHT, "RIGHT"},
    {SDL_SCANCODE_UP, "UP"},
    {SDL_SCANCODE_DOWN, "DOWN"},
    {SDL_SCANCODE_INSERT, "INSERT"},
    {SDL_SCANCODE_DELETE, "DELETE"},
    {SDL_SCANCODE_HOME, "HOME"},
    {SDL_SCANCODE_END, "END"},
    {SDL_SCANCODE_PAGEUP, "PAGE_UP"},
    {SDL_SCANCODE_PAGEDOWN, "PAGE_DOWN"},
    {SDL_SCANCODE_PRINTSCREEN, "PRINT_SCREEN"},
    {SDL_SCANCODE_SCROLLLOCK, "SCROLL_LOCK"},
    {SDL_SCANCODE_PAUSE, "PAUSE"},
    // The function keys but F11
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F12, "F12"},
    // The numeric keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, "NUM_LOCK"},
    {SDL_SCANCODE_KP_0, "KP_0"},
    {SDL_SCANCODE_KP_1, "KP_1"},
    {SDL_SCANCODE_KP_2, "KP_2"},
    {SDL_SCANCODE_KP_3, "KP_3"},
    {SDL_SCANCODE_KP_4, "KP_4"},
    {SDL_SCANCODE_KP_5, "KP_5"},
    {SDL_SCANCODE_KP_6, "KP_6"},
    {SDL_SCANCODE_KP_7, "KP_7"},
    {SDL_SCANCODE_KP_8, "KP_8"},
    {SDL_SCANCODE_KP_9, "KP_9"},
    {SDL_SCANCODE_KP_PERIOD, "KP_PERIOD"},
    {SDL_SCANCODE_KP_PLUS, "KP_PLUS"},
    {SDL_SCANCODE_KP_MINUS, "KP_MINUS"},
    {SDL_SCANCODE_KP_MULTIPLY, "KP_MULTIPLY"},
    {SDL_SCANCODE_KP_DIVIDE, "KP_DIVIDE"},
    {SDL_SCANCODE_KP_ENTER, "KP_ENTER"},
};

}  // namespace

// The table itself, in its own order; the span stays valid for the whole run as it views a
// constexpr array.
std::span<const KeyName> key_names() {
    return kKeyNames;
}

std::string_view name_of_key(SDL_Scancode scancode) {
    // A linear search over the table: SDL_SCANCODE_INTERNATIONAL1 gives "RO", while a scancode
    // with no entry, such as F11, gives an empty view rather than a name.
    const auto* found = std::ranges::find(kKeyNames, scancode, &KeyName::scancode);
    return found == std::end(kKeyNames) ? std::string_view() : found->name;
}

std::string normal_key_name(std::string_view name) {
    // Maps each character on its own: a space or a hyphen becomes an underscore and everything
    // else is upper-cased, so "kp-0" becomes "KP_0" and "Right Shift" becomes "RIGHT_SHIFT". Tabs
    // and other characters pass as they are, and an empty name stays empty.
    std::string normal;
    for (const char c : name) {
        const bool separator = c == ' ' || c == '-';
        // The cast to unsigned char keeps std::toupper defined for bytes above 127.
        normal += separator ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return normal;
}

std::optional<SDL_Scancode> key_named(std::string_view name) {
    // Compares the normal spelling with the table's exact names, so "shift", a name with a stray
    // dot, or an empty name finds no entry and gives no key.
    const std::string normal = normal_key_name(name);
    const auto* found = std::ranges::find(kKeyNames, normal, &KeyName::name);
    if (found == std::end(kKeyNames)) return std::nullopt;
    return found->scancode;
}

}  // namespace vuro
