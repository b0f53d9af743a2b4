// Every key the game knows, by the Windows virtual-key code it was written
// for, with the name replay scripts give it. The game reads keys by these
// codes; the hosts turn physical keys (or a script's names) into them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The two players' keys: what each does, and the key that does it for
// Player1 and for the right player. The one layout the game's key tables,
// the online session, the settings and the page read.
enum class PlayerAction : std::uint8_t { step_left, step_right, up, make, throw_ball };
constexpr std::size_t kPlayerActionCount = 5;

struct PlayerActionKeys {
    PlayerAction action;
    KeyCode player1;
    KeyCode right_player;
};

constexpr std::array<PlayerActionKeys, kPlayerActionCount> kPlayerKeys = {{
    {PlayerAction::step_left, KeyCode::x, KeyCode::period},
    {PlayerAction::step_right, KeyCode::c, KeyCode::slash},
    {PlayerAction::up, KeyCode::d, KeyCode::semicolon},
    {PlayerAction::make, KeyCode::z, KeyCode::backslash},
    {PlayerAction::throw_ball, KeyCode::a, KeyCode::right_bracket},
}};

// player_key finds an action's keys by its place in the table.
constexpr bool in_action_order() {
    for (std::size_t i = 0; i < kPlayerKeys.size(); ++i)
        if (static_cast<std::size_t>(kPlayerKeys[i].action) != i) return false;
    return true;
}
static_assert(in_action_order(), "kPlayerKeys lists the actions in PlayerAction's order");

constexpr int kPlayer1 = 0;
constexpr int kRightPlayer = 1;

// The key of `action` for `player`: kPlayer1 or kRightPlayer.
constexpr KeyCode player_key(PlayerAction action, int player) {
    const PlayerActionKeys& keys = kPlayerKeys[static_cast<std::size_t>(action)];
    return player == kPlayer1 ? keys.player1 : keys.right_player;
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
