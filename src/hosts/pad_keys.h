// What a game controller in a player's hands presses, whichever layer reads
// it (SDL on the desktop, the browser's Gamepad API): the player's own keys
// for the directions, make and throw, the cursor keys as well for the
// title's menu, Space for Start and ESC for Back. So the game reads a
// controller through the same keys and the same memory of presses as the
// keyboard, and cannot tell the two apart.
#pragma once

#include <bitset>

namespace vuro {

using KeyCodes = std::bitset<256>;  // by virtual-key code

// The parts of a controller the game listens to.
struct PadControls {
    bool pad_up = false;  // the D-pad
    bool pad_down = false;
    bool pad_left = false;
    bool pad_right = false;
    bool south = false;  // make
    bool east = false;   // throw
    bool start = false;
    bool back = false;
    int stick_x = 0;  // the left stick: -32768 left .. 32767 right
    int stick_y = 0;  // -32768 up .. 32767 down
};

// How far the stick must lean before it counts, of 32767: well past the
// drift of a worn stick at rest, and a quarter of the way out.
constexpr int kStickDeadZone = 8000;
constexpr int kStickFullLean = 32767;

// The key codes a controller in `player`'s hands (0 Player1, 1 the right
// player) holds down.
KeyCodes pad_key_codes(int player, const PadControls& pad);

}  // namespace vuro
