// The game's screens in English: every English text inside the box its
// Japanese counterpart fills, clear of what is drawn around it; each screen
// as its reference picture shows it; and the same game as in Japanese,
// trace for trace.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

const ScreenTexts& english() {
    return screen_texts(Language::en);
}

// A rectangle of the screen, its corners included.
struct Box {
    int left, top, right, bottom;
};

// The inside of a panel(x, y, w, h) as the game draws it, less a column
// at either end: ink there never reaches the panel's edges, and keeps clear
// of its sides. A 12-dot line fills a 14-pixel panel's inside to its last
// row, brackets and descenders included, as the Japanese texts do.
constexpr Box inside_panel(int x, int y, int w, int h) {
    return {x + 2, y + 1, x + w - 2, y + h - 1};
}

struct Placed {
    std::string what;
    std::string text;
    int x, y;  // where the game prints it
    int points;
    bool bold;
    Box box;  // where its ink may lie
};

// Every English text where the game prints it, in its font, and its box:
// the inside of its panel, the field wiped for it, or the cells its
// Japanese counterpart takes where nothing frames it.
std::vector<Placed> english_texts() {
    const ScreenTexts& en = english();
    std::vector<Placed> texts = {
        {"loading", std::string(en.loading), 0, 0, 9, false, {0, 0, 107, 11}},
        {"start hint", std::string(en.start_hint), 184, 150, 9, false, {184, 150, 327, 161}},
        {"quit hint", std::string(en.quit_hint), 184, 163, 9, false, {184, 163, 327, 174}},
        {"pause title", std::string(en.pause_title), 209, 231, 9, true, inside_panel(207, 229, 97, 14)},
        {"pause resume", std::string(en.pause_resume), 183, 247, 9, false, inside_panel(181, 245, 73, 14)},
        {"pause quit", std::string(en.pause_quit), 259, 247, 9, false, inside_panel(257, 245, 73, 14)},
        {"draw", std::string(en.draw), 235, 168, 9, false, inside_panel(174, 166, 163, 14)},
        {"prompt", std::string(en.space_prompt), 168, 247, 9, false, inside_panel(166, 245, 179, 14)},
        // On the sprite sheet's surface, between the two small players' poses (112 and 235, 8 wide).
        {"farewell", std::string(en.farewell), 124, 0, 9, false, {121, 0, 233, 11}},
    };
    for (int level = 0; level < 6; ++level)  // the whole field is wiped for each
        texts.push_back({"opponent " + std::to_string(level),
                         std::string(en.opponents[level]),
                         269,
                         227,
                         9,
                         false,
                         {269, 227, 310, 238}});
    for (int i = 0; i < 3; ++i)  // struck twice, one pixel apart
        for (int strike = 0; strike < 2; ++strike)
            texts.push_back({"display name " + std::to_string(i), std::string(en.hud_names[i]), 36 + strike,
                             171, 9, false, inside_panel(34, 169, 39, 14)});
    for (int day = 1; day <= 3; ++day)
        texts.push_back({"day " + std::to_string(day),
                         std::string(en.day_before) + std::to_string(day) + std::string(en.day_after), 220,
                         10, 21, true, inside_panel(218, 8, 74, 31)});
    for (const std::string_view line : en.winner_lines)
        for (const char* name : {"Player1", "Player2", "  CPU  "})
            texts.push_back({"winner", std::string(line) + name + "]", 176, 168, 9, false,
                             inside_panel(174, 166, 163, 14)});
    for (const std::string_view reason : en.reasons)
        texts.push_back({"reason", std::string(reason), 180, 184, 18, true, inside_panel(178, 182, 155, 28)});
    return texts;
}

// The smallest box that holds every pixel the text inks; left > right when none.
Box ink_of(const Placed& t) {
    Surface screen{test::fonts()};
    screen.set_size(512, 424);
    screen.ForeColor = palette(15);
    screen.FontSize = t.points;
    screen.FontBold = t.bold ? Flag::on : Flag::off;
    lprint(screen, static_cast<std::int16_t>(t.x), static_cast<std::int16_t>(t.y), t.text);
    Box ink{512, 424, -1, -1};
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 512; ++x)
            if (screen.Point(x, y) != 0)
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
                       std::max(ink.bottom, y)};
    return ink;
}

TEST(EnglishTest, EveryTextKeepsItsInkInItsBoxClearOfWhatIsAroundIt) {
    for (const Placed& t : english_texts()) {
        SCOPED_TRACE(t.what + ": '" + t.text + "'");
        const Box ink = ink_of(t);
        ASSERT_LE(ink.left, ink.right) << "no ink at all";
        EXPECT_GE(ink.left, t.box.left);
        EXPECT_GE(ink.top, t.box.top);
        EXPECT_LE(ink.right, t.box.right);
        EXPECT_LE(ink.bottom, t.box.bottom);
    }
}

// Where more follows a text on its line, the English text takes the cells
// of its Japanese counterpart, so that what follows stands where it always
// stood: the menu's arrow after the name field (which is wiped whole for
// the next name), the winner's name, the farewell's credit line.
TEST(EnglishTest, TextsOnWhichMoreFollowsTakeTheirJapaneseCounterpartsCells) {
    const ScreenTexts& en = english();
    const ScreenTexts& ja = screen_texts(Language::ja);
    const auto cells = [](std::string_view text) {
        int width = 0;
        for (std::size_t pos = 0; pos < text.size();) width += cell_width(next_char(text, pos), 9);
        return width;
    };
    for (int level = 0; level < 6; ++level) EXPECT_EQ(cells(en.opponents[level]), 42) << en.opponents[level];
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cells(en.winner_lines[i]), cells(ja.winner_lines[i]));
    EXPECT_EQ(cells(en.farewell), cells(ja.farewell)) << "the credit line follows it";
}

// The 9-point English texts come from the 12-dot bitmap font's ASCII, as
// the Japanese ones come from its full-width characters.
TEST(EnglishTest, TheSmallTextsAreTheBitmapFontsAscii) {
    for (const Placed& t : english_texts()) {
        if (t.points != 9) continue;
        for (std::size_t pos = 0; pos < t.text.size();) {
            const char32_t ch = next_char(t.text, pos);
            EXPECT_LT(ch, U'\x7F') << t.what << ": '" << t.text << "'";
            EXPECT_TRUE(test::fonts().from_bitmap_font(ch, t.bold)) << t.what;
        }
    }
}

TEST(EnglishTest, TheLanguagesAreNamedJaAndEn) {
    EXPECT_EQ(language_named("ja"), Language::ja);
    EXPECT_EQ(language_named("EN"), Language::en);
    for (const char* other : {"", "english", "jp", "e", "en "}) EXPECT_FALSE(language_named(other)) << other;
    EXPECT_EQ(name_of_language(Language::en), "en");
    EXPECT_EQ(name_of_language(Language::ja), "ja");
}

// ---- The screens ----

const std::string kScreensScript = VURO_TEST_DIR "/scripts/english_screens.txt";
const std::string kReferences = VURO_TEST_DIR "/pictures/english";

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shots the script takes, by file name.
std::vector<std::string> shots_of(const std::string& script) {
    std::vector<std::string> shots;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string ms, verb, file, more;
        if (words >> ms >> verb >> file && !(words >> more) && verb == "shot" &&
            ms.find_first_not_of("0123456789") == std::string::npos)
            shots.push_back(file);
    }
    return shots;
}

// The script walks through every screen in English: the title with each
// opponent, a round against the computer and its pause, a match between two
// people ending by time-up, a ring-out, a double ring-out and an
// occupation, the title after a match won three to nothing, and the
// farewell. Each shot must be its reference picture, pixel for pixel.
TEST(EnglishTest, EveryScreenShowsItsReferencePicture) {
    const std::string script = file_text(kScreensScript);
    const std::vector<std::string> shots = shots_of(script);
    ASSERT_GE(shots.size(), 15u);
    const test::TempFolder folder;
    const auto run = test::run_replay(script, {"--language", "en", "--shots", folder.path});
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        EXPECT_TRUE(
            test::same_picture(test::read_png(folder.file(shot)), test::read_png(kReferences + "/" + shot)));
    }
}

// The language changes what the screens show, never what the game does:
// the same script gives the same trace in either, while the screens differ.
TEST(EnglishTest, TheSameScriptPlaysTheSameGameInEitherLanguage) {
    const std::string script = file_text(kScreensScript);
    const test::TempFolder ja_shots, en_shots;
    const auto ja = test::run_replay(script, {"--language", "ja", "--shots", ja_shots.path});
    const auto en = test::run_replay(script, {"--language", "en", "--shots", en_shots.path});
    ASSERT_EQ(ja.status, 0) << ja.errors;
    ASSERT_EQ(en.status, 0) << en.errors;
    ASSERT_GT(ja.trace.size(), 3600u) << "the frames of three whole days at least";
    EXPECT_EQ(en.trace, ja.trace);
    for (const std::string& shot : shots_of(script))
        EXPECT_FALSE(
            test::same_picture(test::read_png(en_shots.file(shot)), test::read_png(ja_shots.file(shot))))
            << shot << " shows no English";
}

// Two friends may play online each in their own language: what their
// games compare each second leaves out the pictures, which show each one's
// words, and still tells two games apart.
TEST(EnglishTest, GamesInEitherLanguageCompareAlikeOnline) {
    const auto game_in = [](Language language) {
        return Game(test::fonts(), VURO_DATA_DIR, load_bmp_file, nullptr, language);
    };
    ScriptedHost ja_host(test::script("3100 down SPACE\n3200 up SPACE\n")), en_host(ja_host);
    Game ja = game_in(Language::ja), en = game_in(Language::en);
    ASSERT_TRUE(test::run_to(ja, ja_host, Stage::walk_in));
    ASSERT_TRUE(test::run_to(en, en_host, Stage::walk_in));
    EXPECT_NE(ja.snapshot().screen.image.pixels, en.snapshot().screen.image.pixels);
    EXPECT_EQ(ja.hash(), en.hash());
    GameSnapshot moved = en.snapshot();
    moved.state.players[0].x += 1;
    en.restore(moved);
    EXPECT_NE(ja.hash(), en.hash());
}

// Japanese stays the game's own language: without the option, and with a
// language the runner does not know, which it refuses.
TEST(EnglishTest, TheRunnerSpeaksJapaneseUnlessToldAndRefusesAnUnknownLanguage) {
    const test::TempFolder plain, ja;
    const std::string title = "3090 shot title.png\n3100 end\n";
    ASSERT_EQ(test::run_replay(title, {"--shots", plain.path}).status, 0);
    ASSERT_EQ(test::run_replay(title, {"--language", "ja", "--shots", ja.path}).status, 0);
    EXPECT_TRUE(
        test::same_picture(test::read_png(plain.file("title.png")), test::read_png(ja.file("title.png"))));
    const auto refused = test::run_replay(title, {"--language", "fr"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("--language ja|en"), std::string::npos) << refused.errors;
}

}  // namespace
}  // namespace vuro
