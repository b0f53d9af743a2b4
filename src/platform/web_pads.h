// Up to two game controllers through the browser's Gamepad API, as on the
// desktop: the first one plugged in plays Player1, the second the right
// player, each pressing that player's keys (and the menu's, Space and ESC).
// The browser numbers the controllers in the order they came and gives a
// freed number to the next one, so a controller's number is its player.
#pragma once

#include <array>
#include <bitset>

namespace vuro {

using PadKeyCodes = std::bitset<256>;

// What a controller in the browser's standard layout holds, by key code.
struct PadReading {
    std::array<bool, 17> buttons{};  // the standard layout's buttons
    double stick_x = 0;              // -1 left .. 1 right
    double stick_y = 0;              // -1 up .. 1 down
};
PadKeyCodes pad_key_codes(int player, const PadReading& pad);

class WebPads {
public:
    // Reads the controllers; the key codes that went down since the last reading.
    PadKeyCodes poll();
    // Whether a controller holds the key code now.
    bool hold(int key_code) const;

private:
    struct Pad {
        bool connected = false;
        PadKeyCodes held;
    };
    std::array<Pad, 2> pads_{};
};

}  // namespace vuro
