// The keys as the game reads them: which are down, and which went down since
// their last reading. The window's events change them as the game takes each
// event; a reading forgets the press.
#pragma once

#include <array>
#include <cstddef>

namespace vuro {

struct KeyState {
    bool down = false;
    bool pressed_since_read = false;
    bool operator==(const KeyState&) const = default;
};

struct KeyMemory {
    std::array<KeyState, 256> keys{};  // by virtual-key code

    // True when the key is down or went down since its last reading, which
    // forgets the press. Unknown codes (0 among them) never read pressed.
    bool read(int key_code) {
        KeyState* state = at(key_code);
        if (!state) return false;
        const bool pressed = state->down || state->pressed_since_read;
        state->pressed_since_read = false;
        return pressed;
    }
    void down(int key_code) {
        if (KeyState* state = at(key_code)) *state = {true, true};
    }
    void up(int key_code) {
        if (KeyState* state = at(key_code)) state->down = false;
    }
    // Down and up at the same moment: the key is up afterwards, held or not,
    // and the next reading still sees the press once.
    void tap(int key_code) {
        if (KeyState* state = at(key_code)) *state = {false, true};
    }
    bool operator==(const KeyMemory&) const = default;

private:
    KeyState* at(int key_code) {
        if (key_code <= 0 || key_code >= static_cast<int>(keys.size())) return nullptr;
        return &keys[static_cast<std::size_t>(key_code)];
    }
};

}  // namespace vuro
