#include "screen/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "game/startup_failure.h"

namespace vuro {

int cell_height(int points) { return points * 96 / 72; }
int half_cell_width(int points) { return cell_height(points) / 2; }

bool is_half_width(char32_t ch) {
    return ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F);  // ASCII and half-width katakana
}

int cell_width(char32_t ch, int points) { return half_cell_width(points) * (is_half_width(ch) ? 1 : 2); }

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
    for (std::size_t pos = 0; pos < text.size();) width += cell_width(next_char(text, pos), points);
    return width;
}

char32_t bitmap_stand_in(char32_t ch) {
    // EUC-JP maps the JIS wave dash to U+301C; the full-width tilde, which
    // Japanese texts use for the same sign, it does not map at all.
    return ch == U'～' ? U'〜' : ch;
}

namespace {

const char* const kMissingFont =
    "Vurorudeva Rov!!: no Japanese font found. Install the packages fonts-ipafont-gothic and "
    "xfonts-shinonome (sudo apt-get install fonts-ipafont-gothic xfonts-shinonome).";

// The 12-dot bitmap font comes in three character sets, each a regular and
// a bold file: full-width characters by their JIS X 0208 code, ASCII, and
// half-width katakana by their JIS X 0201 code.
enum DotSet { full_width, ascii, katakana, dot_set_count };
constexpr std::array<std::array<const char*, 2>, dot_set_count> kDotFiles = {{
    {"shnmk12.pcf.gz", "shnmk12b.pcf.gz"},
    {"shnm6x12a.pcf.gz", "shnm6x12ab.pcf.gz"},
    {"shnm6x12r.pcf.gz", "shnm6x12rb.pcf.gz"},
}};
constexpr int kDotPoints = 9;

struct FontFiles {
    std::string outline;
    std::array<std::array<std::string, 2>, dot_set_count> dots;
};

// The characters a face must have to print the game's texts.
bool covers_japanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    for (FcChar32 ch : {0x3061u, 0x96EAu, 0x6226u, 0x2605u, 0xFF5Eu})  // ち 雪 戦 ★ ～
        if (!FcCharSetHasChar(chars, ch)) return false;
    return true;
}

// IPAGothic if it is there, else any Japanese fixed-pitch face.
std::string match_outline_file() {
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

// Fontconfig leaves bitmap fonts out of its matches on many systems, but
// still knows the folders that hold them: the file is looked for there.
std::string find_in_font_folders(const char* name) {
    FcStrList* folders = FcConfigGetFontDirs(nullptr);
    std::string found;
    while (FcChar8* folder = FcStrListNext(folders)) {
        std::error_code error;
        const auto path = std::filesystem::path(reinterpret_cast<const char*>(folder)) / name;
        if (std::filesystem::is_regular_file(path, error)) {
            found = path.string();
            break;
        }
    }
    FcStrListDone(folders);
    return found;
}

// Fontconfig is needed only to find the files: it is let go right after.
FontFiles find_font_files() {
    if (!FcInit()) throw StartupFailure{kMissingFont};
    FontFiles files{match_outline_file(), {}};
    bool complete = !files.outline.empty();
    for (int set = 0; set < dot_set_count; ++set)
        for (int bold = 0; bold < 2; ++bold) {
            files.dots[set][bold] = find_in_font_folders(kDotFiles[set][bold]);
            complete = complete && !files.dots[set][bold].empty();
        }
    FcFini();
    if (!complete) throw StartupFailure{kMissingFont};
    return files;
}

// Where the glyph of a character lies in the bitmap font.
struct DotCode {
    DotSet set;
    FT_ULong code;
};

void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
        return;
    }
    const int extra = ch < 0x800 ? 1 : ch < 0x10000 ? 2 : 3;
    out += static_cast<char>(((0xFF00 >> (extra + 1)) & 0xFF) | (ch >> (6 * extra)));  // 110…, 1110…, 11110…
    for (int i = extra - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((ch >> (6 * i)) & 0x3F));
}

// One character as its JIS code: two bytes of 0x21..0x7E for JIS X 0208,
// one byte for the half-width katakana of JIS X 0201.
class JisCoder {
public:
    JisCoder() : to_euc_(iconv_open("EUC-JP", "UTF-8")) {}
    ~JisCoder() {
        if (to_euc_ != reinterpret_cast<iconv_t>(-1)) iconv_close(to_euc_);
    }
    JisCoder(const JisCoder&) = delete;
    JisCoder& operator=(const JisCoder&) = delete;

    std::optional<DotCode> code(char32_t ch) {
        if (ch < 0x80) return DotCode{ascii, ch};
        const std::string euc = to_euc(bitmap_stand_in(ch));
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(euc[i]); };
        if (euc.size() != 2) return std::nullopt;  // unmapped, or JIS X 0212 (three bytes)
        if (byte(0) == 0x8E) return DotCode{katakana, byte(1)};
        return DotCode{full_width, FT_ULong(byte(0) & 0x7F) << 8 | (byte(1) & 0x7F)};
    }

private:
    std::string to_euc(char32_t ch) {
        if (to_euc_ == reinterpret_cast<iconv_t>(-1)) return {};
        std::string utf8;
        append_utf8(utf8, ch);
        char out[8];
        char* in = utf8.data();
        std::size_t in_left = utf8.size();
        char* out_at = out;
        std::size_t out_left = sizeof out;
        iconv(to_euc_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_euc_, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) return {};
        return std::string(out, out_at);
    }

    iconv_t to_euc_;
};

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

// How far the ink must move along one axis to come back inside a cell of
// `size`, as far as the room on its other side allows.
int shift_inside(int first_ink, int last_ink, int size) {
    if (last_ink >= size) return -std::min(last_ink - size + 1, std::max(first_ink, 0));
    if (first_ink < 0) return std::min(-first_ink, std::max(size - 1 - last_ink, 0));
    return 0;
}

// The glyph on exactly its cell: ink that spills over an edge moves back
// inside while the other side has room, and what still lies outside is cut.
Glyph confined_to_cell(const Glyph& glyph, int cell_w, int cell_h) {
    int first_x = cell_w, last_x = -1, first_y = cell_h, last_y = -1;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.ink[static_cast<std::size_t>(y) * glyph.width + x]) {
                first_x = std::min(first_x, glyph.left + x);
                last_x = std::max(last_x, glyph.left + x);
                first_y = std::min(first_y, glyph.top + y);
                last_y = std::max(last_y, glyph.top + y);
            }
    Glyph cell{0, 0, cell_w, cell_h, std::vector<std::uint8_t>(static_cast<std::size_t>(cell_w) * cell_h)};
    if (last_x < 0) return cell;
    const int dx = glyph.left + shift_inside(first_x, last_x, cell_w);
    const int dy = glyph.top + shift_inside(first_y, last_y, cell_h);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const int cx = x + dx, cy = y + dy;
            if (cx >= 0 && cx < cell_w && cy >= 0 && cy < cell_h)
                cell.ink[static_cast<std::size_t>(cy) * cell_w + cx] |=
                    glyph.ink[static_cast<std::size_t>(y) * glyph.width + x];
        }
    return cell;
}

FT_Face open_face(FT_Library library, const std::string& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        throw StartupFailure{std::string(kMissingFont) + " (cannot read " + file + ")"};
    return face;
}

}  // namespace

struct FontCache::Faces {
    FT_Library library = nullptr;
    FT_Face outline = nullptr;
    std::array<std::array<FT_Face, 2>, dot_set_count> dots{};
    JisCoder jis;

    ~Faces() {
        for (auto& set : dots)
            for (FT_Face face : set)
                if (face) FT_Done_Face(face);
        if (outline) FT_Done_Face(outline);
        if (library) FT_Done_FreeType(library);
    }

    void open(const FontFiles& files) {
        if (FT_Init_FreeType(&library) != 0) throw StartupFailure{kMissingFont};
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
        const std::optional<DotCode> at = jis.code(ch);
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
        const int baseline = static_cast<int>(std::lround(
            double(height) * outline->ascender / double(outline->ascender - outline->descender)));
        if (FT_Load_Char(outline, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            outline->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            return {};
        return ink_of(outline->glyph->bitmap, outline->glyph->bitmap_left,
                      baseline - outline->glyph->bitmap_top, bold ? 2 : 1);
    }
};

FontCache::FontCache() : faces_(std::make_unique<Faces>()) { faces_->open(find_font_files()); }

FontCache::~FontCache() = default;

const Glyph& FontCache::glyph(char32_t ch, int points, bool bold) const {
    const std::uint64_t key = std::uint64_t{ch} | std::uint64_t(points) << 32 | std::uint64_t(bold) << 40;
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    return cache_.emplace(key, render(ch, points, bold)).first->second;
}

Glyph FontCache::render(char32_t ch, int points, bool bold) const {
    std::optional<Glyph> drawn;
    if (points == kDotPoints) drawn = faces_->dot_glyph(ch, bold);
    if (!drawn) drawn = faces_->outline_glyph(ch, points, bold);
    return confined_to_cell(*drawn, cell_width(ch, points), cell_height(points));
}

bool FontCache::from_bitmap_font(char32_t ch, bool bold) const { return faces_->dot_glyph(ch, bold).has_value(); }

}  // namespace vuro
