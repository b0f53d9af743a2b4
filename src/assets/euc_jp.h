// A character in EUC-JP, the code the 12-dot font's files are ordered by:
// converted by the C library's iconv on Linux; on Windows, which has no
// iconv, looked up in a table that iconv itself made at build time
// (vuro_make_euc_jp_table), so that both find the very same glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vuro {

// The EUC-JP bytes of `ch`; empty when EUC-JP has none.
std::string euc_jp_of(char32_t ch);

// A character with a two-byte EUC-JP code, as the table lists them.
struct EucJpEntry {
    char32_t ch;
    std::uint16_t code;  // first byte high
};

}  // namespace vuro
