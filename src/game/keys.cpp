// Reading the keys through the key tables, in the manner of a joystick.
#include <string_view>

#include "game/game.h"

namespace vuro {

// One group per direction 1..8: the states of the up, right, down and left keys.
constexpr std::string_view kDirectionPatterns = "1000 1100 0100 0110 0010 0011 0001 1001";

std::uint8_t Game::msxstick(std::uint8_t dn) {
    char pattern[4];
    for (int i = 0; i < 4; ++i) pattern[i] = keys.read(stick_keys[i][dn]) ? '1' : '0';
    // Every group starts five characters after the one before; any other
    // combination (opposite keys, three or four keys) is found nowhere: 0.
    const std::size_t found = kDirectionPatterns.find(std::string_view(pattern, 4));
    return found == std::string_view::npos ? 0 : static_cast<std::uint8_t>(found / 5 + 1);
}

std::int16_t Game::msxstrig(std::uint8_t Tn) {
    return keys.read(strig_keys[Tn]) ? -1 : 0;
}

// Reads every key of the game once, so that presses made before now are forgotten.
void Game::keybuffer_clear() {
    for (std::uint8_t n = 0; n <= 4; ++n) {
        if (n < 3) msxstick(n);
        msxstrig(n);
    }
}

}  // namespace vuro
