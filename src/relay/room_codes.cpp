/*
 * Draws room codes from caller-supplied random bytes and formats them for display. draw packs
 * eight bytes into an integer and keeps its low 50 bits. new_room_code draws again while the value
 * is past the number of codes, then writes the value out as digits of the alphabet, lowest digit
 * first. shown_code only inserts dashes.
 */
#include "relay/room_codes.h"

#include <cerrno>
#include <system_error>

#include <sys/random.h>

namespace vuro::relay {
namespace {

constexpr std::uint64_t count_codes() {
    std::uint64_t codes = 1;
    for (std::size_t i = 0; i < kCodeLength; ++i) codes *= kCodeAlphabet.size();
    return codes;
}

constexpr std::uint64_t kCodes = count_codes();  // 31^10, just under 2^50
constexpr std::uint64_t kDrawMask = (std::uint64_t{1} << 50) - 1;
// Every code index from 0 to kCodes - 1 fits under the mask, so each code can come out of a masked
// draw.
static_assert(kCodes <= kDrawMask);

std::uint64_t draw(const RandomBytes& random) {
    std::uint8_t bytes[8];
    random(bytes);
    std::uint64_t value = 0;
    // The first byte ends up highest, and the mask below then discards its top 14 bits.
    for (const std::uint8_t byte : bytes) value = value << 8 | byte;
    return value & kDrawMask;
}

}  // namespace

void system_random(std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t got = getrandom(bytes.data(), bytes.size(), 0);
        // A call interrupted by a signal is simply made again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
        // getrandom may fill fewer bytes than asked, so only the rest are asked for next.
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
}

std::string new_room_code(const RandomBytes& random) {
    // Draws past the last code are drawn again, so that every code is as likely.
    std::uint64_t value = draw(random);
    while (value >= kCodes) value = draw(random);
    std::string code(kCodeLength, ' ');
    for (char& c : code) {
        // A value of 0 gives kCodeLength copies of kCodeAlphabet[0].
        c = kCodeAlphabet[value % kCodeAlphabet.size()];
        value /= kCodeAlphabet.size();
    }
    return code;
}

std::string shown_code(std::string_view code) {
    std::string shown;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The dashes go before indexes 4 and 8, so "ABCDEFGHIJ" becomes "ABCD-EFGH-IJ"; a code of
        // eight characters or fewer gets fewer dashes.
        if (i == 4 || i == 8) shown += '-';
        shown += code[i];
    }
    return shown;
}

}  // namespace vuro::relay
