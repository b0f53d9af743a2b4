// Replay scripts at the edges of what they can say: the latest moment a
// script may name, and anything past it, which once kept the runner busy
// for ever; and what a message shows of a line of any bytes.
#include <gtest/gtest.h>

#include "assets/text_file.h"
#include "session/script.h"

namespace vuro {
namespace {

TEST(ScriptEdgeTest, ATimePastAYearRefusesTheWholeScriptNamingTheLine) {
    struct Case {
        const char* script;
        std::int64_t end_ms;  // -1: refused
    };
    for (const Case& c :
         {Case{"31536000000 tap A", kLatestScriptMs + 1}, Case{"31536000000 end", kLatestScriptMs},
          Case{"10 tap A\n31536000001 tap A", -1}, Case{"10 tap A\n9223372036854775807 end", -1},
          Case{"10 tap A\n9223372036854775808 tap A", -1},
          Case{"10 tap A\n99999999999999999999999 close", -1},
          Case{"10 tap A\n20 jump\n9223372036854775807 dow", -1}}) {
        SCOPED_TRACE(c.script);
        std::string error;
        const auto script = parse_script(c.script, error);
        if (c.end_ms < 0) {
            EXPECT_FALSE(script);
            EXPECT_TRUE(error.find("line 2: the time '") == 0 || error.find("line 3: the time '") == 0)
                << error;
            EXPECT_NE(error.find("' is past a year of milliseconds (31536000000)"), std::string::npos)
                << error;
        } else {
            ASSERT_TRUE(script) << error;
            EXPECT_EQ(script->events.back().verb, ScriptVerb::end);
            EXPECT_EQ(script->events.back().ms, c.end_ms);
        }
    }
}

TEST(ScriptEdgeTest, AMessageShowsAShortPrintablePieceOfALine) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string forty(40, 'x');
    for (const Case& c :
         {Case{"tap", "'tap'"}, Case{forty, "'" + forty + "'"}, Case{forty + "y", "'" + forty + "…'"},
          Case{std::string(1 << 20, 'x'), "'" + forty + "…'"},
          Case{"\x1B]0;owned\x07", "'\\x1B]0;owned\\x07'"}, Case{"é\t", "'\\xC3\\xA9\\x09'"},
          Case{std::string("a\0b", 3), "'a\\x00b'"}}) {
        EXPECT_EQ(quoted_piece(c.text), c.shown);
    }
    std::string error;
    const auto script = parse_script("10 tap A\n20 \x1B[2J" + std::string(1 << 20, 'x') + "\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->first_skipped.at(0).why, "unknown verb '\\x1B[2J" + std::string(36, 'x') + "…'");
}

}  // namespace
}  // namespace vuro
