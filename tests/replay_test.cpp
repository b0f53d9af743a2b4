// The replay program: its script language, its virtual clock, its trace and
// its screen shots.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "test_support.h"

namespace vuro {
namespace {

namespace fs = std::filesystem;

TEST(ScriptTest, ReadsKeysByCodeOrName) {
    struct Case {
        const char* name;
        int code;  // 0: not a key of the game
    };
    // Upper-case names and decimal codes are both read, but a code is accepted only if it is a key
    // of the game: "88" gives 88, while "0", "300" and "-1" give nothing. Lower case, empty text
    // and trailing characters are refused. value_or(0) turns a refusal into the table's 0.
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
    // Comment lines and blank lines are skipped, and spaces around a line are allowed. The shot's
    // file name keeps its inner space. The 5 lines give 5 events, plus an `end` added at 70 + 1 =
    // 71.
    const auto script = parse_script(
        "# a comment\n\n0 down SPACE\n  50 up 32  \n50 tap A\n60 shot /tmp/a b.png\n70 close\n", error);
    ASSERT_TRUE(script) << error;
    const std::vector<ScriptEvent>& events = script->events;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].verb, ScriptVerb::down);
    EXPECT_EQ(events[1].key, 32);
    EXPECT_EQ(events[2].verb, ScriptVerb::tap);
    EXPECT_EQ(events[3].file, "/tmp/a b.png");
    EXPECT_EQ(events[5].verb, ScriptVerb::end);
    EXPECT_EQ(events[5].ms, 71);
    EXPECT_EQ(script->skipped_count, 0);
    EXPECT_EQ(left_out_text(*script, "x"), "");

    // An `end` that is not the last line does not stop parsing. The tap at 9 follows it, and the
    // added end lands at 10. A script whose only line is `end` has that single event.
    const auto ended = parse_script("5 end\n9 tap A\n", error);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->events.back().ms, 9 + 1) << "only a last `end` stands for itself";
    EXPECT_EQ(parse_script("5 end", error)->events.size(), 1u);
}

// Each bad line, between two good ones, is left out and named with its
// line and why; the good lines play, the second after the first.
TEST(ScriptTest, SkipsEachLineItCannotUseNamingTheLineAndWhy) {
    struct Case {
        const char* line;
        const char* why;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"x down SPACE", "expected a time in milliseconds, not 'x'"},
                                     {"-1 down SPACE", "expected a time"},
                                     {"10 press SPACE", "unknown verb 'press'"},
                                     {"10 down F1", "unknown key 'F1'"},
                                     {"10 tap 7", "unknown key '7'"},
                                     {"10 down", "unknown key ''"},
                                     {"10 shot", "shot needs a file name"},
                                     {"10 close now", "unexpected 'now'"},
                                     {"5 tap A", "time goes backwards"}}) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto script = parse_script(std::string("#\n10 tap A\n") + c.line + "\n20 tap B\n", error);
        ASSERT_TRUE(script) << error;
        ASSERT_EQ(script->events.size(), 3u);
        EXPECT_EQ(script->events[1].key, 'B');
        EXPECT_EQ(script->events[1].ms, 20);
        EXPECT_EQ(script->skipped_count, 1);
        ASSERT_EQ(script->first_skipped.size(), 1u);
        EXPECT_EQ(script->first_skipped[0].line, 3);
        EXPECT_TRUE(script->first_skipped[0].why.starts_with(c.why)) << script->first_skipped[0].why;
        // With one skipped line, the wording is singular, and each output line begins with the
        // prefix it was given.
        EXPECT_EQ(left_out_text(*script, "prog: f.txt"),
                  "prog: f.txt: skipped 1 line that cannot be played:\n"
                  "prog: f.txt:   line 3: " +
                      script->first_skipped[0].why + "\n");
    }
}

// A file of thousands of bad lines is told in a few: how many, and the first five.
TEST(ScriptTest, ManySkippedLinesAreCountedAndTheFirstFewNamed) {
    std::string text = "10 tap A\n";
    for (int i = 0; i < 5000; ++i) text += "20 jump\n";
    std::string error;
    const auto script = parse_script(text, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->skipped_count, 5000);
    ASSERT_EQ(script->first_skipped.size(), 5u);
    EXPECT_EQ(script->first_skipped[4].line, 6);
    const std::string told = left_out_text(*script, "f");
    EXPECT_TRUE(
        told.starts_with("f: skipped 5000 lines that cannot be played, the first 5 of them:\nf:   line 2: "))
        << told;
    EXPECT_EQ(std::ranges::count(told, '\n'), 6) << told;
}

// A file with lines and none of them a script's plays nothing: it is refused.
TEST(ScriptTest, AFileOfNothingButBadLinesIsRefused) {
    for (const char* text : {"[keys]\np1_make = Q\n",
                             "\x7F"
                             "ELF\x02\x01\x01\n\xFF\xFE\n",
                             "20 jump\n# end\n"}) {
        std::string error;
        EXPECT_FALSE(parse_script(text, error)) << text;
        EXPECT_TRUE(error.starts_with("no line can be played; the first: line 1: ")) << error;
    }
}

// A recording whose disk filled up ends in the middle of a line: what came
// before plays. A last line without its newline that parses is whole.
TEST(ScriptTest, ALastLineCutShortIsLeftOutAndTold) {
    struct Case {
        const char* text;
        std::size_t events;  // the end included
        std::optional<int> cut_line;
        int skipped;
    };
    // A last line without a newline that does not parse is cut, not skipped. "12345 up A" parses
    // and counts as whole. "12345 dow" followed by a newline is a bad whole line and is skipped. A
    // cut comment is not reported. "5 up" counts as cut, not as going backwards. The events count
    // includes the added end.
    for (const Case& c : {Case{"# rec\n0 down A\n12345 dow", 2, 3, 0}, Case{"0 down A\n12345 up A", 3, {}, 0},
                          Case{"0 down A\n12345 dow\n", 2, {}, 1}, Case{"0 down A\n123", 2, 2, 0},
                          Case{"0 down A\n# a comm", 2, {}, 0}, Case{"0 down A\n9 tap Q\n5 up", 3, 3, 0}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto script = parse_script(c.text, error);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->events.size(), c.events);
        EXPECT_EQ(script->cut_line, c.cut_line);
        EXPECT_EQ(script->skipped_count, c.skipped);
    }
    std::string error;
    EXPECT_EQ(left_out_text(*parse_script("# rec\n0 down A\n12345 dow", error), "f"),
              "f: the last line, line 3, was cut short: played the lines before it\n");
}

TEST(ReplayTest, EndsWhereTheScriptSaysAndTracesTheExit) {
    // The trace holds JSON lines. A title event comes at t 0, and the exit comes at the ending
    // time with its reason. With no `end`, the exit lands at the last event + 1, so 301. A `close`
    // at 250 ends the run before the later end. With --start-tick given, the exit is still
    // reported at 250.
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
    const auto run = test::run_replay("0 shot start.png\n3500 shot title.png\n", {"--shots", folder.path});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Image start = test::read_png(folder.file("start.png"));
    const Image title = test::read_png(folder.file("title.png"));
    // ASSERT stops the test before any pixel is read if the shot's size is not the one expected.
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

// A script from anyone may name its shots, but writes them only within the
// shots folder: the script's own by default, or --shots. A name that leads
// out, by any way, stops the run with status 2 and writes nothing.
TEST(ReplayTest, ShotsStayInTheirFolder) {
    // shots/out is a folder link leading outside, shots/in is a folder link staying inside, and
    // shots/link.png is a file link to outside/victim.png. Each case checks the status and that
    // the error contains `told`. Afterwards, only the two names within the folder exist, and
    // `outside` is still empty, so no case wrote through a link.
    const test::TempFolder folder;
    const std::string shots = folder.file("shots"), outside = folder.file("outside");
    fs::create_directories(shots + "/inner");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, shots + "/out");
    fs::create_directory_symlink(shots + "/inner", shots + "/in");
    fs::create_symlink(outside + "/victim.png", shots + "/link.png");
    struct Case {
        std::string name;
        int status;
        std::string told;
    };
    const Case cases[] = {
        {"inner/a.png", 0, ""},
        {"in/b.png", 0, ""},  // a link that stays within
        {outside + "/absolute.png", 2, "not by an absolute path"},
        {"../outside/up.png", 2, "'..' leads out of the shots folder"},
        {"inner/../../outside/up.png", 2, "'..' leads out"},
        {"out/through.png", 2, "a symbolic link leads out of the shots folder"},
        {"link.png", 2, "a symbolic link, which may lead anywhere, is in its place"},
        {"none/c.png", 2, "cannot write 'none/c.png': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = test::run_replay("10 shot " + c.name + "\n", {"--shots", shots});
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << run.errors;
    }
    EXPECT_TRUE(fs::exists(shots + "/inner/a.png"));
    EXPECT_TRUE(fs::exists(shots + "/inner/b.png"));
    EXPECT_TRUE(fs::is_empty(outside));

    // Without --shots, the shots go beside the script, wherever the runner runs.
    std::ofstream(shots + "/script.txt") << "10 shot beside.png\n";
    // Runs from / with no --shots, and the script is given by an absolute path. So the shot must
    // land beside the script, whatever the working folder. An exit by signal maps to -1 instead of
    // a status.
    const int status = std::system(
        ("cd / && " + std::string(VURO_REPLAY) + " --data " + VURO_DATA_DIR + " " + shots + "/script.txt")
            .c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(fs::exists(shots + "/beside.png"));
}

TEST(ReplayTest, PlaysWhatItCanOfAScriptAndTellsWhatItSkipped) {
    // The bad line is skipped and the run goes on to its end at 500. The messages begin with the
    // script's file name.
    const auto run = test::run_replay("10 tap A\n20 jump\n500 end\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.trace.back(), R"({"ev":"exit","t":500,"why":"end"})");
    EXPECT_NE(run.errors.find("script.txt: skipped 1 line that cannot be played:\n"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("script.txt:   line 2: unknown verb 'jump'\n"), std::string::npos)
        << run.errors;

    const auto cut = test::run_replay("# rec\n10 tap A\n500 end\n9000 dow");
    EXPECT_EQ(cut.status, 0) << cut.errors;
    EXPECT_EQ(cut.trace.back(), R"({"ev":"exit","t":500,"why":"end"})");
    EXPECT_NE(cut.errors.find("script.txt: the last line, line 4, was cut short"), std::string::npos)
        << cut.errors;
}

TEST(ReplayTest, RefusesBadScriptsAndPathsWithStatusTwo) {
    // When every line is bad, the status is 2 and the trace is empty.
    const auto bad_lines = test::run_replay("10 jump\n20 tap 7\n");
    EXPECT_EQ(bad_lines.status, 2);
    EXPECT_NE(bad_lines.errors.find("no line can be played; the first: line 1"), std::string::npos)
        << bad_lines.errors;
    EXPECT_TRUE(bad_lines.trace.empty()) << "nothing was run";

    const auto bad_trace = test::run_replay("10 end\n", {"--trace", "/nonexistent/folder/t.jsonl"}, false);
    EXPECT_EQ(bad_trace.status, 2);
    EXPECT_NE(bad_trace.errors.find("/nonexistent/folder/t.jsonl"), std::string::npos);

    // Naming another script besides the one the runner gives is refused with status 2.
    const auto no_script = test::run_replay("", {"/nonexistent/script.txt"});
    EXPECT_EQ(no_script.status, 2) << "two scripts given";

    // A folder, or no file at all, is not an empty script.
    const test::TempFolder folder;
    // The script path is quoted for the shell, and standard error goes to a file. Both a folder
    // and a missing file give status 2 and an error beginning with the path and ": ".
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

TEST(ReplayTest, AnswersHelpAloneOnStandardOutput) {
    const test::TempFolder folder;
    const std::string out = folder.file("out.txt");
    // -h and --help print usage and exit 0. For --help with a script, `said` is empty and every
    // text starts with it, so only the status 2 is checked.
    for (const auto& [arguments, status, said] :
         {std::tuple{"-h", 0, "usage: vurorudeva-replay"},
          std::tuple{"--help", 0, "usage: vurorudeva-replay"}, std::tuple{"--help script.txt", 2, ""}}) {
        const int ended =
            std::system((std::string(VURO_REPLAY) + " " + arguments + " >" + out + " 2>&1").c_str());
        EXPECT_EQ(WIFEXITED(ended) ? WEXITSTATUS(ended) : -1, status) << arguments;
        std::ifstream told(out);
        const std::string text(std::istreambuf_iterator<char>(told), {});
        EXPECT_TRUE(text.starts_with(said)) << arguments << ": " << text;
    }
}

TEST(ReplayTest, AMissingSpriteSheetEndsWithStatusOne) {
    test::TempFolder empty;
    // An empty data folder means the sprite sheet is missing. That gives status 1, not the 2 used
    // for bad scripts and paths, and the error names the missing file's full path.
    const auto run = test::run_replay("10 end\n", {"--data", empty.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(empty.file("tundra.bmp")), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace vuro
