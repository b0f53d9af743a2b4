// Every key the game knows, by the Windows virtual-key code it was written
// for, with the name replay scripts give it. The game reads keys by these
// codes; the hosts turn physical keys (or a script's names) into them.
#pragma once

#include <array>
#include <string_view>

namespace vuro {

enum class KeyCode : int {
    none = 0,
    escape = 27,
    space = 32,
    home = 36,  // the remote control's key for a recording watched; the game never reads it
    left = 37,
    up = 38,
    right = 39,
    down = 40,
    a = 65,
    c = 67,
    d = 68,
    x = 88,
    z = 90,
    semicolon = 187,  // the Japanese keyboard's ';', right of L
    period = 190,
    slash = 191,
    right_bracket = 221,  // the Japanese keyboard's ']', at the right end of the home row
    backslash = 226,      // the Japanese keyboard's 'ろ', at the right end of the bottom row
};

constexpr int code_of(KeyCode key) {
    return static_cast<int>(key);
}

struct NamedKey {
    KeyCode key;
    std::string_view script_name;
};

// The keys the game reads. A script may also name any letter A..Z by itself.
constexpr std::array<NamedKey, 16> kGameKeys = {{
    {KeyCode::space, "SPACE"},
    {KeyCode::escape, "ESC"},
    {KeyCode::left, "LEFT"},
    {KeyCode::up, "UP"},
    {KeyCode::right, "RIGHT"},
    {KeyCode::down, "DOWN"},
    {KeyCode::a, "A"},
    {KeyCode::c, "C"},
    {KeyCode::d, "D"},
    {KeyCode::x, "X"},
    {KeyCode::z, "Z"},
    {KeyCode::semicolon, "SEMICOLON"},
    {KeyCode::period, "PERIOD"},
    {KeyCode::slash, "SLASH"},
    {KeyCode::right_bracket, "RBRACKET"},
    {KeyCode::backslash, "BACKSLASH"},
}};

}  // namespace vuro
