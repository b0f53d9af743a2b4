// Room codes: what the friend who opened a room reads out to the one who
// joins it. Ten characters of an alphabet with nothing that looks like
// something else (no 0 or O, no 1, I or L), about 49 bits, shown in groups:
// 7K3M-Q9XF-R2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/online_options.h"

namespace vuro::relay {

// Fills its bytes with random ones.
using RandomBytes = std::function<void(std::span<std::uint8_t>)>;

// The system's cryptographically sound source (getrandom): codes must not
// be guessed from the ones seen before.
void system_random(std::span<std::uint8_t> bytes);

// A code drawn evenly from all kCodeLength-character codes, as the relay
// keeps it: no dashes.
std::string new_room_code(const RandomBytes& random);

// A kept code as shown to players, in groups of four, four and two.
std::string shown_code(std::string_view code);

}  // namespace vuro::relay
