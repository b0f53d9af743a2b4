// Replay scripts at the edges of what they can say: the last moment a time
// can name, and one past it.
#include <limits>

#include <gtest/gtest.h>

#include "session/script.h"

namespace vuro {
namespace {

constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();

TEST(ScriptEdgeTest, TheLastNameableMomentEndsTheScriptWithoutOverflowing) {
    struct Case {
        const char* script;
        std::int64_t end_ms;  // -1: refused
    };
    for (const Case& c : {Case{"9223372036854775807 tap A", kLast}, Case{"9223372036854775806 up 38", kLast},
                          Case{"9223372036854775807 end", kLast}, Case{"9223372036854775808 tap A", -1},
                          Case{"99999999999999999999999 close", -1}}) {
        SCOPED_TRACE(c.script);
        std::string error;
        const auto events = parse_script(c.script, error);
        if (c.end_ms < 0) {
            EXPECT_FALSE(events);
            EXPECT_EQ(error, "line 1: expected a time in milliseconds");
        } else {
            ASSERT_TRUE(events) << error;
            EXPECT_EQ(events->back().verb, ScriptVerb::end);
            EXPECT_EQ(events->back().ms, c.end_ms);
        }
    }
}

}  // namespace
}  // namespace vuro
