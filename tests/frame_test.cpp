// The round's frames: the clock with its sun and days, the order of a
// player's turn, which keys count when, the bladder rate, the refreshes,
// time-up, the pause with its beeps, and ESC in the pause.
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Only Player1's five keys and the right player's throw key take part in these tests; key codes
// come from code_of so the tests follow the host's key mapping.
constexpr int kSpace = code_of(KeyCode::space), kEsc = code_of(KeyCode::escape);
constexpr int kThrow1 = code_of(KeyCode::a), kMake1 = code_of(KeyCode::z), kUp1 = code_of(KeyCode::d),
              kLeft1 = code_of(KeyCode::x), kRight1 = code_of(KeyCode::c);
constexpr int kThrow2 = code_of(KeyCode::right_bracket);

// A game started up and introduced, at the first frame of a round. Start-up
// stops at the first millisecond and the introduction takes 8900, so the
// round's time 0 is 8901 ms into the script.
struct FrameTest : ::testing::Test {
    static constexpr int kRoundStart = 8901;
    static constexpr int kMuchLater = 10'000'000;

    // A script line at `ms` of round time.
    static std::string at(int ms, const std::string& event) {
        // Turns round time into script time. For example, at(95, "down SPACE") yields "8996 down
        // SPACE\n", since 8901 + 95 = 8996.
        return std::to_string(kRoundStart + ms) + " " + event + "\n";
    }
    // Every call resets the log and emplaces a fresh run, so each case in a loop starts from its
    // own game rather than the previous case's state.
    void start(const std::string& round_events = "") {
        log = test::GameLog{};
        // The first end stops start-up at the title; the last one lies beyond any test.
        run.emplace("0 end\n" + round_events + at(kMuchLater, "end"), log);
        // Runs only to the first "0 end", leaving the game at the title so the round can be
        // entered by hand below.
        run->run();
        game().in_game = 1;  // as the match loop leaves it: ESC does not quit from a round
        // The ground has to be drawn before the round introduction starts, as the match loop would
        // have done it.
        game().ground_draw();
        game().go_to(Stage::round_intro);
        run->run_to(Stage::frame);
        // Every timing check in these tests is built on kRoundStart through at() and the beep
        // times, so a mismatch stops the test here.
        ASSERT_EQ(run->host.elapsed_ms(), kRoundStart);
    }
    // Runs the round until `frames` frames in all have ended, or the round
    // is over; `after_each` sees the number of every frame that ended and
    // may set keys and state for the next.
    void play(int frames, std::function<void(int)> after_each = {}) {
        // Assigning the hook on each call means a later play() without a callback clears the
        // earlier one.
        log.after_frame = after_each;
        // The count is cumulative: log.frames is emptied only by start(), so play(2) after play(1)
        // runs a single further frame.
        run->run_to(Stage::frame,
                    [&] { return frames_played() >= frames || game().round_result != RoundResult::playing; });
    }
    Game& game() { return run->game; }
    ScriptedHost& host() { return run->host; }
    int frames_played() const { return static_cast<int>(log.frames.size()); }
    // x and y are screen coordinates; cx and cy are the cell's corner in PicGrp, as the sun and
    // pose checks pass them.
    bool shows_cell(int x, int y, int cx, int cy) {
        return test::shows_cell(game().PicScreen.image(), x, y, game().PicGrp, cx, cy);
    }
    // The day panel's box as it shows the text of `day`, black on light grey.
    Image day_box(int day) {
        Surface expected{test::fonts()};
        // Line from 0,0 to 70,28 fills 71 × 29 pixels inclusive, the full size of the expected
        // image.
        expected.set_size(71, 29);
        expected.Line(0, 0, 70, 28, palette(7), LineShape::box_fill);
        expected.FontSize = 21;
        expected.FontBold = -1;
        expected.CurrentX = expected.CurrentY = 0;
        // The day is printed at 21 points in bold, the same size and boldness as the day text in
        // the game's text table.
        expected.Print(std::to_string(day) + "日目");
        return expected.image();
    }
    bool day_panel_shows(int day) {
        // The expected box is compared pixel by pixel at screen offset 220, 10, and the first
        // difference returns false.
        const Image expected = day_box(day);
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                if (game().PicScreen.Point(220 + x, 10 + y) != expected.at(x, y)) return false;
        return true;
    }
    test::GameLog log;
    // Held in an optional so start() can rebuild the run in place; it is given the log, which must
    // therefore outlive it.
    std::optional<test::GameOnScript> run;
};

TEST_F(FrameTest, FirstFrameStartsDayOneAndShowsTheSunAtTheTop) {
    start();
    // Taken before the first frame, so the comparison below counts exactly the one present that
    // frame makes.
    const int presents = host().presents();
    play(1);
    EXPECT_EQ(game().frame_count, 1);
    EXPECT_EQ(game().locals.day, 1);
    EXPECT_TRUE(day_panel_shows(1));
    EXPECT_TRUE(shows_cell(game().sun_path[0][0], game().sun_path[0][1], 384, 0));
    EXPECT_EQ(host().presents(), presents + 1);
    // A single frame has run, so exactly one base tick is logged, and it falls on the round's time
    // 0.
    EXPECT_EQ(log.base_ticks(), std::vector<std::int32_t>{kRoundStart});
}

TEST_F(FrameTest, SunMovesEveryTwentyFramesOnTheOtherRowWhileLowAndIdleFramesShowNothing) {
    start();
    std::vector<int> refreshed;
    int presents = host().presents();
    play(1200, [&](int n) {
        if (host().presents() != presents) refreshed.push_back(n);
        presents = host().presents();
        // Frames 1 to 20 give place 0 and frame 21 gives place 1, so the sun steps every 20
        // frames.
        const int k = (n - 1) / 20;  // the place the sun took in this frame
        // Only the first frame at each place is checked, which is the frame where the sun has just
        // moved.
        if ((n - 1) % 20 != 0) return;
        // Places 16 to 45 (frames 321 to 920) are the low ones; sun_low reads -1 there and 0
        // elsewhere.
        const bool low = k >= 16 && k <= 45;
        EXPECT_EQ(game().locals.sun_low, low ? -1 : 0) << "place " << k;
        EXPECT_TRUE(
            shows_cell(game().sun_path[k][0], game().sun_path[k][1], 384 + 32 * (k % 2), low ? 32 : 0))
            << "place " << k;
    });
    std::vector<int> sun_frames;
    // This gives frames 1, 21, ..., 1181, sixty in all: one per place of the sun in a 1200-frame
    // day.
    for (int n = 1; n <= 1200; n += 20) sun_frames.push_back(n);
    EXPECT_EQ(refreshed, sun_frames) << "one refresh when the sun moves, none while nobody acts";
    EXPECT_EQ(game().frame_count, 0) << "the counter wraps after a day";
}

TEST_F(FrameTest, TimeUpAfterThreeDaysGoesToTheLargerTerritoryUnlessSomeoneFallsThen) {
    struct Case {
        const char* what;
        int border;
        bool ring_out_in_the_last_frame;
        int result, winner;
    };
    // Border 300 lies right of 256, so Player1's side is larger; 200 favours the right player; 256
    // splits the field evenly.
    for (const Case& c : std::initializer_list<Case>{{"Player1 holds more", 300, false, 3, 0},
                                                     {"the right player holds more", 200, false, 3, 1},
                                                     {"even", 256, false, 3, 2},
                                                     {"a ring-out replaces time-up", 300, true, 2, 1}}) {
        SCOPED_TRACE(c.what);
        start();
        game().border_x = static_cast<std::int16_t>(c.border);
        std::vector<int> new_days;
        int day = 0;
        play(5000, [&](int n) {
            if (game().locals.day != day) new_days.push_back(n);
            day = game().locals.day;
            // Set after frame 3600, so the fall happens in frame 3601, the same frame in which
            // time runs out.
            if (n == 3600 && c.ring_out_in_the_last_frame) {
                game().players[0].x = 20;
                game().players[0].knockback = 1;
            }
        });
        // Days last 1200 frames, so three days end after frame 3600 and the round is decided in
        // frame 3601 in every case.
        EXPECT_EQ(frames_played(), 3601);
        EXPECT_EQ(new_days, (std::vector<int>{1, 1201, 2401}));
        EXPECT_EQ(game().locals.day, 3);
        EXPECT_TRUE(day_panel_shows(3)) << "repainted at time-up";
        EXPECT_EQ(game().round_result, c.result);
        EXPECT_EQ(game().winner, c.winner);
        EXPECT_EQ(game().pause_flag, 0);
    }
}

TEST_F(FrameTest, ThrowKeyWinsOverAStepAndAMakePressWhoseKeyIsStillRemembered) {
    start();
    game().players[0].stock = 1;
    // All three keys are down before frame 1; with a ball in stock, the throw alone must take that
    // frame.
    for (int key : {kThrow1, kLeft1, kMake1}) game().keys.down(key);
    std::vector<int> progress;
    play(8, [&](int n) {
        if (n == 1) {
            EXPECT_EQ(game().players[0].throw_timer, 3);
            EXPECT_EQ(game().players[0].x, 224) << "no step";
            // The make key is recorded as held even though the throw took the frame, so it does
            // not count as a fresh press later.
            EXPECT_EQ(game().locals.make_key_prev[0], -1);
            // Throw and left are released after frame 1, while make stays down until after frame
            // 6, goes up, and is pressed again after frame 7; only that second press counts, in
            // frame 8.
            game().keys.up(kThrow1);
            game().keys.up(kLeft1);
        }
        if (n == 6) game().keys.up(kMake1);
        if (n == 7) game().keys.down(kMake1);
        progress.push_back(game().players[0].make_progress);
    });
    // The make key held through the throw is no fresh press when keys are read again.
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    // Sound 0 is the only sound logged, played once over the eight frames.
    EXPECT_EQ(log.sound_numbers(), std::vector<int>{0}) << "the ball left and hit";
}

TEST_F(FrameTest, HeldThrowKeyKeepsAPlayerWithoutBallsFromWalkingAndMaking) {
    start();
    for (int key : {kThrow1, kLeft1, kMake1}) game().keys.down(key);
    play(3);
    // With no stock the throw key still takes precedence, so neither a step nor a make happens,
    // and no throw starts.
    EXPECT_EQ(game().players[0].x, 224);
    EXPECT_EQ(game().players[0].make_progress, 0);
    EXPECT_EQ(game().players[0].throw_timer, 0);
}

TEST_F(FrameTest, Player1sHitSendsTheRightPlayerBackInTheSameFrame) {
    start();
    game().players[0].stock = 1;
    // A timer of 1 releases the ball in the next frame, and the players start 32 pixels apart (224
    // and 256).
    game().players[0].throw_timer = 1;  // releasing at touching distance
    play(2);
    EXPECT_EQ(log.sound_numbers(), std::vector<int>{0});
    // A knock-back of 14 with x at 260, four pixels back from 256, shows the first of fifteen
    // steps was taken in the frame of the hit.
    EXPECT_EQ(game().players[1].knockback, 14);
    EXPECT_EQ(game().players[1].x, 260);
}

TEST_F(FrameTest, FreshMakePressMakesOrWithUpAloneRelieves) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int frames_held;
        int make_progress, bladder;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"make key held: one press", {kMake1}, 5, 1, 10},
                                     {"up and right with make", {kUp1, kRight1, kMake1}, 1, 1, 10},
                                     {"up and left with make", {kUp1, kLeft1, kMake1}, 1, 1, 10},
                                     {"up with make: relief", {kUp1, kMake1}, 1, 0, 8}}) {
        SCOPED_TRACE(c.what);
        start();
        game().players[0].bladder = 10;
        game().players[0].x = 200;  // room for a step, which the make press must not take
        for (int key : c.keys) game().keys.down(key);
        play(c.frames_held);
        EXPECT_EQ(game().players[0].make_progress, c.make_progress);
        EXPECT_EQ(game().players[0].bladder, c.bladder);
        EXPECT_EQ(game().players[0].x, 200);
    }
}

TEST_F(FrameTest, KeyTappedDuringAKnockBackIsForgottenButNotOneTappedDuringAThrow) {
    struct Case {
        const char* what;
        std::uint8_t knockback0, throw_timer0;
        int key;
        bool counted;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"make tapped in a knock-back", 3, 0, kMake1, false},
             {"make tapped in a throw", 0, 3, kMake1, true},
             {"the right player's throw, as Player1's knock-back ends", 1, 0, kThrow2, false},
             {"the right player's throw otherwise", 0, 0, kThrow2, true}}) {
        SCOPED_TRACE(c.what);
        start();
        Player& p0 = game().players[0];
        p0.knockback = c.knockback0;
        p0.throw_timer = c.throw_timer0;
        p0.stock = 1;
        game().players[1].stock = 1;
        const bool right_players_key = c.key == kThrow2;
        // The right player's key is tapped before frame 1, in which Player1's knock-back of 1
        // ends; Player1's make key is tapped after frame 1 instead.
        if (right_players_key) game().keys.tap(c.key);
        play(right_players_key ? 1 : 4, [&](int n) {
            if (n == 1 && !right_players_key) game().keys.tap(c.key);
        });
        // A counted throw leaves the right player's throw_timer at 3; a counted make leaves
        // Player1's make_progress at 1.
        const bool counted =
            right_players_key ? game().players[1].throw_timer == 3 : game().players[0].make_progress == 1;
        EXPECT_EQ(counted, c.counted);
    }
}

TEST_F(FrameTest, KnockBackCarriesAPlayerSixtyPixelsBackInFifteenFrames) {
    for (std::uint8_t Pn : {0, 1}) {
        SCOPED_TRACE(int(Pn));
        start();
        Player& player = game().players[Pn];
        player.knockback = 15;
        // Player1 is carried left and the right player right, four pixels a frame: 15 × 4 = 60.
        const int backward = Pn == 0 ? -4 : 4, x0 = player.x;
        play(16, [&](int n) {
            if (n > 15) return;
            EXPECT_EQ(player.x, x0 + backward * n) << "frame " << n;
            const int pose = n < 15 ? 192 : 0;  // the last step is taken standing
            // Each player's poses lie in their own row of PicGrp, 32 × Pn, with the animation
            // frame choosing the column.
            EXPECT_TRUE(shows_cell(player.x, 300, pose + 32 * player.anim, 32 * Pn)) << "frame " << n;
        });
        EXPECT_EQ(player.x, x0 + backward * 15);
        EXPECT_EQ(player.knockback, 0);
    }
}

TEST_F(FrameTest, ScreenIsRefreshedOnlyInFramesThatStepThrowFlyOrKnockBack) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::function<void(Player&)> prepare;
        int presents;
    };
    const auto nothing = [](Player&) {};
    for (const Case& c : std::initializer_list<Case>{
             {"idle", {}, nothing, 0},
             {"make press", {kMake1}, nothing, 0},
             {"relief", {kUp1, kMake1}, [](Player& p) { p.bladder = 6; }, 0},
             {"throw request", {kThrow1}, [](Player& p) { p.stock = 1; }, 0},
             {"refused step forward", {kRight1}, nothing, 1},
             {"throw under way", {}, [](Player& p) { p.throw_timer = 2; }, 1},
             {"knock-back", {}, [](Player& p) { p.knockback = 2; }, 1},
             {"ball in flight",
              {},
              [](Player& p) {
                  // The case name says this slot and step setting is a ball in flight, which must
                  // cause a refresh.
                  p.slots = {'0', '1', '0', '\0'};
                  p.ball_step[1] = 5;
              },
              1},
         }) {
        SCOPED_TRACE(c.what);
        start();
        int presents = 0;
        play(2, [&](int n) {
            if (n == 1) {
                // Counted from after frame 1, so only the presents made in frame 2 are compared,
                // after the case's setup and keys.
                presents = host().presents();
                c.prepare(game().players[0]);
                for (int key : c.keys) game().keys.down(key);
            }
        });
        EXPECT_EQ(host().presents() - presents, c.presents);
    }
}

TEST_F(FrameTest, BladderFillsAtTheRateOfSunStepsAndHands) {
    struct Case {
        bool sun_low, active, three_balls;
        int period;
    };
    // Periods run from a base of 20 (sun high, idle, fewer balls): three balls take off 4,
    // activity adds 10, and a low sun takes off 10. For example, low, active and three balls give
    // 20 − 10 + 10 − 4 = 16.
    for (const Case& c : std::initializer_list<Case>{{false, false, false, 20},
                                                     {false, false, true, 16},
                                                     {false, true, false, 30},
                                                     {false, true, true, 26},
                                                     {true, false, false, 10},
                                                     {true, false, true, 6},
                                                     {true, true, false, 20},
                                                     {true, true, true, 16}}) {
        SCOPED_TRACE(::testing::Message() << "expected period " << c.period);
        start();
        // 320 = 16 × 20, so the sixty frames from 321 to 380 all fall at places 16 to 18, which
        // are low.
        const int first = c.sun_low ? 320 : 0;  // the sun's place 16 is the first low one
        game().frame_count = static_cast<std::int16_t>(first);
        if (c.three_balls) game().players[0].stock = 3;
        if (c.active) game().keys.down(kRight1);  // a refused step is a step all the same
        std::vector<int> filled_at, expected;
        int bladder = 0;
        play(60, [&](int) {
            // The frame count is recorded rather than the callback's frame number, so the periods
            // are measured against the game's own counter.
            if (game().players[0].bladder != bladder) filled_at.push_back(game().frame_count);
            bladder = game().players[0].bladder;
        });
        // For example, period 16 starting at 321 expects fills at 336, 352 and 368.
        for (int f = first + 1; f <= first + 60; ++f)
            if (f % c.period == 0) expected.push_back(f);
        EXPECT_EQ(filled_at, expected);
    }
}

TEST_F(FrameTest, RefusedMakePressIsStillActiveButReliefAndKnockBackAreNot) {
    struct Case {
        const char* what;
        int frame_count_before;
        std::vector<int> keys;
        std::function<void(Player&)> prepare;
        int bladder_after;
    };
    // Frame count 26: a multiple of the busy rate with three balls (26) but
    // not of the idle one (16); frame count 20: a multiple of the idle rate
    // with fewer balls (20) but not of the busy one (30).
    for (const Case& c : std::initializer_list<Case>{
             {"refused make press at 26",
              25,
              {kMake1},
              [](Player& p) {
                  p.stock = 3;
                  p.bladder = 4;
              },
              5},
             {"relief at 20", 19, {kUp1, kMake1}, [](Player& p) { p.bladder = 4; }, 3},
             {"knock-back at 20",
              19,
              {},
              [](Player& p) {
                  p.knockback = 1;
                  p.bladder = 4;
              },
              5}}) {
        SCOPED_TRACE(c.what);
        start();
        // The frame counter advances in the frame, so 25 becomes 26 and 19 becomes 20, as the
        // comment above requires.
        game().frame_count = static_cast<std::int16_t>(c.frame_count_before);
        // Starting at 5, the frame either advances the timer to 6 or a make press restarts it at
        // 1.
        game().players[0].melt_timer = 5;
        c.prepare(game().players[0]);
        for (int key : c.keys) game().keys.down(key);
        play(1);
        EXPECT_EQ(game().players[0].bladder, c.bladder_after);
        const bool make_press = c.keys == std::vector<int>{kMake1};
        // Only the refused make press case has exactly {kMake1} as its keys; relief and knock-back
        // leave melting to run on.
        EXPECT_EQ(game().players[0].melt_timer, make_press ? 1 : 6) << "a make press restarts melting";
    }
}

TEST_F(FrameTest, HeldSpaceOpensThePauseWithThreeBeepsAndTheRoundGoesOnAfterwards) {
    test::TempFolder folder;
    // Space is held from 95 to 130, the screen is shot at 150 while paused, Z is tapped at 160,
    // and space is pressed again from 200 to 240 to resume.
    start(at(95, "down SPACE") + at(130, "up SPACE") + at(150, "shot pause.png") + at(160, "tap Z") +
          at(200, "down SPACE") + at(240, "up SPACE"));
    host().keep_shots_in(folder.path);
    play(3);
    ASSERT_EQ(log.beeps.size(), 3u);
    // The second frame ends at 100 ms, so the pause opens there even though space went down at 95.
    EXPECT_EQ(log.beeps[0], kRoundStart + 100) << "at the end of the second frame";
    EXPECT_EQ(log.beeps[1], kRoundStart + 130) << "when the space key is up";
    EXPECT_GE(log.beeps[2], kRoundStart + 200) << "when it is pressed again";
    EXPECT_LE(log.beeps[2], kRoundStart + 201);
    // The third frame's base tick comes only after the release at 240, so the pause holds back the
    // round's clock.
    EXPECT_GE(log.frames[2].base_tick, kRoundStart + 240) << "play goes on once it is released";
    EXPECT_EQ(game().players[0].make_progress, 0) << "keys tapped in the pause are forgotten";

    const Image paused = test::read_png(folder.file("pause.png"));
    // These points sample the pause panel, its dark edge, title tab and text area in the shot
    // taken at 150.
    EXPECT_EQ(paused.at(179, 236), palette(15));
    EXPECT_EQ(paused.at(332, 261), palette(8));
    EXPECT_EQ(paused.at(207, 229), palette(15)) << "the title tab";
    EXPECT_EQ(paused.at(181, 245), palette(15));
    EXPECT_EQ(paused.at(257, 245), palette(15));
    // After the pause, the whole panel area from 179,229 to 332,261 is cleared back to 0.
    for (int y = 229; y <= 261; ++y)
        for (int x = 179; x <= 332; ++x) ASSERT_EQ(game().PicScreen.Point(x, y), 0u) << "erased";
    EXPECT_EQ(game().PicScreen.FontSize, 21) << "the round's own font again";
    EXPECT_EQ(game().PicScreen.FontBold, -1);
}

TEST_F(FrameTest, EscAbortsTheRoundOnlyWhileThePauseWaitsForTheResumePress) {
    struct Case {
        const char* what;
        std::string events;
        int result, beeps;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"in a frame", at(60, "tap ESC"), 0, 0},
             {"while the opening press is held",
              at(95, "down SPACE") + at(110, "tap ESC") + at(130, "up SPACE"), 10, 3},
             {"waiting for the resume press", at(95, "down SPACE") + at(130, "up SPACE") + at(160, "tap ESC"),
              10, 3},
             {"after the resume press",
              at(95, "down SPACE") + at(130, "up SPACE") + at(200, "down SPACE") + at(210, "tap ESC") +
                  at(240, "up SPACE"),
              0, 3},
             {"a tap of space opens the pause too", at(90, "tap SPACE") + at(160, "tap ESC"), 10, 3}}) {
        SCOPED_TRACE(c.what);
        start(c.events);
        play(4);
        EXPECT_EQ(game().round_result, c.result);
        // An abort (result 10) ends the round after the second frame, in whose pause ESC was read;
        // otherwise all four frames run.
        EXPECT_EQ(frames_played(), c.result == 10 ? 2 : 4);
        EXPECT_EQ(log.beeps.size(), static_cast<std::size_t>(c.beeps));
        EXPECT_EQ(game().pause_flag, 0);
    }
}

TEST_F(FrameTest, TapOfSpaceSoundsTheFirstTwoBeepsTogether) {
    start(at(90, "tap SPACE") + at(200, "down SPACE") + at(230, "up SPACE"));
    play(3);
    ASSERT_EQ(log.beeps.size(), 3u);
    // A tap at 90 is both down and up before the second frame ends, so both beeps fall at 100.
    EXPECT_EQ(log.beeps[0], kRoundStart + 100);
    EXPECT_EQ(log.beeps[1], kRoundStart + 100);
    EXPECT_GE(log.beeps[2], kRoundStart + 200);
}

TEST_F(FrameTest, ComputersPressDueInAKnockBackDoesNotCountAfterIt) {
    start();
    game().cpu_level = 5;  // presses every second frame
    game().cpu_pace_set();
    std::vector<int> progress;
    play(6, [&](int n) {
        // Progress is recorded after each frame, and the knock-back is set after frame 2 so it
        // covers frame 3.
        progress.push_back(game().players[1].make_progress);
        if (n == 2) game().players[1].knockback = 1;  // frame 3 is not the computer's own
    });
    // Presses fall due at frame counts 2, 4 and 6; the one at 4 follows the
    // press of the last frame it was asked in, so it is no fresh press.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 1, 1, 1, 2}));
    EXPECT_EQ(game().cpu_mode, 1);
}

TEST_F(FrameTest, PressingComputerAtTouchingDistanceMarksTimeInsteadOfThrowing) {
    start();
    game().cpu_level = 3;
    game().cpu_pace_set();
    game().players[1].stock = 1;  // and Player1 has none
    std::set<int> places;
    // The x of the right player is collected after every frame; a single value of 256 means it
    // never moved over three frames.
    play(3, [&](int) { places.insert(game().players[1].x); });
    EXPECT_EQ(places, std::set<int>{256});
    EXPECT_EQ(game().cpu_action, 4);
    EXPECT_EQ(game().players[1].throw_timer, 0);
}

}  // namespace
}  // namespace vuro
