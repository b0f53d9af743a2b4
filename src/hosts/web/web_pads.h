// Up to two game controllers through the browser's Gamepad API, as on the
// desktop: the first one plugged in plays Player1, the second the right
// player, each pressing that player's keys (and the menu's, Space and ESC).
// The browser numbers the controllers in the order they came and gives a
// freed number to the next one, so a controller's number is its player.
#pragma once

#include <array>

#include "hosts/pad_keys.h"

namespace vuro {

class WebPads {
public:
    // Reads the controllers; the key codes that went down since the last reading.
    KeyCodes poll();
    // Whether a controller holds the key code now.
    bool hold(int key_code) const;

private:
    struct Pad {
        bool connected = false;
        KeyCodes held;
    };
    std::array<Pad, 2> pads_{};
};

}  // namespace vuro
