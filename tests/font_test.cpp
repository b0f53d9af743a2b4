// The game's texts in their font: every glyph keeps its ink inside its cell,
// whatever its source draws, the 9-point texts come from the 12-dot bitmap
// font, a font file that cannot be read stops the start, and texts that end
// at a panel's edge leave the edge as it was.
#include <algorithm>
#include <fstream>
#include <ostream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

struct Text {
    const char* text;
    int points;
    bool bold;
};

// Every text the game prints, at its size and boldness.
const Text kGameTexts[] = {
    {"ちょっと待ってね！", 9, false},
    {".", 9, false},
    {"Ok!!", 9, false},
    {"- Vurorudeva Rov!! -", 9, false},
    {"開始・・・[スペース]キー", 9, false},
    {"休戦・・・     [ESC]キー", 9, false},
    {"雪合戦", 9, false},
    {"雪辱戦", 9, false},
    {"Player1 vs [←] Player2 [→]", 9, false},
    {"CPU素人  CPU新米  CPU中堅  CPU玄人  CPU達人", 9, false},
    {" Ｐ１ Ｐ２ＣＰＵ", 9, false},
    {"★", 9, false},
    {"引き分け", 9, false},
    {"勝負有り！！  勝者[Player1]", 9, false},
    {"総合優勝！！  勝者[  CPU  ]", 9, false},
    {"[スペース]キーを押して下さい。", 9, false},
    {"再開:[SPACE]", 9, false},
    {" 中断:[ESC]", 9, false},
    {"『まったね～！！』  Vurorudeva Rov!! Snow-Fight", 9, false},
    {">>> ポーズ <<<", 9, true},
    {"- 　占領　　場外　時間切れ 共倒れ  -", 18, true},
    {"1日目2日目3日目", 21, true},
};

std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t pos = 0; pos < text.size();) result.push_back(next_char(text, pos));
    return result;
}

std::string utf8(std::string_view text, char32_t ch) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (next_char(text, pos) == ch) return std::string(text.substr(start, pos - start));
    }
    return {};
}

TEST(FontTest, EveryGlyphOfTheGamesTextsKeepsItsInkInsideItsCell) {
    constexpr int kAt = 30;  // the cell's corner, with room all round for stray ink
    for (const Text& t : kGameTexts) {
        for (char32_t ch : characters(t.text)) {
            SCOPED_TRACE(::testing::Message()
                         << utf8(t.text, ch) << " at " << t.points << (t.bold ? " points, bold" : " points"));
            Surface surface{test::fonts()};
            surface.set_size(100, 100);
            surface.ForeColor = palette(15);
            surface.FontSize = t.points;
            surface.FontBold = t.bold ? -1 : 0;
            surface.CurrentX = surface.CurrentY = kAt;
            surface.Print(utf8(t.text, ch));
            const int right = kAt + cell_width(ch, t.points), bottom = kAt + cell_height(t.points);
            int ink = 0, stray = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    if (surface.Point(x, y) == 0) continue;
                    ++ink;
                    if (x < kAt || x >= right || y < kAt || y >= bottom) ++stray;
                }
            EXPECT_EQ(stray, 0) << "pixels outside the cell";
            if (ch != U' ' && ch != U'　') {
                EXPECT_GT(ink, 0) << "an empty glyph";
            }
        }
    }
}

TEST(FontTest, TheNinePointTextsComeFromTheBitmapFontBoldIncluded) {
    for (const Text& t : kGameTexts) {
        if (t.points != 9) continue;
        for (char32_t ch : characters(t.text))
            for (bool bold : {false, true})
                EXPECT_TRUE(test::fonts().from_bitmap_font(ch, bold))
                    << utf8(t.text, ch) << (bold ? " bold" : "");
    }
    // Bold is the font's own bold face, not the regular one struck twice.
    const Glyph& regular = test::fonts().glyph(U'雪', 9, false);
    const Glyph& bold = test::fonts().glyph(U'雪', 9, true);
    EXPECT_NE(regular.ink, bold.ink);
}

TEST(FontTest, AFullWidthTildeIsDrawnAsTheWaveDash) {
    EXPECT_EQ(bitmap_stand_in(U'～'), U'〜');
    EXPECT_EQ(bitmap_stand_in(U'雪'), U'雪');
    EXPECT_EQ(test::fonts().glyph(U'～', 9, false).ink, test::fonts().glyph(U'〜', 9, false).ink);
}

TEST(FontTest, ACharacterTheBitmapFontLacksComesFromTheOutlinesInItsCell) {
    const char32_t emoji = U'\U0001F600';  // no JIS code at all
    EXPECT_FALSE(test::fonts().from_bitmap_font(emoji, false));
    const Glyph& glyph = test::fonts().glyph(emoji, 9, false);
    EXPECT_EQ(glyph.width, 12);
    EXPECT_EQ(glyph.height, 12);
}

// A glyph source that draws every character as the same solid block.
struct BlockFont : Font {
    Glyph block;
    Glyph draw(char32_t, int, bool) const override { return block; }
};

// The inked pixels of a glyph and the box around them.
struct Ink {
    int first_x = 0, last_x = -1, first_y = 0, last_y = -1, pixels = 0;
    bool operator==(const Ink&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Ink& ink) {
        return out << "x " << ink.first_x << ".." << ink.last_x << ", y " << ink.first_y << ".." << ink.last_y
                   << ", " << ink.pixels << " pixels";
    }
};

Ink ink_of(const Glyph& glyph) {
    Ink ink{glyph.width, -1, glyph.height, -1, 0};
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            if (!glyph.ink[static_cast<std::size_t>(y) * glyph.width + x]) continue;
            ink = {std::min(ink.first_x, x), std::max(ink.last_x, x), std::min(ink.first_y, y),
                   std::max(ink.last_y, y), ink.pixels + 1};
        }
    return ink;
}

TEST(FontTest, InkOverACellsEdgeMovesBackWhereThereIsRoomAndIsCutWhereThereIsNone) {
    struct Case {
        int left, top, width, height;  // the block as the source draws it
        Ink expected;                  // on the 6 × 12 cell of "A" at 9 points
    };
    for (const Case& c : {
             Case{1, 2, 3, 4, {1, 3, 2, 5, 12}},    // inside: left where it is
             Case{5, 0, 3, 2, {3, 5, 0, 1, 6}},     // over the right edge, room on the left
             Case{-2, -1, 3, 2, {0, 2, 0, 1, 6}},   // over the left and top edges
             Case{2, 11, 2, 3, {2, 3, 9, 11, 6}},   // over the bottom edge
             Case{1, 0, 7, 1, {0, 5, 0, 0, 6}},     // as far left as the room allows, then cut
             Case{-3, 0, 12, 1, {0, 5, 0, 0, 6}},   // wider than the cell on both sides: cut
             Case{0, 0, 0, 0, {6, -1, 12, -1, 0}},  // no ink at all
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "block at " << c.left << ", " << c.top << " of " << c.width << " x " << c.height);
        BlockFont font;
        font.block = {c.left, c.top, c.width, c.height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height, 1)};
        const Glyph& glyph = font.glyph(U'A', 9, false);
        EXPECT_EQ(glyph.left, 0);
        EXPECT_EQ(glyph.top, 0);
        EXPECT_EQ(glyph.width, 6);
        EXPECT_EQ(glyph.height, 12);
        EXPECT_EQ(ink_of(glyph), c.expected);
    }
}

TEST(FontTest, AFontFileThatCannotBeReadStopsTheStartNamingTheFileAndThePackages) {
    test::TempFolder folder;
    const std::string not_a_font = folder.file("shnm6x12ab.pcf.gz");
    std::ofstream(not_a_font) << "not a font";
    for (const std::string& file : {not_a_font, folder.file("missing.pcf.gz")}) {
        SCOPED_TRACE(file);
        FontFiles files = find_font_files();
        files.dots[ascii][1] = file;
        try {
            FreeTypeFont font{files};
            ADD_FAILURE() << "the font opened";
        } catch (const StartupFailure& failure) {
            EXPECT_NE(failure.message.find(file), std::string::npos) << failure.message;
            EXPECT_NE(failure.message.find("xfonts-shinonome"), std::string::npos) << failure.message;
        }
    }
}

// The last character of these texts ends on the last column before the
// panel's dark right edge, or on the edge itself: its ink must stop short.
TEST(FontTest, TextsEndingAtAPanelsEdgeLeaveTheEdgeDark) {
    struct Case {
        int x, y, w, h;  // the panel
        int text_x, text_y;
        const char* text;
    };
    for (const Case& c : {Case{171, 225, 168, 14, 173, 227, "Player1 vs [←] Player2 [→]"},
                          Case{174, 166, 163, 14, 176, 168, "勝負有り！！  勝者[Player1]"},
                          Case{181, 245, 73, 14, 183, 247, "再開:[SPACE]"}}) {
        SCOPED_TRACE(c.text);
        test::GameOnScript run;
        run.game.PicScreen.set_size(512, 424);
        run.game.panel(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
                       static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h));
        run.game.PicScreen.ForeColor = palette(0);
        run.game.lprint(static_cast<std::int16_t>(c.text_x), static_cast<std::int16_t>(c.text_y), c.text);
        for (int y = c.y; y <= c.y + c.h; ++y)
            EXPECT_EQ(run.game.PicScreen.Point(c.x + c.w, y), palette(8)) << "y " << y;
    }
}

}  // namespace
}  // namespace vuro
