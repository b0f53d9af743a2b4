// Which physical keys stand for the game's virtual-key codes.
//
// The game was written for a Japanese keyboard and names keys by their Windows
// virtual-key codes. Here each code is bound to key positions (scancodes), never
// to the letters printed on them, so the players' hands sit where the game's
// own players put them whatever the keyboard layout. The player may move each
// action to other keys (settings.h); the game still reads the same codes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <SDL_events.h>

#include "game/key_codes.h"

namespace vuro {

// One thing a player does with a key: the code the game reads for it, the
// name the settings give it, and the keys it has unless the player says otherwise.
struct KeyAction {
    std::string_view name;
    KeyCode key;
    std::span<const SDL_Scancode> default_keys;
};

constexpr std::size_t kKeyActionCount = 16;

// Every action, one per code the game reads, in the settings' order:
// Player1's five, the right player's five, then the title's menu and Space and ESC.
std::span<const KeyAction, kKeyActionCount> key_actions();
// The place of the action with that name in key_actions(), or nothing.
std::optional<std::size_t> key_action_named(std::string_view name);

// The keys of each action, in key_actions()'s order; no key serves two.
using KeyBindings = std::array<std::vector<SDL_Scancode>, kKeyActionCount>;

// The keys the game has always had: the JIS and the US/ISO positions.
KeyBindings default_key_bindings();

struct KeyBinding {
    int key_code;  // as the game reads it
    SDL_Scancode scancode;
};

// The bindings in effect, looked up both ways as the keyboard is read.
class KeyTable {
public:
    explicit KeyTable(const KeyBindings& bindings = default_key_bindings());

    // Every binding; a code may have more than one key.
    std::span<const KeyBinding> bindings() const { return bindings_; }
    // The virtual-key code of a physical key, or 0 when the game has no use for it.
    int key_code_for(SDL_Scancode scancode) const;

private:
    std::vector<KeyBinding> bindings_;
    std::array<int, SDL_NUM_SCANCODES> code_by_scancode_{};
};

// True for the window's own key, which the game never hears of: F11 or
// Alt+Enter going down switches between the window and full screen.
bool toggles_full_screen(const SDL_KeyboardEvent& key);

}  // namespace vuro
