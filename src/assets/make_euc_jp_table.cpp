// vuro_make_euc_jp_table: writes, as a C++ table, the two-byte EUC-JP code
// that this system's iconv gives each character that has one (the JIS X
// 0208 characters and the half-width katakana): the Windows edition's
// euc_jp_of, for a system with no iconv.
//
//   vuro_make_euc_jp_table OUTPUT.cpp
#include <cstdio>

#include "assets/euc_jp.h"

namespace {

constexpr char32_t kFirst = 0x80, kLast = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vuro_make_euc_jp_table OUTPUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Written by vuro_make_euc_jp_table from this system's iconv: do not edit.\n"
                 "#include <span>\n\n#include \"assets/euc_jp.h\"\n\nnamespace vuro {\n\n"
                 "namespace {\n\nconst EucJpEntry kEntries[] = {\n");
    std::size_t count = 0;
    for (char32_t ch = kFirst; ch <= kLast; ++ch) {
        if (ch >= kFirstSurrogate && ch <= kLastSurrogate) continue;
        const std::string euc = vuro::euc_jp_of(ch);
        if (euc.size() != 2) continue;
        const unsigned code = static_cast<unsigned char>(euc[0]) << 8 | static_cast<unsigned char>(euc[1]);
        std::fprintf(out, "    {0x%X, 0x%04X},\n", static_cast<unsigned>(ch), code);
        ++count;
    }
    std::fprintf(out,
                 "};\n\n}  // namespace\n\nextern const std::span<const EucJpEntry> kEucJpTable;\n"
                 "const std::span<const EucJpEntry> kEucJpTable(kEntries);\n\n}  // namespace vuro\n");
    if (std::fclose(out) != 0 || count == 0) {
        std::fprintf(stderr, "vuro_make_euc_jp_table: %zu characters written to %s\n", count, argv[1]);
        return 1;
    }
    return 0;
}
