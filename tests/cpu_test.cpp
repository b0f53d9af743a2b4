// The computer opponent: how often each grade decides and presses, and the decision of one call,
// rule by rule, including which rule wins when several apply.
#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Over ten seconds of frames, how often each grade decides its walk anew
// (turning a walk back into one forward at a distance) and presses to make
// a ball while it stocks up: grade 1 every 60 frames and every 4th, grade 2
// every 20 and 4th, grade 3 every 60 and 3rd, grade 4 every 20 and 4th,
// grade 5 every 10 and every other frame.
TEST(CpuPaceTest, GradesDecideTheirWalkAndPressAsOftenAsTheirGradeSays) {
    // The expected counts over the 600 frames below, for example grade 1 decides its walk every 60
    // frames and presses every 4th, giving 600 / 60 = 10 and 600 / 4 = 150.
    struct Case {
        int level, walk_decisions, make_presses;
    };
    // Grade 3 gives 600 / 60 = 10 walk decisions and 600 / 3 = 200 presses; grade 5 gives 600 / 10
    // = 60 and 600 / 2 = 300.
    for (const Case& c : {Case{1, 10, 150}, {2, 30, 150}, {3, 10, 200}, {4, 30, 150}, {5, 60, 300}}) {
        test::GameOnScript run;
        Game& game = run.game;
        game.cpu_level = static_cast<std::uint8_t>(c.level);
        game.cpu_pace_set();
        Player& cpu = game.players[1];
        // The human stays armed at x 100, past x 64, so the grades that press an unarmed or
        // cornered opponent do not turn every frame into a forward step.
        game.players[0].x = 100;
        game.players[0].stock = 2;
        cpu.x = 300;                               // far: a walk decided anew goes forward
        std::copy_n("010", 3, cpu.slots.begin());  // its own ball in the air: no throw
        int walks = 0, presses = 0;
        // Frames run 1 to 600 and skip frame 0, which is a decision frame of its own, so each
        // multiple of the pace is counted exactly once.
        for (std::int16_t frame = 1; frame <= 600; ++frame) {
            game.frame_count = frame;
            // First probe: balls in hand and a walk back as the last action, so step_forward comes
            // back only when the walk is decided anew on this frame.
            cpu.stock = 2;
            game.cpu_mode = CpuMode::fighting;
            game.cpu_action = CpuAction::step_back;
            walks += game.cpu_thinking() == CpuAction::step_forward;
            // Second probe on the same frame: with no ball the opponent restocks, and after a
            // stand only a press frame returns make; the mode is reset because the first probe's
            // call may have changed it.
            cpu.stock = 0;
            game.cpu_mode = CpuMode::fighting;
            game.cpu_action = CpuAction::stand;
            presses += game.cpu_thinking() == CpuAction::make;
        }
        EXPECT_EQ(walks, c.walk_decisions) << "grade " << c.level;
        EXPECT_EQ(presses, c.make_presses) << "grade " << c.level;
    }
}

// The state a decision reads. The defaults are a calm moment: a grade 1
// opponent 200 pixels away with balls in hand, between decision frames.
struct Situation {
    // Grade of the opponent; decide sets it and recomputes the pace before anything else.
    int level = 1;
    int frame_count = 1;
    int human_x = 100, cpu_x = 300;
    int cpu_stock = 2, human_stock = 2;
    // Three characters copied into the opponent's slots; a '1' is a ball of its own in the air,
    // which blocks the throw rule.
    const char* cpu_slots = "000";
    int cpu_bladder = 0, human_knockback = 0;
    // Plain numbers as the cases use them: action 0 nothing, 1 make press, 2 relief press, 3 walk
    // back, 4 walk forward, 5 throw; mode 0 play, 1 restocking, 2 relief.
    int last_action = 0, mode = 0;
};

// Action and mode are compared together, so a case fails when either differs; the operator below
// prints both in the failure message.
struct Decision {
    int action, mode;
    bool operator==(const Decision&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Decision& d) {
    return out << "{action " << d.action << ", mode " << d.mode << "}";
}

// Each situation gets a fresh game, so no state from an earlier case reaches this decision; only
// the fields of Situation are set.
Decision decide(const Situation& s) {
    test::GameOnScript run;
    Game& game = run.game;
    game.cpu_level = static_cast<std::uint8_t>(s.level);
    game.cpu_pace_set();
    game.frame_count = static_cast<std::int16_t>(s.frame_count);
    Player& human = game.players[0];
    Player& cpu = game.players[1];
    human.x = static_cast<std::int16_t>(s.human_x);
    cpu.x = static_cast<std::int16_t>(s.cpu_x);
    human.stock = static_cast<std::uint8_t>(s.human_stock);
    cpu.stock = static_cast<std::uint8_t>(s.cpu_stock);
    std::copy_n(s.cpu_slots, 3, cpu.slots.begin());
    cpu.bladder = static_cast<std::uint8_t>(s.cpu_bladder);
    human.knockback = static_cast<std::uint8_t>(s.human_knockback);
    game.cpu_action = static_cast<std::uint8_t>(s.last_action);
    game.cpu_mode = static_cast<std::uint8_t>(s.mode);
    // The returned action must equal the kept cpu_action, because the next call reads it as the
    // last action, which is how a walk goes on.
    const int action = game.cpu_thinking();
    EXPECT_EQ(action, game.cpu_action) << "the action returned is the one kept";
    return {action, game.cpu_mode};
}

struct Case {
    const char* what;
    Situation situation;
    Decision expected;
};

// Every case is checked with EXPECT, so one wrong decision does not hide the others; the label
// names the failing case.
void expect_decisions(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(decide(c.situation), c.expected) << c.what;
}

// At frame 1 no grade 1 decision is due: walks (3, 4) carry over, while make, relief and throw
// last one call and fall back to 0.
TEST(CpuDecisionTest, WalksKeepGoingOneFrameActionsLastOneCall) {
    expect_decisions({
        {"nothing to do", {}, {0, 0}},
        {"a walk back goes on", {.last_action = 3}, {3, 0}},
        {"a walk forward goes on", {.last_action = 4}, {4, 0}},
        {"a throw is not repeated", {.last_action = 5}, {0, 0}},
        {"a make press is not repeated", {.last_action = 1}, {0, 0}},
        {"a relief press is not repeated", {.last_action = 2}, {0, 0}},
    });
}

// The gap is cpu_x minus human_x: 264 - 100 = 164 is above 160 and approaches, 260 - 100 = 160
// backs off; beyond x 400 it approaches even at frame 1, between decision frames.
TEST(CpuDecisionTest, WalkingIsDecidedByTheGapOnEveryPaceFrame) {
    // A ball of its own in the air keeps the throw rule out of the way.
    expect_decisions({
        {"gap above 160: approach",
         {.frame_count = 60, .human_x = 100, .cpu_x = 264, .cpu_slots = "010", .last_action = 3},
         {4, 0}},
        {"gap 160: back off",
         {.frame_count = 60, .human_x = 100, .cpu_x = 260, .cpu_slots = "010", .last_action = 4},
         {3, 0}},
        {"frame 0 is a decision frame",
         {.frame_count = 0, .human_x = 100, .cpu_x = 300, .cpu_slots = "010"},
         {4, 0}},
        {"grade 1 waits 60 frames",
         {.frame_count = 20, .cpu_x = 300, .cpu_slots = "010", .last_action = 3},
         {3, 0}},
        {"grade 2 decides every 20",
         {.level = 2, .frame_count = 20, .cpu_x = 300, .cpu_slots = "010", .last_action = 3},
         {4, 0}},
        {"beyond x 400: approach",
         {.human_x = 200, .cpu_x = 404, .cpu_slots = "010", .last_action = 3},
         {4, 0}},
        {"at x 400: not yet", {.human_x = 200, .cpu_x = 400, .cpu_slots = "010", .last_action = 3}, {3, 0}},
    });
}

// With human_x 100, gaps 32, 36, 140 and 180 throw, while 40 and 136 between them and 184 beyond
// do not; on frame 60 a throw wins over the walk decision.
TEST(CpuDecisionTest, ThrowsOnlyAtHittingGapsWithNoBallOfItsOwnInTheAir) {
    expect_decisions({
        {"gap 140", {.cpu_x = 240}, {5, 0}},
        {"gap 180", {.cpu_x = 280}, {5, 0}},
        {"gap 36", {.cpu_x = 136}, {5, 0}},
        {"gap 32, touching", {.cpu_x = 132}, {5, 0}},
        {"gap 136", {.cpu_x = 236, .last_action = 3}, {3, 0}},
        {"gap 184", {.cpu_x = 284}, {0, 0}},
        {"gap 40", {.cpu_x = 140}, {0, 0}},
        {"a ball of its own in the air", {.cpu_x = 240, .cpu_slots = "001"}, {0, 0}},
        {"a throw beats a walk decision", {.frame_count = 60, .cpu_x = 240}, {5, 0}},
    });
}

// No ball enters restocking (mode 1) and presses only on the grade's press frames (grade 1 on 4,
// grade 3 on 3, grade 5 on 2); with three in hand it still presses this call but returns to mode
// 0.
TEST(CpuDecisionTest, RestocksFromNoBallUntilThreeOnEveryPressFrame) {
    expect_decisions({
        {"out of balls: press on a pace frame", {.frame_count = 4, .cpu_x = 240, .cpu_stock = 0}, {1, 1}},
        {"between presses nothing, not even a walk",
         {.frame_count = 5, .cpu_stock = 0, .last_action = 4},
         {0, 1}},
        {"grade 3 presses every 3 frames", {.level = 3, .frame_count = 3, .cpu_stock = 0}, {1, 1}},
        {"grade 5 every 2", {.level = 5, .frame_count = 2, .cpu_stock = 0, .human_stock = 0}, {1, 1}},
        {"still restocking with one ball",
         {.frame_count = 8, .cpu_x = 240, .cpu_stock = 1, .mode = 1},
         {1, 1}},
        {"three in hand: back to play after this call",
         {.frame_count = 8, .cpu_stock = 3, .mode = 1},
         {1, 0}},
    });
}

// From grade 3 a knocked-back, unarmed (grade 5 case) or cornered opponent, at x 64 or less, draws
// a forward step where grade 2 or x 65 throws; restocking at a pressing grade keeps mode 1 while
// it steps forward.
TEST(CpuDecisionTest, HigherGradesPressAnOpponentWhoIsDownOrUnarmedOrCornered) {
    expect_decisions({
        {"grade 3, opponent knocked back", {.level = 3, .cpu_x = 240, .human_knockback = 4}, {4, 0}},
        {"grade 2 does not press", {.level = 2, .cpu_x = 240, .human_knockback = 4}, {5, 0}},
        {"pressing beats restocking",
         {.level = 4, .frame_count = 4, .cpu_stock = 0, .human_knockback = 1},
         {4, 1}},
        {"opponent without balls", {.level = 5, .frame_count = 1, .cpu_x = 240, .human_stock = 0}, {4, 0}},
        {"neither has a ball: restock",
         {.level = 5, .frame_count = 2, .cpu_stock = 0, .human_stock = 0},
         {1, 1}},
        {"opponent at x 64", {.level = 3, .human_x = 64, .cpu_x = 244}, {4, 0}},
        {"opponent at x 65", {.level = 3, .human_x = 65, .cpu_x = 245}, {5, 0}},
    });
}

// Bladder 28 puts it in relief (mode 2), whose presses override pressing a knocked-back opponent;
// below full it goes on unless out of balls, and at 0 it presses once more and returns to play.
TEST(CpuDecisionTest, FullBladderTurnsEverythingToReliefUntilEmpty) {
    expect_decisions({
        {"full: relief press on a pace frame",
         {.level = 5, .frame_count = 2, .cpu_x = 240, .cpu_bladder = 28, .human_knockback = 3},
         {2, 2}},
        {"full: nothing between presses",
         {.level = 5, .frame_count = 3, .cpu_x = 240, .cpu_bladder = 28},
         {0, 2}},
        {"relief goes on below full", {.frame_count = 4, .cpu_bladder = 9, .mode = 2}, {2, 2}},
        {"out of balls below full: restocking takes over",
         {.frame_count = 4, .cpu_stock = 0, .cpu_bladder = 9, .mode = 2},
         {1, 1}},
        {"empty: back to play after this call", {.frame_count = 4, .cpu_bladder = 0, .mode = 2}, {2, 0}},
        {"empty with a ball: restocking is not resumed",
         {.frame_count = 5, .cpu_stock = 1, .mode = 2},
         {0, 0}},
    });
}

}  // namespace
}  // namespace vuro
