// The title screen: the stretched title and its glyph after a whitewash, the
// hints and the menu, the choice of opponent, the space key that starts a
// match, and the computer's pace set when a match against it starts.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// The whole program from start-up on a script, noting when each title pass
// and each round starts and what the round starts with.
struct Program : GameObserver {
    struct Round {
        std::int64_t ms;
        int cpu_level;
        std::array<std::uint8_t, 2> cpu_pace;
    };

    explicit Program(std::string_view script) : run(script, VURO_DATA_DIR, 0, this) {}
    Game& game() { return run.game; }
    void start() { run.run(); }

    void title_started(const Game&) override { titles.push_back(run.host.elapsed_ms()); }
    void round_started(const Game& g) override {
        rounds.push_back({run.host.elapsed_ms(), g.cpu_level, g.cpu_pace});
    }
    void round_ended(const Game&) override {
        if (forget_pace_after_round) run.game.cpu_pace = {77, 77};
    }

    test::GameOnScript run;
    std::vector<std::int64_t> titles;
    std::vector<Round> rounds;
    bool forget_pace_after_round = false;
};

// The small title's column that becomes column x of the large title:
// four pixels per column, five for the two middle ones.
int source_column(int x) {
    if (x <= 250) return 238 + (x - 183) / 4;
    if (x <= 255) return 255;
    if (x <= 260) return 256;
    return 257 + (x - 261) / 4;
}

// The large title's row y shows row 1 + (y - 16) / 9 of the small title.
constexpr int kLargeTitleTop = 16, kLargeRowHeight = 9;

// Solid patches in glyph `n` (0..2) of the large title: places where two
// neighbouring columns of two neighbouring rows of the small white title
// are all lit. The strokes of a crisp 12-dot glyph are one pixel wide and
// cross without merging; blurred glyphs run together into blocks.
int solid_patches(const Image& screen, int n) {
    const auto white = [&](int column, int row) {
        int x = 183;
        while (source_column(x) != column) ++x;
        return screen.at(x, kLargeTitleTop + kLargeRowHeight * (row - 1)) == palette(15);
    };
    int patches = 0;
    for (int row = 1; row < 11; ++row)
        for (int column = 238 + 12 * n; column < 249 + 12 * n; ++column)
            patches += white(column, row) && white(column + 1, row) && white(column, row + 1) &&
                       white(column + 1, row + 1);
    return patches;
}

// The title screen as the game describes it, painted step by step.
class TitlePainter {
public:
    TitlePainter() { screen().set_size(512, 424); }

    // The ground, the large title grown from `glyphs`, the hints and the
    // menu line naming `opponent`.
    const Image& title(std::string_view glyphs, std::string_view opponent) {
        run.game.ground_draw();
        stretched_title(glyphs);
        screen().ForeColor = palette(15);
        run.game.lprint(196, 2, "- Vurorudeva Rov!! -");
        run.game.lprint(184, 150, "開始・・・[スペース]キー");
        run.game.lprint(184, 163, "休戦・・・     [ESC]キー");
        run.game.panel(171, 225, 168, 14);
        screen().ForeColor = palette(0);
        run.game.lprint(173, 227, "Player1 vs [←] " + std::string(opponent) + " [→]");
        return screen().image();
    }

    // A change of opponent: the name's place wiped and its field printed.
    const Image& reprint(std::string_view field) {
        screen().Line(269, 227, 41, 11, palette(7), LineShape::box_fill);
        screen().ForeColor = palette(0);
        run.game.lprint(269, 227, field);
        return screen().image();
    }

    const Image& picture() { return screen().image(); }

private:
    Surface& screen() { return run.game.PicScreen; }

    // The small title (white over a dark grey shadow one pixel to the right)
    // drawn nine pixels tall and four wide at x 183..328, y 16..114, under
    // a black band.
    void stretched_title(std::string_view glyphs) {
        Surface small(test::fonts());
        small.set_size(512, 424);
        for (int i = 0; i < 2; ++i) {
            small.ForeColor = palette(8 + 7 * i);
            small.CurrentX = 239 - i;
            small.CurrentY = 1;
            small.Print(glyphs);
        }
        Image& big = screen().pixels_for_copy(area_between(183, 0, 328, 114));
        for (int y = 0; y <= 114; ++y)
            for (int x = 183; x <= 328; ++x)
                big.at(x, y) = y < kLargeTitleTop ? 0
                                                  : small.Point(source_column(x),
                                                                1 + (y - kLargeTitleTop) / kLargeRowHeight);
    }

    test::GameOnScript run;
};

TEST(TitleTest, ShowsTheStretchedTitleHintsAndMenuAndCallsForRevengeAfterAWhitewash) {
    struct Case {
        std::array<std::uint8_t, 2> wins;  // of the last match
        const char* glyphs;
    };
    for (const Case& c : {Case{{0, 0}, "雪合戦"}, Case{{3, 0}, "雪辱戦"}, Case{{0, 3}, "雪辱戦"},
                          Case{{3, 1}, "雪合戦"}, Case{{2, 3}, "雪合戦"}}) {
        SCOPED_TRACE(::testing::Message() << +c.wins[0] << "-" << +c.wins[1]);
        Program program("3500 end\n");
        program.game().players[0].wins = c.wins[0];
        program.game().players[1].wins = c.wins[1];
        program.start();
        TitlePainter painter;
        EXPECT_TRUE(test::same_picture(program.game().PicScreen.image(), painter.title(c.glyphs, "Player2")));
        EXPECT_EQ(program.game().in_game, 0);
    }
}

TEST(TitleTest, TheLargeTitleKeepsItsStrokesApart) {
    for (const char* glyphs : {"雪合戦", "雪辱戦"}) {
        SCOPED_TRACE(glyphs);
        TitlePainter painter;
        const Image& screen = painter.title(glyphs, "Player2");
        for (int n = 0; n < 3; ++n) EXPECT_LE(solid_patches(screen, n), 2) << "glyph " << n;
    }
}

TEST(TitleTest, CursorKeysChooseTheOpponentWrappingRoundBothWays) {
    struct Case {
        const char* what;
        const char* keys;  // script lines before the title screen is looked at
        int level;
        std::vector<const char*> reprinted;  // the name fields printed, in order
    };
    const Case cases[] = {
        {"right steps to the first grade", "3100 tap RIGHT\n", 1, {"CPU素人  "}},
        {"left from Player2 wraps to the master", "3100 tap LEFT\n", 5, {"CPU達人"}},
        {"left from the master steps down", "3100 tap LEFT\n3400 tap LEFT\n", 4, {"CPU達人", "CPU玄人  "}},
        {"right from the master wraps to Player2",
         "3100 tap LEFT\n3400 tap RIGHT\n",
         0,
         {"CPU達人", "Player2"}},
        {"up and down reprint the same name", "3100 tap UP\n3400 tap DOWN\n", 0, {"Player2", "Player2"}},
        {"a held key steps once per 200 ms",
         "3100 down RIGHT\n4000 up RIGHT\n",
         5,
         {"CPU素人  ", "CPU新米  ", "CPU中堅  ", "CPU玄人  ", "CPU達人"}},
        {"a key pressed during the animation is dropped", "2000 tap RIGHT\n", 0, {}},
        {"opposite keys together are no direction", "3100 down LEFT\n3100 down RIGHT\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program program(std::string(c.keys) + "4500 end\n");
        program.start();
        EXPECT_EQ(program.game().cpu_level, c.level);
        TitlePainter painter;
        painter.title("雪合戦", "Player2");
        for (const char* field : c.reprinted) painter.reprint(field);
        EXPECT_TRUE(test::same_picture(program.game().PicScreen.image(), painter.picture()));
    }
}

// The name field, x 269..310 and y 227..238, shows the new name on light
// grey and nothing of the one before: the font draws on the cells' last row.
TEST(TitleTest, EachChangeOfOpponentLeavesNothingOfThePreviousName) {
    const char* const fields[] = {"CPU素人  ", "CPU新米  ", "CPU中堅  ", "CPU玄人  ", "CPU達人", "Player2"};
    for (int changes = 1; changes <= 6; ++changes) {
        SCOPED_TRACE(fields[changes - 1]);
        std::string script;
        for (int n = 0; n < changes; ++n) script += std::to_string(3100 + 300 * n) + " tap RIGHT\n";
        Program program(script + std::to_string(3100 + 300 * changes) + " end\n");
        program.start();

        Surface field(test::fonts());
        field.set_size(42, 12);
        field.Line(0, 0, 41, 11, palette(7), LineShape::box_fill);
        field.ForeColor = palette(0);
        field.CurrentX = field.CurrentY = 0;
        field.Print(fields[changes - 1]);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 42; ++x)
                ASSERT_EQ(program.game().PicScreen.Point(269 + x, 227 + y), field.Point(x, y))
                    << "at (" << 269 + x << ", " << 227 + y << ")";
    }
}

// A space press that comes and goes while a cursor key's 200 ms wait runs
// is lost: the first of the next test's two readings takes the remembered
// press, and the second finds the key up again.
TEST(TitleTest, EveryCursorDirectionWaits200MsBeforeTheSpaceKeyIsReadAgain) {
    struct Case {
        const char* cursor;
        int space_down, space_up;
        std::int64_t round_ms;  // 8900 ms after the press ends; -1: no match started
    };
    for (const Case& c : {Case{"", 3260, 3290, 3290 + 8900}, Case{"3100 tap UP\n", 3260, 3290, -1},
                          Case{"3100 tap DOWN\n", 3260, 3290, -1}, Case{"3100 tap RIGHT\n", 3260, 3290, -1},
                          Case{"3100 tap UP\n", 3310, 3400, 3400 + 8900}}) {
        SCOPED_TRACE(::testing::Message() << c.cursor << " space " << c.space_down);
        Program program(std::string(c.cursor) + std::to_string(c.space_down) + " down SPACE\n" +
                        std::to_string(c.space_up) + " up SPACE\n13000 end\n");
        program.start();
        if (c.round_ms < 0) {
            EXPECT_TRUE(program.rounds.empty());
        } else {
            ASSERT_EQ(program.rounds.size(), 1u);
            EXPECT_EQ(program.rounds[0].ms, c.round_ms);
        }
    }
}

TEST(TitleTest, SpaceHeldThroughTheAnimationSkipsItsWaitsButStartsNoMatch) {
    Program program("0 down SPACE\n1000 up SPACE\n1500 down SPACE\n1600 up SPACE\n12000 end\n");
    program.start();
    // Only the first pass waits: it read the key before the key went down.
    // The match starts with the second press, after the intro's 8900 ms.
    ASSERT_EQ(program.rounds.size(), 1u);
    EXPECT_EQ(program.rounds[0].ms, 1600 + 8900);
    EXPECT_EQ(program.titles, std::vector<std::int64_t>{0});
}

// Taps of the right cursor key that choose `level`, then the space press.
std::string choose_and_start(int level) {
    std::string script;
    for (int n = 0; n < level; ++n) script += std::to_string(3100 + 300 * n) + " tap RIGHT\n";
    const int space = 3100 + 300 * level;
    return script + std::to_string(space) + " down SPACE\n" + std::to_string(space + 100) + " up SPACE\n";
}

TEST(TitleTest, AMatchAgainstTheComputerSetsItsPaceFromTheGrade) {
    struct Case {
        int level;
        std::array<std::uint8_t, 2> pace;
    };
    for (const Case& c : {Case{0, {77, 77}}, Case{1, {60, 4}}, Case{2, {20, 4}}, Case{3, {60, 3}},
                          Case{4, {20, 4}}, Case{5, {10, 2}}}) {
        SCOPED_TRACE(c.level);
        Program program(choose_and_start(c.level) + "14000 end\n");
        program.game().cpu_pace = {77, 77};  // a second person leaves it alone
        program.start();
        ASSERT_EQ(program.rounds.size(), 1u);
        EXPECT_EQ(program.rounds[0].cpu_level, c.level);
        EXPECT_EQ(program.rounds[0].cpu_pace, c.pace);
    }
}

// Player1 walks out of the field in every round while the computer, still
// making its first balls, stands: three ring-outs, a 3-0 for the computer.
// The pace is not set again between its rounds, and the next title offers
// the same grade and calls for revenge.
TEST(TitleTest, ThePaceIsSetOnlyAsTheMatchStartsAndTheGradeIsOfferedAgain) {
    std::string script = "0 down X\n" + choose_and_start(2);
    for (int press = 18000; press <= 46000; press += 14000)
        script += std::to_string(press) + " down SPACE\n" + std::to_string(press + 100) + " up SPACE\n";
    Program program(script + "50000 end\n");
    program.forget_pace_after_round = true;
    program.start();

    ASSERT_EQ(program.rounds.size(), 3u);
    EXPECT_EQ(program.rounds[0].cpu_pace, (std::array<std::uint8_t, 2>{20, 4}));
    EXPECT_EQ(program.rounds[1].cpu_pace, (std::array<std::uint8_t, 2>{77, 77}));
    EXPECT_EQ(program.rounds[2].cpu_pace, (std::array<std::uint8_t, 2>{77, 77}));
    EXPECT_EQ(program.titles, (std::vector<std::int64_t>{0, 46100}));
    EXPECT_EQ(program.game().cpu_level, 2);
    TitlePainter painter;
    EXPECT_TRUE(test::same_picture(program.game().PicScreen.image(), painter.title("雪辱戦", "CPU新米")));
}

}  // namespace
}  // namespace vuro
