// The replay program: its script language, its virtual clock, its trace and
// its screen shots.
#include <fstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "test_support.h"

namespace vuro {
namespace {

TEST(ScriptTest, ReadsKeysByCodeOrName) {
    struct Case {
        const char* name;
        int code;  // 0: not a key of the game
    };
    for (const Case& c : std::initializer_list<Case>{
             {"SPACE", 32},  {"ESC", 27},       {"LEFT", 37},       {"UP", 38},         {"RIGHT", 39},
             {"DOWN", 40},   {"A", 65},         {"Z", 90},          {"SEMICOLON", 187}, {"PERIOD", 190},
             {"SLASH", 191}, {"RBRACKET", 221}, {"BACKSLASH", 226}, {"32", 32},         {"226", 226},
             {"88", 88},     {"a", 0},          {"F1", 0},          {"0", 0},           {"300", 0},
             {"-1", 0},      {"", 0},           {"32x", 0}}) {
        const auto code = parse_key(c.name);
        EXPECT_EQ(code.value_or(0), c.code) << c.name;
    }
}

TEST(ScriptTest, ParsesEventsSkipsCommentsAndEndsOneMillisecondAfterTheLast) {
    std::string error;
    const auto events = parse_script(
        "# a comment\n\n0 down SPACE\n  50 up 32  \n50 tap A\n60 shot /tmp/a b.png\n70 close\n", error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 6u);
    EXPECT_EQ((*events)[0].verb, ScriptVerb::down);
    EXPECT_EQ((*events)[1].key, 32);
    EXPECT_EQ((*events)[2].verb, ScriptVerb::tap);
    EXPECT_EQ((*events)[3].file, "/tmp/a b.png");
    EXPECT_EQ((*events)[5].verb, ScriptVerb::end);
    EXPECT_EQ((*events)[5].ms, 71);

    const auto ended = parse_script("5 end\n9 tap A\n", error);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->back().ms, 9 + 1) << "only a last `end` stands for itself";
    EXPECT_EQ(parse_script("5 end", error)->size(), 1u);
}

TEST(ScriptTest, NamesTheLineOfAMalformedEvent) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"10 down SPACE\nx down SPACE", "line 2: expected a time"},
                                     {"-1 down SPACE", "line 1: expected a time"},
                                     {"#\n10 press SPACE", "line 2: unknown verb 'press'"},
                                     {"10 down F1", "line 1: unknown key 'F1'"},
                                     {"10 down", "line 1: unknown key ''"},
                                     {"10 shot", "line 1: shot needs a file name"},
                                     {"10 close now", "line 1: unexpected 'now'"},
                                     {"10 tap A\n\n5 tap A", "line 3: time goes backwards"}}) {
        std::string error;
        EXPECT_FALSE(parse_script(c.script, error)) << c.script;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
}

TEST(ReplayTest, EndsWhereTheScriptSaysAndTracesTheExit) {
    const auto ended = test::run_replay("500 end\n");
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(ended.trace,
              (std::vector<std::string>{R"({"ev":"title","t":0})", R"({"ev":"exit","t":500,"why":"end"})"}));

    const auto ran_out = test::run_replay("300 tap C\n");
    EXPECT_EQ(ran_out.trace.back(), R"({"ev":"exit","t":301,"why":"end"})");

    const auto closed = test::run_replay("250 close\n900 end\n");
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.trace.back(), R"({"ev":"exit","t":250,"why":"close"})");

    const auto wrapped = test::run_replay("250 close\n", {"--start-tick", "4294967200"});
    EXPECT_EQ(wrapped.trace.back(), R"({"ev":"exit","t":250,"why":"close"})");
}

TEST(ReplayTest, ShotWritesTheGameScreenAsItStandsThen) {
    test::TempFolder folder;
    const auto run = test::run_replay("0 shot " + folder.file("start.png") + "\n3500 shot " +
                                      folder.file("title.png") + "\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const Image start = test::read_png(folder.file("start.png"));
    const Image title = test::read_png(folder.file("title.png"));
    ASSERT_EQ(title.width, 512);
    ASSERT_EQ(title.height, 424);
    // At the first pump the title has cleared the loading screen and drawn
    // the ground; the menu panel comes only after the stretch.
    EXPECT_EQ(start.at(8, 396), palette(15));
    EXPECT_EQ(start.at(10, 396), palette(7));
    EXPECT_EQ(start.at(172, 226), 0u);
    EXPECT_EQ(title.at(171, 225), palette(15));
    EXPECT_EQ(title.at(172, 226), palette(7));
    EXPECT_EQ(title.at(339, 239), palette(8));
}

TEST(ReplayTest, RefusesBadScriptsAndPathsWithStatusTwo) {
    const auto bad_line = test::run_replay("10 tap A\n20 jump\n");
    EXPECT_EQ(bad_line.status, 2);
    EXPECT_NE(bad_line.errors.find("line 2"), std::string::npos) << bad_line.errors;
    EXPECT_TRUE(bad_line.trace.empty()) << "nothing was run";

    const auto bad_trace = test::run_replay("10 end\n", {"--trace", "/nonexistent/folder/t.jsonl"}, false);
    EXPECT_EQ(bad_trace.status, 2);
    EXPECT_NE(bad_trace.errors.find("/nonexistent/folder/t.jsonl"), std::string::npos);

    const auto bad_shot = test::run_replay("10 shot /nonexistent/folder/s.png\n");
    EXPECT_EQ(bad_shot.status, 2);
    EXPECT_NE(bad_shot.errors.find("/nonexistent/folder/s.png"), std::string::npos);

    const auto no_script = test::run_replay("", {"/nonexistent/script.txt"});
    EXPECT_EQ(no_script.status, 2) << "two scripts given";

    // A folder, or no file at all, is not an empty script.
    const test::TempFolder folder;
    for (const std::string& script : {folder.path, folder.file("none.txt")}) {
        const std::string errors = folder.file("errors.txt");
        const int status = std::system(
            (std::string(VURO_REPLAY) + " --data " + VURO_DATA_DIR + " '" + script + "' 2>" + errors)
                .c_str());
        std::ifstream told(errors);
        const std::string said(std::istreambuf_iterator<char>(told), {});
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << script;
        EXPECT_NE(said.find(script + ": "), std::string::npos) << said;
    }
}

TEST(ReplayTest, AMissingSpriteSheetEndsWithStatusOne) {
    test::TempFolder empty;
    const auto run = test::run_replay("10 end\n", {"--data", empty.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(empty.file("tundra.bmp")), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace vuro
