#include "assets/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "assets/euc_jp.h"

namespace vuro {

char32_t bitmap_stand_in(char32_t ch) {
    // EUC-JP maps the JIS wave dash to U+301C; the full-width tilde, which
    // Japanese texts use for the same sign, it does not map at all.
    return ch == U'～' ? U'〜' : ch;
}

namespace {

constexpr int kDotPoints = 9;

// Where the glyph of a character lies in the bitmap font.
struct DotCode {
    DotSet set;
    FT_ULong code;
};

// One character's place in the bitmap font, by its JIS code: two bytes of
// 0x21..0x7E for JIS X 0208, one byte for the half-width katakana of JIS X
// 0201, both read from its EUC-JP code.
std::optional<DotCode> jis_code(char32_t ch) {
    if (ch < 0x80) return DotCode{ascii, ch};
    const std::string euc = euc_jp_of(bitmap_stand_in(ch));
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(euc[i]); };
    if (euc.size() != 2) return std::nullopt;  // unmapped, or JIS X 0212 (three bytes)
    if (byte(0) == 0x8E) return DotCode{katakana, byte(1)};
    return DotCode{full_width, FT_ULong(byte(0) & 0x7F) << 8 | (byte(1) & 0x7F)};
}

// A rendered FreeType bitmap as ink, its top-left corner at (left, top) of
// the cell; bold by striking it twice, one pixel apart, when `strikes` is 2.
Glyph ink_of(const FT_Bitmap& bitmap, int left, int top, int strikes) {
    Glyph glyph;
    glyph.left = left;
    glyph.top = top;
    glyph.width = static_cast<int>(bitmap.width) + strikes - 1;
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            const unsigned char bits = bitmap.buffer[y * bitmap.pitch + x / 8];
            if (!(bits & (0x80 >> (x % 8)))) continue;
            for (int strike = 0; strike < strikes; ++strike)
                glyph.ink[static_cast<std::size_t>(y) * glyph.width + x + strike] = 1;
        }
    return glyph;
}

FT_Face open_face(FT_Library library, const std::string& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) throw missing_font("cannot read " + file);
    return face;
}

}  // namespace

struct FreeTypeFont::Faces {
    FT_Library library = nullptr;
    FT_Face outline = nullptr;
    std::array<std::array<FT_Face, 2>, dot_set_count> dots{};

    ~Faces() {
        for (auto& set : dots)
            for (FT_Face face : set)
                if (face) FT_Done_Face(face);
        if (outline) FT_Done_Face(outline);
        if (library) FT_Done_FreeType(library);
    }

    void open(const FontFiles& files) {
        if (FT_Init_FreeType(&library) != 0) throw missing_font();
        outline = open_face(library, files.outline);
        for (int set = 0; set < dot_set_count; ++set)
            for (int bold = 0; bold < 2; ++bold) {
                FT_Face face = dots[set][bold] = open_face(library, files.dots[set][bold]);
                // The JIS sets have no Unicode map: their one map is by JIS code.
                if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
                if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
            }
    }

    // The 9-point glyph from the bitmap font, or nothing when it has none.
    std::optional<Glyph> dot_glyph(char32_t ch, bool bold) {
        const std::optional<DotCode> at = jis_code(ch);
        if (!at) return std::nullopt;
        FT_Face face = dots[at->set][bold];
        const FT_UInt index = FT_Get_Char_Index(face, at->code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            return std::nullopt;
        const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        return ink_of(face->glyph->bitmap, face->glyph->bitmap_left, ascent - face->glyph->bitmap_top, 1);
    }

    // The em square fills the cell's height; the baseline sits where the
    // face's ascent over its whole height puts it. Bold is the regular face
    // struck twice, one pixel apart.
    Glyph outline_glyph(char32_t ch, int points, bool bold) {
        const int height = cell_height(points);
        FT_Set_Pixel_Sizes(outline, 0, static_cast<FT_UInt>(height));
        const int baseline = static_cast<int>(
            std::lround(double(height) * outline->ascender / double(outline->ascender - outline->descender)));
        if (FT_Load_Char(outline, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            outline->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            return {};
        return ink_of(outline->glyph->bitmap, outline->glyph->bitmap_left,
                      baseline - outline->glyph->bitmap_top, bold ? 2 : 1);
    }
};

FreeTypeFont::FreeTypeFont(const FontFiles& files) : faces_(std::make_unique<Faces>()) {
    faces_->open(files);
}

FreeTypeFont::~FreeTypeFont() = default;

Glyph FreeTypeFont::draw(char32_t ch, int points, bool bold) const {
    std::optional<Glyph> drawn;
    if (points == kDotPoints) drawn = faces_->dot_glyph(ch, bold);
    return drawn ? *std::move(drawn) : faces_->outline_glyph(ch, points, bold);
}

bool FreeTypeFont::from_bitmap_font(char32_t ch, bool bold) const {
    return faces_->dot_glyph(ch, bold).has_value();
}

}  // namespace vuro
