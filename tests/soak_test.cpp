// Long play: whole matches one after another, two people and every grade of
// the computer, with pauses, abandoned matches and stray key taps, played
// from a script made by soak/make_soak_script.py. Every state the game goes
// through stays within its ranges, every match comes to its end, and the
// memory the game holds does not grow from match to match.
//
// The script is tests/scripts/soak_short.txt, or the one VURO_SOAK_SCRIPT
// names (soak/run.sh plays twenty matches over hours of play that way). A
// change to the game's timing calls for the short script to be made again,
// with the command its second line gives.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <malloc.h>

#include "session/trace.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own heap, which malloc's statistics know nothing of
// (declared here: GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vuro {
namespace {

// Bytes the program holds on its heap now.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The trace of the replay program, and the heap in use as each title pass begins.
struct TraceWithHeap : Trace {
    using Trace::Trace;
    void title_started(const Game& game) override {
        heap_at_titles.push_back(heap_in_use());
        Trace::title_started(game);
    }
    std::vector<std::size_t> heap_at_titles;
};

std::string soak_script_file() {
    const char* chosen = std::getenv("VURO_SOAK_SCRIPT");
    return chosen && *chosen ? chosen : VURO_TEST_DIR "/scripts/soak_short.txt";
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The number after "key": in a trace object, or nothing.
std::optional<long> field(std::string_view object, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\":";
    const std::size_t at = object.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    return std::strtol(object.data() + at + quoted.size(), nullptr, 10);
}

bool is_event(std::string_view line, std::string_view ev) {
    return line.starts_with("{\"ev\":\"" + std::string(ev) + "\"");
}

struct Range {
    const char* key;
    long lowest, highest, step;
};

constexpr Range kFrameRanges[] = {
    {"frame_count", 0, 1199, 1}, {"day", 0, 3, 1},      {"border_x", 96, 416, 4},
    {"cpu_action", 0, 5, 1},     {"cpu_mode", 0, 2, 1},
};
constexpr Range kPlayerRanges[] = {
    {"bladder", 0, 28, 1},    {"stock", 0, 3, 1},      {"make_progress", 0, 3, 1}, {"melt_timer", 0, 9, 1},
    {"throw_timer", 0, 3, 1}, {"knockback", 0, 15, 1}, {"wins", 0, 3, 1},
};
// Player1 and the right player can never reach each other's side.
constexpr Range kPositions[] = {{"x", 16, 384, 4}, {"x", 96, 464, 4}};

// Says what is out of its range in `object`, or nothing.
std::string out_of_range(std::string_view object, const Range& range) {
    const auto value = field(object, range.key);
    if (value && *value >= range.lowest && *value <= range.highest && *value % range.step == 0) return {};
    return std::string(range.key) + " " + (value ? std::to_string(*value) : "missing") + "; ";
}

std::string slots_fault(std::string_view player) {
    const std::size_t at = player.find("\"slots\":\"");
    if (at != std::string_view::npos && player.size() > at + 12 && player[at + 12] == '"' &&
        player.substr(at + 9, 3).find_first_not_of("01") == std::string_view::npos)
        return {};
    return "slots; ";
}

// Everything out of its range in one frame line of the trace.
std::string frame_faults(std::string_view frame) {
    std::string faults;
    for (const Range& range : kFrameRanges) faults += out_of_range(frame, range);
    std::size_t at = frame.find("\"p\":[");
    for (int n = 0; n < 2; ++n) {
        at = frame.find('{', at);
        const std::size_t end = frame.find('}', at);
        if (at == std::string_view::npos || end == std::string_view::npos) return faults + "players missing";
        const std::string_view player = frame.substr(at, end - at + 1);
        for (const Range& range : kPlayerRanges) faults += out_of_range(player, range);
        faults += out_of_range(player, kPositions[n]) + slots_fault(player);
        at = end;
    }
    return faults;
}

// The number of whole matches a soak script says it plays: "# N whole matches".
int matches_promised(const std::string& script) {
    int matches = 0;
    std::sscanf(script.c_str(), "# %d whole matches", &matches);
    return matches;
}

// A result line that gives one side its third win.
bool decides_match(std::string_view result) {
    const std::size_t at = result.find("\"wins\":[");
    if (at == std::string_view::npos) return false;
    char* next = nullptr;
    const long first = std::strtol(result.data() + at + 8, &next, 10);
    return first == 3 || std::strtol(next + 1, nullptr, 10) == 3;
}

// Plays the script as the replay program does, its trace going to
// `trace_file`; returns the heap in use as each title pass began.
std::vector<std::size_t> play(const std::string& script, const std::string& trace_file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(trace_file.c_str(), "w"), &std::fclose);
    ScriptedHost host(test::script(script));
    TraceWithHeap trace(out.get(), host.clock());
    Game game = test::game_on(VURO_DATA_DIR, &trace);
    EXPECT_EQ(run_game(game, host), ExitReason::script_end);
    return trace.heap_at_titles;
}

// What the trace shows: frames out of range (failing the test), whole
// matches, and for each title pass how many whole matches came before it.
struct Played {
    int frames = 0;
    int faulty_frames = 0;
    int whole_matches = 0;
    std::vector<int> matches_before_title;
};

Played check_trace(const std::string& trace_file) {
    Played played;
    for (const std::string& line : lines_of(read_text(trace_file))) {
        if (is_event(line, "frame")) {
            ++played.frames;
            const std::string faults = frame_faults(line);
            if (!faults.empty() && ++played.faulty_frames <= 10) ADD_FAILURE() << faults << "in " << line;
        } else if (is_event(line, "result")) {
            played.whole_matches += decides_match(line);
        } else if (is_event(line, "title")) {
            played.matches_before_title.push_back(played.whole_matches);
        }
    }
    return played;
}

TEST(SoakTest, ManyMatchesStayInRangeComeToTheirEndsAndHoldNoMoreMemory) {
    const std::string script_file = soak_script_file();
    const std::string script = read_text(script_file);
    const int promised = matches_promised(script);
    ASSERT_GE(promised, 3) << script_file << " must say how many whole matches it plays";
    test::TempFolder folder;
    const std::vector<std::size_t> heap = play(script, folder.file("trace.jsonl"));
    const Played played = check_trace(folder.file("trace.jsonl"));
    EXPECT_EQ(played.faulty_frames, 0) << "of " << played.frames << " frames";
    EXPECT_EQ(played.whole_matches, promised);

    // The first title pass after the second match against the last one.
    ASSERT_EQ(played.matches_before_title.size(), heap.size());
    const auto second =
        std::ranges::find(played.matches_before_title, 2) - played.matches_before_title.begin();
    const long growth = static_cast<long>(heap.back()) - static_cast<long>(heap[second]);
    std::printf(
        "%d whole matches, %d frames; heap in use after match 2: %zu bytes, after match %d: %zu (%+ld)\n",
        played.whole_matches, played.frames, heap[second], played.whole_matches, heap.back(), growth);
    // The font keeps each character's glyph from the first text that shows
    // it (the computer's grades, each ending's result panel): a few
    // kilobytes over the first matches, then not a byte more.
    EXPECT_LE(growth, 8192) << "bytes more held after the last match than after the second";
}

}  // namespace
}  // namespace vuro
