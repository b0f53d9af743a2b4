#include <algorithm>
#include <span>

#include "assets/euc_jp.h"

namespace vuro {

// The table vuro_make_euc_jp_table wrote, in the order of its characters.
extern const std::span<const EucJpEntry> kEucJpTable;

std::string euc_jp_of(char32_t ch) {
    const auto at = std::ranges::lower_bound(kEucJpTable, ch, {}, &EucJpEntry::ch);
    if (at == kEucJpTable.end() || at->ch != ch) return {};
    return {static_cast<char>(at->code >> 8), static_cast<char>(at->code & 0xFF)};
}

}  // namespace vuro
