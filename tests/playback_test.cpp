// A recording watched with its remote control: a jump back, a jump on and
// a start again show and trace, from where they land, what playing straight
// through showed and traced; a step plays one frame.
#include "session/playback.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/trace.h"
#include "test_support.h"

namespace vuro {
namespace {

// A match against the computer with the player's keys pressed at random,
// the space key held now and then to pause: 70 seconds in all.
std::string recording() {
    static const char* const kKeys[] = {"X", "C", "D", "Z", "A", "SPACE"};
    std::mt19937 random(7);
    std::string script = "3100 down RIGHT\n3150 up RIGHT\n3500 down SPACE\n3600 up SPACE\n";
    for (int ms = 12'500; ms < 69'000; ms += 100 + static_cast<int>(random() % 400)) {
        const char* key = kKeys[random() % std::size(kKeys)];
        script += std::to_string(ms) + " down " + key + "\n" + std::to_string(ms + 60) + " up " + key + "\n";
    }
    return script + "70000 end\n";
}

// The trace, and a hash of the screen's pixels at the end of every frame.
struct FilmedTrace : Trace {
    using Trace::Trace;
    void frame_ended(const Game& game, std::int32_t base_tick) override {
        Trace::frame_ended(game, base_tick);
        screens.push_back(test::picture_hash(game.PicScreen.image()));
    }
    std::vector<std::size_t> screens;
};

struct Watching {
    explicit Watching(std::size_t most_marks = Playback::kMostMarks)
        : host(test::script(recording())),
          game(test::game_on(VURO_DATA_DIR, &trace)),
          playback(game, host, most_marks) {}

    // What was traced and filmed since the last call.
    struct Since {
        std::string trace;
        std::vector<std::size_t> screens;
        bool operator==(const Since&) const = default;
    };
    Since since_last() {
        std::fflush(file.get());
        const long end = std::ftell(file.get());
        std::string text(static_cast<std::size_t>(end - read), '\0');
        std::fseek(file.get(), read, SEEK_SET);
        const std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
        text.resize(got);
        std::fseek(file.get(), end, SEEK_SET);
        read = end;
        Since since{text, {trace.screens.begin() + static_cast<long>(screens_seen), trace.screens.end()}};
        screens_seen = trace.screens.size();
        return since;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::tmpfile(), &std::fclose};
    long read = 0;
    std::size_t screens_seen = 0;
    ScriptedHost host;
    FilmedTrace trace{file.get(), host.clock()};
    Game game;
    Playback playback;
};

// What playing straight through shows and traces from game millisecond `ms` on.
Watching::Since straight_from(std::int64_t ms) {
    Watching straight;
    straight.playback.play(ms);
    straight.since_last();
    EXPECT_EQ(straight.playback.play(), ExitReason::script_end);
    return straight.since_last();
}

TEST(PlaybackTest, AJumpShowsAndTracesFromWhereItLandsWhatPlayingStraightThroughDid) {
    struct Case {
        const char* what;
        std::int64_t played_to;
        std::optional<ExitReason> (Playback::*jump)();
        std::int64_t lands_at;
    };
    const Case cases[] = {
        {"back", 41'234, &Playback::back, 36'234},
        {"back past a mark", 30'004, &Playback::back, 25'004},
        {"on", 12'000, &Playback::forward, 17'000},
        {"from the start", 52'000, &Playback::restart, 0},
    };
    // Three marks at the most: by 41 s the marks are 40 s apart, and a jump
    // back plays on from further back.
    for (const std::size_t most_marks : {Playback::kMostMarks, std::size_t{3}})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(most_marks == 3 ? ", few marks" : ""));
            Watching watching(most_marks);
            ASSERT_FALSE(watching.playback.play(c.played_to));
            ASSERT_FALSE((watching.playback.*c.jump)());
            EXPECT_EQ(watching.playback.now(), c.lands_at);
            watching.since_last();
            EXPECT_EQ(watching.playback.play(), ExitReason::script_end);
            const Watching::Since after_jump = watching.since_last();
            const Watching::Since straight = straight_from(c.lands_at);
            EXPECT_EQ(after_jump.trace, straight.trace);
            EXPECT_GT(after_jump.screens.size(), 100u);
            EXPECT_TRUE(after_jump.screens == straight.screens) << "the pictures of every frame";
        }
}

TEST(PlaybackTest, AStepPlaysOneFrameOfARoundOrAFramesTimeElsewhere) {
    Watching watching;
    ASSERT_FALSE(watching.playback.play(1000));  // the title
    ASSERT_FALSE(watching.playback.step_frame());
    EXPECT_EQ(watching.playback.now(), 1050);

    ASSERT_FALSE(watching.playback.play(20'000));  // a round
    ASSERT_FALSE(watching.playback.step_frame());  // to the start of the next frame
    for (int step = 1; step <= 3; ++step) {
        const std::size_t frames = watching.trace.screens.size();
        const std::int16_t frame_count = watching.game.frame_count;
        ASSERT_FALSE(watching.playback.step_frame());
        EXPECT_EQ(watching.trace.screens.size(), frames + 1) << "step " << step;
        EXPECT_EQ(watching.game.frame_count, frame_count + 1) << "step " << step;
        EXPECT_EQ(watching.game.where().stage, Stage::frame) << "before the next frame";
    }
}

}  // namespace
}  // namespace vuro
