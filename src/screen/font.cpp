#include "screen/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>

#include "game/startup_failure.h"

namespace vuro {

int cell_height(int points) { return points * 96 / 72; }
int half_cell_width(int points) { return cell_height(points) / 2; }

bool is_half_width(char32_t ch) {
    return ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F);  // ASCII and half-width katakana
}

char32_t next_char(std::string_view text, std::size_t& pos) {
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t ch = extra ? lead & (0x3F >> extra) : lead;
    for (int i = 0; i < extra && pos < text.size(); ++i)
        ch = ch << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    return ch;
}

int text_width(std::string_view text, int points) {
    int width = 0;
    for (std::size_t pos = 0; pos < text.size();)
        width += half_cell_width(points) * (is_half_width(next_char(text, pos)) ? 1 : 2);
    return width;
}

struct FontCache::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

const char* const kMissingFont =
    "Vurorudeva Rov!!: no Japanese font found. Install the package fonts-ipafont-gothic "
    "(sudo apt-get install fonts-ipafont-gothic).";

// The characters a face must have to print the game's texts.
bool covers_japanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    for (FcChar32 ch : {0x3061u, 0x96EAu, 0x6226u, 0x2605u, 0xFF5Eu})  // ち 雪 戦 ★ ～
        if (!FcCharSetHasChar(chars, ch)) return false;
    return true;
}

// IPAGothic if it is there, else any Japanese fixed-pitch face.
std::string match_font_file() {
    std::string file;
    for (const char* query : {"IPAGothic", ":lang=ja:spacing=mono", ":lang=ja"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcChar8* path = nullptr;
        if (font && covers_japanese(font) &&
            FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        if (font) FcPatternDestroy(font);
        FcPatternDestroy(pattern);
        if (!file.empty()) break;
    }
    return file;
}

// Fontconfig is needed only to find the file: it is let go right after.
std::string find_font_file() {
    if (!FcInit()) throw StartupFailure{kMissingFont};
    std::string file = match_font_file();
    FcFini();
    if (file.empty()) throw StartupFailure{kMissingFont};
    return file;
}

}  // namespace

FontCache::FontCache() : file_(find_font_file()), face_(std::make_unique<Face>()) {
    if (FT_Init_FreeType(&face_->library) != 0 ||
        FT_New_Face(face_->library, file_.c_str(), 0, &face_->face) != 0)
        throw StartupFailure{std::string(kMissingFont) + " (cannot read " + file_ + ")"};
}

FontCache::~FontCache() = default;

const Glyph& FontCache::glyph(char32_t ch, int points, bool bold) const {
    const std::uint64_t key = std::uint64_t{ch} | std::uint64_t(points) << 32 | std::uint64_t(bold) << 40;
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;

    // The em square fills the cell's height; the baseline sits where the
    // face's ascent over its whole height puts it.
    FT_Face face = face_->face;
    const int height = cell_height(points);
    FT_Set_Pixel_Sizes(face, 0, height);
    const int baseline = static_cast<int>(std::lround(
        double(height) * face->ascender / double(face->ascender - face->descender)));

    Glyph glyph;
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Bold is the regular face struck twice, one pixel apart.
        const int extra = bold ? 1 : 0;
        glyph.left = face->glyph->bitmap_left;
        glyph.top = baseline - face->glyph->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width) + extra;
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                const unsigned char bits = bitmap.buffer[y * bitmap.pitch + x / 8];
                if (!(bits & (0x80 >> (x % 8)))) continue;
                for (int strike = 0; strike <= extra; ++strike)
                    glyph.ink[static_cast<std::size_t>(y) * glyph.width + x + strike] = 1;
            }
    }
    return cache_.emplace(key, std::move(glyph)).first->second;
}

}  // namespace vuro
