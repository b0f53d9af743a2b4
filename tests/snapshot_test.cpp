// A snapshot of everything: taken at any moment and put back, into the same
// game or a fresh one, the game goes on exactly as it went on the first time;
// and its hash sees every value it holds.
#include <algorithm>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "game/fields.h"
#include "test_support.h"

namespace vuro {
namespace {

// ---- The hash sees every value ----

// Calls `visit` with every value of `value` that decides what the game does
// next, walking structs member by member as the hash does, so that a member
// added to any of them is visited too. Of a picture's pixels, the first and
// the last stand for all (a surface that loaded none has none).
template <typename T, typename Visit>
void each_value(T& value, Visit& visit) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        visit(value);
    } else if constexpr (std::is_same_v<T, Image>) {
        visit(value.width), visit(value.height);
        if (!value.pixels.empty()) visit(value.pixels.front()), visit(value.pixels.back());
    } else if constexpr (requires { typename T::element_type; }) {
        // A part snapshots share is changed in a copy of the snapshot's own.
        auto own = std::make_shared<std::remove_const_t<typename T::element_type>>(*value);
        value = own;
        each_value(*own, visit);
    } else if constexpr (requires {
                             value.size();
                             value[0];
                         }) {
        for (auto& element : value) each_value(element, visit);
    } else {
        fields::for_each(value, [&](auto& member) { each_value(member, visit); });
    }
}

TEST(SnapshotTest, EveryValueOfTheSnapshotChangesItsHash) {
    test::GameOnScript run("3100 down SPACE\n3200 up SPACE\n20000 end\n");
    ASSERT_TRUE(run.run_to(Stage::frame, [&] { return run.game.frame_count == 30; }));
    GameSnapshot snapshot = run.game.snapshot();
    const std::uint64_t base = snapshot_hash(snapshot);
    int values = 0, unseen = 0;
    auto change = [&](auto& value) {
        const auto before = value;
        using Value = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, bool>)
            value = !value;
        else if constexpr (std::is_enum_v<Value>)
            value = static_cast<Value>(static_cast<std::underlying_type_t<Value>>(value) ^ 1);
        else
            value = static_cast<Value>(value + 1);
        ++values;
        if (snapshot_hash(snapshot) == base) ++unseen;
        value = before;
    };
    each_value(snapshot, change);
    EXPECT_EQ(unseen, 0) << "of " << values << " values";
    EXPECT_GT(values, 700) << "the walk reached the keys (512 values) and the tables";
    EXPECT_EQ(snapshot_hash(snapshot), base);
}

// ---- Going on from a snapshot ----

// A random session of `minutes`: presses, releases and taps of every key
// the game reads but ESC, now quick, now slow, the space key most often, so
// that matches start, rounds are played and paused.
std::string random_session(std::uint32_t seed, int minutes) {
    static const char* const kKeys[] = {"X",     "C",         "D",         "Z",        "A",    "PERIOD",
                                        "SLASH", "SEMICOLON", "BACKSLASH", "RBRACKET", "LEFT", "RIGHT",
                                        "UP",    "DOWN",      "SPACE",     "SPACE",    "SPACE"};
    static const int kGaps[] = {1, 2, 5, 20, 50, 90, 200, 400, 1000};
    static const char* const kVerbs[] = {"down", "up", "tap", "tap"};
    std::mt19937 random(seed);
    const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    const int end = minutes * 60'000;
    std::string script;
    for (int ms = pick(kGaps); ms < end; ms += pick(kGaps)) {
        script += std::to_string(ms) + " " + pick(kVerbs) + " " + pick(kKeys) + "\n";
    }
    return script + std::to_string(end) + " end\n";
}

// What a step did and where it left the game: the same steps in the same
// order are the same session.
struct StepRecord {
    std::uint32_t tick;
    std::uint64_t state;  // the state's hash; the whole snapshot's every thousandth step
    ProgramPoint where;
    int refreshes;
    std::vector<Cue> cues;
    bool operator==(const StepRecord&) const = default;
};

// A session on the scripted host, step by step, as the session loop runs it.
struct Session {
    explicit Session(const std::string& script) : host(test::script(script)), game(test::game_on()) {}

    // Runs until the program ends, or `steps` steps were made.
    void play(std::size_t steps = SIZE_MAX) {
        for (std::size_t n = 0; n < steps && !game.ended(); ++n) {
            const GameStep& step = step_game(game, host);
            show_step(game, step, host, screen_left);
            const std::uint64_t hash = log.size() % 1000 == 0 ? game.hash() : state_hash(game.state());
            log.push_back({host.tick_count(), hash, game.where(), step.refreshes, step.cues});
            if (step.needs_time) host.try_pump(step.block_ms);
        }
    }

    ScriptedHost host;
    Game game;
    int screen_left = 8;
    std::vector<StepRecord> log;
};

// A round against the computer paused and given up with ESC, then the
// farewell from the title.
constexpr const char* kGivenUp =
    "3100 down RIGHT\n3150 up RIGHT\n3500 down SPACE\n3600 up SPACE\n20000 down SPACE\n20100 up SPACE\n"
    "21000 tap ESC\n30000 tap ESC\n40000 end\n";

TEST(SnapshotTest, PutBackAtRandomMomentsTheGameGoesOnAsItWent) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::string script = seed < 4 ? random_session(seed, 4) : kGivenUp;
        Session first(script);
        first.play();
        if (seed < 4) {
            ASSERT_GT(first.log.size(), 200'000u) << "the session ran its four minutes";
        } else {
            ASSERT_EQ(first.game.where().exit, ExitReason::quit) << "the farewell came";
        }

        std::mt19937 random(seed);
        for (int moment = 0; moment < 4; ++moment) {
            const std::size_t at = random() % first.log.size();
            SCOPED_TRACE(at);
            // The moment again, then a snapshot of it and of the host (the
            // clock and the events still to come; the sessions take no shots).
            Session again(script);
            again.play(at);
            const GameSnapshot snapshot = again.game.snapshot();
            const ScriptedHost host_then = again.host;
            const std::size_t steps_to_go = first.log.size() - at;

            // Going on from the snapshot taken, then after putting it back
            // into the same game, then into a fresh one.
            again.play();
            again.game.restore(snapshot);
            again.host = host_then;
            again.log.resize(at);
            again.play();
            Session fresh(script);
            fresh.host = host_then;
            fresh.game.restore(snapshot);
            fresh.log = std::vector<StepRecord>(first.log.begin(), first.log.begin() + static_cast<long>(at));
            fresh.play();

            ASSERT_EQ(again.log.size(), first.log.size());
            EXPECT_TRUE(std::equal(again.log.begin() + static_cast<long>(at), again.log.end(),
                                   first.log.begin() + static_cast<long>(at)))
                << "put back into the same game, " << steps_to_go << " steps";
            EXPECT_TRUE(fresh.log == first.log) << "put back into a fresh game";
            EXPECT_TRUE(fresh.game.PicScreen.image().pixels == first.game.PicScreen.image().pixels);
            EXPECT_TRUE(fresh.game.PicGrp.image().pixels == first.game.PicGrp.image().pixels);
        }
    }
}

}  // namespace
}  // namespace vuro
