// A game that plays ahead of its friend's keys: a key that comes late takes
// its place among those that happened; held lines go out once sure and are
// forgotten when the game goes back; and a session whose friend's keys all
// come late shows, after each correction, the picture the same keys on time
// show, and traces and records what they trace and record; its player hears
// a corrected past once, and only what began within a frame.
#include "session/rollback.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "session/session_recorder.h"
#include "session/trace.h"
#include "test_support.h"

namespace vuro {
namespace {

TEST(ScriptPlayerTest, AKeyThatCameLateTakesItsPlaceAmongThoseThatHappened) {
    constexpr int kLate = 90;  // Z among X's
    struct Case {
        const char* what;
        ScriptEvent late;
        int rank;
        bool among_happened;
        std::vector<std::int64_t> order;  // the events' milliseconds, the late one's as 0, the end's last
    };
    // 100 and 200 happened, 300 is to come; within a millisecond the lower
    // rank comes first.
    const Case cases[] = {
        {"before all", {50, ScriptVerb::tap, kLate, {}}, 1, true, {0, 100, 200, 300, 301}},
        {"between two that happened", {150, ScriptVerb::tap, kLate, {}}, 1, true, {100, 0, 200, 300, 301}},
        {"after its millisecond's own, first to come",
         {200, ScriptVerb::tap, kLate, {}},
         1,
         false,
         {100, 200, 0, 300, 301}},
        {"before its millisecond's friend",
         {200, ScriptVerb::tap, kLate, {}},
         -1,
         true,
         {100, 0, 200, 300, 301}},
        {"to come", {250, ScriptVerb::tap, kLate, {}}, 1, false, {100, 200, 0, 300, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptPlayer keys(test::script("100 tap X\n200 tap X\n300 tap X\n"));
        ASSERT_TRUE(keys.next_event(250));
        ASSERT_TRUE(keys.next_event(250));
        EXPECT_EQ(keys.add_late(c.late, c.rank), c.among_happened);
        EXPECT_EQ(keys.position(), c.among_happened ? 3u : 2u) << "what comes next stays what came next";
        std::vector<std::int64_t> order;
        keys.seek(0);
        keys.on_happening(
            [&](const ScriptEvent& event) { order.push_back(event.key == kLate ? 0 : event.ms); });
        while (keys.next_event(1000)) {
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST(HeldLinesTest, LinesGoOutOnceSureAndThoseOfAPastPlayedOverAreForgotten) {
    std::string out;
    HeldLines lines([&out](const std::string& line) { out += line; });
    lines.add("a", 5);  // not held yet: out at once
    lines.hold();
    lines.add("b", 10);
    lines.add("c", 20);
    lines.add("d", 30);
    lines.confirm(19);
    EXPECT_EQ(out, "ab");
    lines.forget_after(15);  // the game went back to 15 and plays on from there
    lines.add("b", 10);      // out already: not again
    lines.add("c", 20);
    lines.add("e", 25);
    lines.confirm(100);
    EXPECT_EQ(out, "abce");
    EXPECT_EQ(lines.held(), 0u);
}

// The pictures a correction shows, by the millisecond it played over to.
struct FilmingCorrections : ScriptedHost {
    using ScriptedHost::ScriptedHost;
    void go_back(Position position) override {
        ScriptedHost::go_back(position);
        corrected = true;
    }
    void present() override {
        ScriptedHost::present();
        if (corrected) shown[elapsed_ms()] = test::picture_hash(*screen());
        corrected = false;
    }
    bool corrected = false;
    std::map<std::int64_t, std::size_t> shown;
};

// The pictures at the given milliseconds, once the game played each.
struct FilmingMoments : ScriptedHost {
    FilmingMoments(std::vector<ScriptEvent> script, std::map<std::int64_t, std::size_t> moments)
        : ScriptedHost(std::move(script)), filmed(std::move(moments)) {}
    Pump try_pump(std::uint32_t block_ms) override {
        if (const auto moment = filmed.find(elapsed_ms()); moment != filmed.end())
            moment->second = test::picture_hash(*screen());
        return ScriptedHost::try_pump(block_ms);
    }
    std::map<std::int64_t, std::size_t> filmed;
};

// A round: Player1 starts the match against a second player and makes and
// throws; the right player steps out of the field for a ring-out, throws and
// makes.
constexpr std::string_view kPlayer1 =
    "3100 down SPACE\n3200 up SPACE\n12190 tap X\n12300 tap Z\n12399 tap X\n12400 tap Z\n12500 tap Z\n12600 "
    "tap Z\n12700 tap A\n"
    "13000 down D\n13500 up D\n20000 down SPACE\n20100 up SPACE\n";
constexpr std::string_view kRightPlayer =
    "9000 tap BACKSLASH\n12200 down SLASH\n12400 tap BACKSLASH\n12500 tap BACKSLASH\n12800 tap RBRACKET\n"
    "16000 up SLASH\n21000 tap BACKSLASH\n25000 down PERIOD\n26000 up PERIOD\n";
constexpr std::string_view kEnd = "30000 end\n";

// The same keys on time, as one script: within a millisecond Player1's first.
std::string on_time(std::string_view player1 = kPlayer1, std::string_view right_player = kRightPlayer) {
    std::multimap<std::int64_t, std::string> lines;
    for (const std::string_view keys : {player1, right_player})
        for (const ScriptEvent& event : test::keys_of(keys)) lines.emplace(event.ms, script_line(event));
    std::string script;
    for (const auto& [ms, line] : lines) script += line + "\n";
    return script + std::string(kEnd);
}

struct Written {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace{std::tmpfile(), &std::fclose};
    std::string record_path =
        ::testing::TempDir() + "rollback-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    std::string text(std::FILE* file) {
        std::fflush(file);
        std::rewind(file);
        std::string all;
        for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
        return all;
    }
    std::string recording() {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::fopen(record_path.c_str(), "rb"),
                                                             &std::fclose};
        return text(file.get());
    }
    ~Written() { std::remove(record_path.c_str()); }
};

TEST(RollbackTest, LateKeysCorrectedShowTraceAndRecordWhatTheSameKeysOnTimeDo) {
    for (const std::int64_t late_ms : {1, 75, 150, 400}) {
        SCOPED_TRACE("keys late by " + std::to_string(late_ms) + " ms");
        Written ahead_log;
        FilmingCorrections ahead_host;
        const std::vector<ScriptEvent> friend_keys_late = test::keys_of(kRightPlayer);
        test::LateFriend friend_keys(friend_keys_late, late_ms);
        ahead_host.play_online(friend_keys, test::script(std::string(kPlayer1) + std::string(kEnd)));
        std::string error;
        auto ahead_recorder = SessionRecorder::open(ahead_log.record_path, error);
        ahead_host.on_happening([&](const ScriptEvent& event) { ahead_recorder->write(event); });
        Trace ahead_trace(ahead_log.trace.get(), ahead_host.clock());
        Game ahead = test::game_on(VURO_DATA_DIR, &ahead_trace);
        CorrectionFigures figures;
        EXPECT_EQ(run_session_ahead(ahead, ahead_host, {&ahead_trace, ahead_recorder.get()}, &figures),
                  ExitReason::script_end);
        ahead_recorder.reset();

        Written on_time_log;
        FilmingMoments on_time_host(test::script(on_time()), ahead_host.shown);
        std::string on_time_error;
        auto on_time_recorder = SessionRecorder::open(on_time_log.record_path, on_time_error);
        on_time_host.on_happening([&](const ScriptEvent& event) { on_time_recorder->write(event); });
        Trace on_time_trace(on_time_log.trace.get(), on_time_host.clock());
        Game same_on_time = test::game_on(VURO_DATA_DIR, &on_time_trace);
        EXPECT_EQ(run_session(same_on_time, on_time_host, {&on_time_trace, on_time_recorder.get()}),
                  ExitReason::script_end);
        on_time_recorder.reset();

        EXPECT_EQ(figures.count, test::keys_of(kRightPlayer).size()) << "a correction for each late key";
        EXPECT_GE(figures.deepest_ms, late_ms);
        EXPECT_EQ(ahead_host.shown.size(), figures.count) << "each correction shows its picture";
        // Once every key up to the present has come, the corrected picture
        // is the one on time; keys still on their way are not yet in it.
        int compared = 0;
        for (const auto& [ms, picture] : ahead_host.shown) {
            const bool all_came = std::ranges::none_of(friend_keys_late, [&](const ScriptEvent& key) {
                return key.ms > ms - 1 - late_ms && key.ms <= ms;
            });
            if (!all_came) continue;
            EXPECT_EQ(picture, on_time_host.filmed[ms]) << "the picture corrected at " << ms << " ms";
            ++compared;
        }
        EXPECT_GE(compared, 5);
        const std::string trace = ahead_log.text(ahead_log.trace.get());
        EXPECT_TRUE(trace == on_time_log.text(on_time_log.trace.get())) << "the traces";
        EXPECT_NE(trace.find("\"wins\":[1,0]"), std::string::npos) << "the ring-out was played";
        EXPECT_NE(trace.find("\"exit\",\"t\":30000"), std::string::npos) << "to the end";
        EXPECT_EQ(ahead_log.recording(), on_time_log.recording());
    }
}

// Every sound a host is told to play, by the game millisecond it started
// at; and, for those a correction played, the millisecond it was heard at
// (the present it corrected up to).
struct HearingHost : ScriptedHost {
    using ScriptedHost::ScriptedHost;
    struct Heard {
        std::int64_t started;
        std::string sound;
        std::optional<std::int64_t> corrected_at;
    };
    void play_wav(const std::string& path) override { hear(path); }
    void beep() override { hear("beep"); }
    void go_back(Position position) override {
        ScriptedHost::go_back(position);
        correcting = true;
    }
    // A correction ends showing the present: the sounds it let through are heard now.
    void present() override {
        ScriptedHost::present();
        if (!correcting) return;
        for (Heard& sound : heard)
            if (!sound.corrected_at && sound.started < 0) sound = {-sound.started, sound.sound, elapsed_ms()};
        correcting = false;
    }
    void hear(const std::string& sound) {
        // While correcting, the start is noted negative until the present is known.
        heard.push_back({correcting ? -elapsed_ms() : elapsed_ms(), sound, std::nullopt});
    }
    bool correcting = false;
    std::vector<Heard> heard;
};

// What the player hears of a corrected past: each sound once; a sound of it
// that was not heard plays at once if it began within the last frame, and
// is dropped if older; a sound heard that the corrected past did not make
// cannot be taken back. So, against the same keys on time: with keys a
// millisecond late every sound is heard, none later than a frame after it
// began; with keys later than a frame, only sounds begun within a key's
// lateness may be missing or extra.
TEST(RollbackTest, ACorrectedPastIsHeardOnceAndOnlyWhatBeganWithinAFrame) {
    // Each makes a ball (a beep at the fourth press) and throws it; the
    // right player walks out of the field (a fall).
    constexpr std::string_view kMaking =
        "3100 down SPACE\n3200 up SPACE\n13000 tap Z\n13100 tap Z\n13200 tap Z\n13300 tap Z\n13500 tap A\n"
        "14000 tap Z\n14100 tap Z\n14200 tap Z\n14300 tap Z\n14400 tap A\n";
    constexpr std::string_view kFriendMaking =
        "13050 tap BACKSLASH\n13150 tap BACKSLASH\n13250 tap BACKSLASH\n13350 tap BACKSLASH\n"
        "13700 tap RBRACKET\n15000 down SLASH\n19000 up SLASH\n";
    HearingHost on_time_host(test::script(on_time(kMaking, kFriendMaking)));
    Game same_on_time = test::game_on(VURO_DATA_DIR);
    ASSERT_EQ(run_session(same_on_time, on_time_host, {}), ExitReason::script_end);
    std::multiset<std::pair<std::int64_t, std::string>> on_time;
    for (const HearingHost::Heard& sound : on_time_host.heard) on_time.emplace(sound.started, sound.sound);
    ASSERT_GE(on_time.size(), 6u) << "three balls made, a hit and the fall";
    const std::vector<ScriptEvent> friend_keys = test::keys_of(kFriendMaking);

    for (const std::int64_t late_ms : {1, 75, 150, 400}) {
        SCOPED_TRACE("keys late by " + std::to_string(late_ms) + " ms");
        HearingHost ahead_host;
        test::LateFriend late_friend(friend_keys, late_ms);
        ahead_host.play_online(late_friend, test::script(std::string(kMaking) + std::string(kEnd)));
        Game ahead = test::game_on(VURO_DATA_DIR);
        ASSERT_EQ(run_session_ahead(ahead, ahead_host, {}), ExitReason::script_end);
        // Whether a sound begun at `ms` could have been foreseen wrongly: a
        // friend's key before it had not yet come.
        const auto within_lateness = [&](std::int64_t ms) {
            return std::ranges::any_of(
                friend_keys, [&](const ScriptEvent& key) { return key.ms <= ms && ms <= key.ms + late_ms; });
        };
        std::multiset<std::pair<std::int64_t, std::string>> heard;
        int corrected = 0;
        for (const HearingHost::Heard& sound : ahead_host.heard) {
            ASSERT_GE(sound.started, 0) << sound.sound << ": a correction that showed nothing";
            EXPECT_EQ(heard.count({sound.started, sound.sound}), 0u)
                << sound.sound << " at " << sound.started << " ms heard twice";
            heard.emplace(sound.started, sound.sound);
            if (!sound.corrected_at) continue;
            ++corrected;
            EXPECT_LE(*sound.corrected_at - sound.started, Rollback::kLatestSoundMs)
                << sound.sound << " begun at " << sound.started << " ms heard at " << *sound.corrected_at;
        }
        for (const auto& [ms, sound] : on_time) {
            if (heard.contains({ms, sound})) continue;
            EXPECT_TRUE(late_ms > Rollback::kLatestSoundMs && within_lateness(ms))
                << sound << " at " << ms << " ms was not heard";
        }
        for (const auto& [ms, sound] : heard) {
            if (on_time.contains({ms, sound})) continue;
            EXPECT_TRUE(within_lateness(ms))
                << sound << " at " << ms << " ms heard, though no key was late then";
        }
        if (late_ms <= Rollback::kLatestSoundMs) {
            EXPECT_GE(corrected, 1) << "no sound of a corrected past was heard";
        } else {
            EXPECT_LT(heard.size(), on_time.size() + 2) << "the dropped sounds";
        }
    }
}

}  // namespace
}  // namespace vuro

namespace vuro {
namespace {

// Counts the marks a rollback holds at each pump, and makes its friend's
// keys come on time from `on_time_from` on.
struct CountingMarks : ScriptedHost {
    Pump try_pump(std::uint32_t block_ms) override {
        most_held = std::max(most_held, rollback->marks_held());
        if (elapsed_ms() == on_time_from) late_friend->set_late_ms(1);
        return ScriptedHost::try_pump(block_ms);
    }
    const Rollback* rollback = nullptr;
    test::LateFriend* late_friend = nullptr;
    std::int64_t on_time_from = 0;
    std::size_t most_held = 0;
};

// Keys two seconds late need forty marks of a frame each; once the keys
// come on time, all but a few go back to the machine.
TEST(RollbackTest, TheMarksALateFriendNeededGoBackOnceItsKeysComeOnTime) {
    test::LateFriend late_friend(test::keys_of(kRightPlayer), 2000);
    CountingMarks host;
    host.play_online(late_friend, test::script(std::string(kPlayer1) + std::string(kEnd)));
    host.late_friend = &late_friend;
    host.on_time_from = 22'000;
    Game game = test::game_on();
    Rollback rollback(game, host, {});
    host.rollback = &rollback;
    std::optional<ExitReason> why;
    while (!(why = rollback.tick())) host.wait_turn();
    EXPECT_EQ(why, ExitReason::script_end);
    EXPECT_GE(host.most_held, 2000 / Rollback::kMarkEveryMs);
    EXPECT_LE(rollback.marks_held(), 4u) << "of " << host.most_held << " at most";
}

}  // namespace
}  // namespace vuro
