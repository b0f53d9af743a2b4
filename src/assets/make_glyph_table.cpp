// vuro_make_glyph_table: draws the glyphs of every character the game's
// sources hold, and of printable ASCII, at each size and boldness the game
// prints with, using the desktop's own font; writes them as a C++ table for
// GlyphTableFont, the browser edition's font.
//
//   vuro_make_glyph_table OUTPUT.cpp SOURCE...
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/freetype_font.h"
#include "assets/glyph_table_font.h"

namespace {

constexpr int kSizes[] = {9, 18, 21};
constexpr char32_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;

// Printable ASCII, for the texts the game puts together from numbers and
// names, and every other character the sources spell.
std::set<char32_t> characters_of(const std::vector<std::string>& sources) {
    std::set<char32_t> characters;
    for (char32_t ch = kFirstPrintable; ch <= kLastPrintable; ++ch) characters.insert(ch);
    for (const std::string& path : sources) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string utf8 = text.str();
        for (std::size_t pos = 0; pos < utf8.size();)
            if (const char32_t ch = vuro::next_char(utf8, pos); ch >= 0x80) characters.insert(ch);
    }
    return characters;
}

// The cell's ink, one bit a pixel, the first pixel in the top bit.
std::vector<std::uint8_t> packed(const vuro::Glyph& glyph) {
    std::vector<std::uint8_t> bits((glyph.ink.size() + 7) / 8);
    for (std::size_t i = 0; i < glyph.ink.size(); ++i)
        if (glyph.ink[i]) bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | 0x80 >> (i % 8));
    return bits;
}

void write_table(std::FILE* out, const vuro::Font& font, const std::set<char32_t>& characters) {
    std::string entries, bits;
    std::size_t count = 0, offset = 0;
    char number[64];
    for (char32_t ch : characters)
        for (int points : kSizes)
            for (int bold = 0; bold < 2; ++bold) {
                std::snprintf(number, sizeof number, "    {0x%X, %d, %d, %zu},\n", unsigned(ch), points, bold,
                              offset);
                entries += number;
                for (std::uint8_t byte : packed(font.glyph(ch, points, bold != 0))) {
                    std::snprintf(number, sizeof number, "%s%u,", offset % 24 ? " " : "\n    ", byte);
                    bits += number;
                    ++offset;
                }
                ++count;
            }
    std::fprintf(out,
                 "// Drawn by vuro_make_glyph_table from the desktop's font: not to be edited.\n"
                 "#include \"assets/glyph_table_font.h\"\n\n"
                 "namespace vuro {\n\n"
                 "const GlyphTableEntry kGlyphTable[] = {\n%s};\n\n"
                 "const std::size_t kGlyphTableSize = %zu;\n\n"
                 "const std::uint8_t kGlyphBits[] = {%s\n};\n\n"
                 "}  // namespace vuro\n",
                 entries.c_str(), count, bits.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vuro_make_glyph_table OUTPUT.cpp SOURCE...\n");
        return 2;
    }
    try {
        const std::set<char32_t> characters = characters_of(std::vector<std::string>(argv + 2, argv + argc));
        const vuro::FreeTypeFont font{vuro::find_font_files()};
        std::FILE* out = std::fopen(argv[1], "w");
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
        write_table(out, font, characters);
        if (std::fclose(out) != 0) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vuro_make_glyph_table: %s\n", failure.what());
        return 1;
    } catch (const vuro::StartupFailure& failure) {
        std::fprintf(stderr, "vuro_make_glyph_table: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
