/*
 * Turns what reading a file gives into words for the player's messages: why it failed, and a short
 * escaped piece of its text.
 */
#include "assets/text_file.h"

#include <cstdio>

namespace vuro {

namespace {

constexpr std::size_t kLongestPiece = 40;

}  // namespace

std::string why_not_read(const TextFile& file) {
    return file.state == TextFile::State::missing ? "no such file" : file.error;
}

std::string printable_piece(std::string_view text) {
    std::string piece;
    for (const char c : text.substr(0, kLongestPiece)) {
        if (c >= ' ' && c <= '~') {
            piece += c;
        } else {
            char escaped[5];
            // Five bytes hold \xNN and its terminator; the cast keeps a byte such as 0xE9 from
            // being treated as a negative number.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            piece += escaped;
        }
    }
    if (text.size() > kLongestPiece) piece += "…";
    return piece;
}

std::string quoted_piece(std::string_view text) {
    return "'" + printable_piece(text) + "'";
}

}  // namespace vuro
