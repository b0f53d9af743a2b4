#include "config/key_bindings.h"

#include <algorithm>

namespace vuro {

namespace {

// Each action's keys by position: the letters of a Japanese board.
constexpr SDL_Scancode kX[] = {SDL_SCANCODE_X};
constexpr SDL_Scancode kC[] = {SDL_SCANCODE_C};
constexpr SDL_Scancode kD[] = {SDL_SCANCODE_D};
constexpr SDL_Scancode kZ[] = {SDL_SCANCODE_Z};
constexpr SDL_Scancode kA[] = {SDL_SCANCODE_A};
// The Japanese layout's punctuation keys, by position.
constexpr SDL_Scancode kPeriod[] = {SDL_SCANCODE_PERIOD};
constexpr SDL_Scancode kSlash[] = {SDL_SCANCODE_SLASH};
constexpr SDL_Scancode kSemicolon[] = {SDL_SCANCODE_SEMICOLON};
// The right end of the bottom row: JIS 'ro', or Right Shift on US and ISO boards.
constexpr SDL_Scancode kBottomRowEnd[] = {SDL_SCANCODE_INTERNATIONAL1, SDL_SCANCODE_RSHIFT};
// The right end of the home row: X11 reports the JIS ']' key either way,
// and a US board has the apostrophe there.
constexpr SDL_Scancode kHomeRowEnd[] = {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_BACKSLASH,
                                        SDL_SCANCODE_APOSTROPHE};
constexpr SDL_Scancode kLeft[] = {SDL_SCANCODE_LEFT};
constexpr SDL_Scancode kRight[] = {SDL_SCANCODE_RIGHT};
constexpr SDL_Scancode kUp[] = {SDL_SCANCODE_UP};
constexpr SDL_Scancode kDown[] = {SDL_SCANCODE_DOWN};
constexpr SDL_Scancode kSpace[] = {SDL_SCANCODE_SPACE};
constexpr SDL_Scancode kEscape[] = {SDL_SCANCODE_ESCAPE};

// The players' codes come from the game's one layout of them.

constexpr KeyAction kActions[kKeyActionCount] = {
    {"p1_step_left", player_key(PlayerAction::step_left, kPlayer1), kX},
    {"p1_step_right", player_key(PlayerAction::step_right, kPlayer1), kC},
    {"p1_up", player_key(PlayerAction::up, kPlayer1), kD},
    {"p1_make", player_key(PlayerAction::make, kPlayer1), kZ},
    {"p1_throw", player_key(PlayerAction::throw_ball, kPlayer1), kA},
    {"p2_step_left", player_key(PlayerAction::step_left, kRightPlayer), kPeriod},
    {"p2_step_right", player_key(PlayerAction::step_right, kRightPlayer), kSlash},
    {"p2_up", player_key(PlayerAction::up, kRightPlayer), kSemicolon},
    {"p2_make", player_key(PlayerAction::make, kRightPlayer), kBottomRowEnd},
    {"p2_throw", player_key(PlayerAction::throw_ball, kRightPlayer), kHomeRowEnd},
    {"menu_left", KeyCode::left, kLeft},
    {"menu_right", KeyCode::right, kRight},
    {"menu_up", KeyCode::up, kUp},
    {"menu_down", KeyCode::down, kDown},
    {"start_pause", KeyCode::space, kSpace},
    {"quit", KeyCode::escape, kEscape},
};

}  // namespace

std::span<const KeyAction, kKeyActionCount> key_actions() {
    return kActions;
}

std::optional<std::size_t> key_action_named(std::string_view name) {
    const auto found = std::ranges::find(kActions, name, &KeyAction::name);
    if (found == std::end(kActions)) return std::nullopt;
    return static_cast<std::size_t>(found - std::begin(kActions));
}

KeyBindings default_key_bindings() {
    KeyBindings bindings;
    for (std::size_t action = 0; action < kKeyActionCount; ++action)
        bindings[action].assign(kActions[action].default_keys.begin(), kActions[action].default_keys.end());
    return bindings;
}

KeyTable::KeyTable(const KeyBindings& bindings) {
    for (std::size_t action = 0; action < kKeyActionCount; ++action) {
        const int key_code = code_of(kActions[action].key);
        for (const SDL_Scancode scancode : bindings[action]) {
            bindings_.push_back({key_code, scancode});
            code_by_scancode_[scancode] = key_code;
        }
    }
}

int KeyTable::key_code_for(SDL_Scancode scancode) const {
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? code_by_scancode_[scancode] : 0;
}

bool toggles_full_screen(const SDL_KeyboardEvent& key) {
    if (key.state != SDL_PRESSED || key.repeat) return false;
    const SDL_Scancode scancode = key.keysym.scancode;
    const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
    return scancode == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT));
}

}  // namespace vuro
