// How fast the game's work is: start-up, a whole round's frames, and
// showing the screen in the real window.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/freetype_font.h"
#include "assets/startup_failure.h"
#include "game/game.h"
#include "hosts/desktop/sdl_host.h"
#include "session/rollback.h"
#include "test_support.h"

namespace vuro {
namespace {

// Start-up on the virtual clock: the loading screen and the fourfold
// enlargement of the sprite sheet, pixel by pixel, up to the title.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        test::GameOnScript run;
        run.run_to(Stage::title);
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// A whole three-minute round of two players who stand still until time is
// up, from the title on, everything drawn as in play.
void BM_ThreeMinuteRound(benchmark::State& state) {
    test::GameLog log;
    for (auto _ : state) {
        // The round's first frame starts 8900 ms after the space key's release.
        test::GameOnScript run("3100 down SPACE\n3200 up SPACE\n192300 end\n", log);
        run.run();
    }
    const double frames = double(log.frames.size());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThreeMinuteRound)->Unit(benchmark::kMillisecond);

// A game in the middle of a round, for its snapshots.
test::GameOnScript& game_in_a_round() {
    static test::GameOnScript run("3100 down SPACE\n3200 up SPACE\n20000 end\n");
    [[maybe_unused]] static const bool started =
        run.run_to(Stage::frame, [] { return run.game.frame_count > 100; });
    return run;
}

// Taking a snapshot of everything, as a rollback would every frame; its
// size counts the pictures' pixels and the rest of the value.
void BM_Snapshot(benchmark::State& state) {
    const Game& game = game_in_a_round().game;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const GameSnapshot snapshot = game.snapshot();
        bytes = sizeof snapshot +
                sizeof(Colour) * (snapshot.screen.image.pixels.size() + snapshot.screen.loaded.pixels.size() +
                                  snapshot.sheet->image.pixels.size() + snapshot.sheet->loaded.pixels.size());
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// Putting a snapshot back.
void BM_Restore(benchmark::State& state) {
    Game& game = game_in_a_round().game;
    const GameSnapshot snapshot = game.snapshot();
    for (auto _ : state) game.restore(snapshot);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMicrosecond);

// One correction of eight frames, as a game online makes it when its
// friend's key comes 400 ms late: back to the mark before the key and over
// to the present, marks kept on the way. Each friend's key of a round,
// every half second, comes that late; the counter is the time of one.
void BM_CorrectionOfEightFrames(benchmark::State& state) {
    constexpr std::int64_t kEightFramesMs = 400;
    std::string friend_keys;
    for (int ms = 12'200; ms < 40'000; ms += 500) friend_keys += std::to_string(ms) + " tap BACKSLASH\n";
    CorrectionFigures figures;
    for (auto _ : state) {
        test::LateFriend late_keys(test::keys_of(friend_keys), kEightFramesMs);
        ScriptedHost host;
        host.play_online(late_keys, test::script("3100 down SPACE\n3200 up SPACE\n40500 end\n"));
        Game game = test::game_on();
        run_session_ahead(game, host, {}, &figures);
    }
    state.counters["corrections"] = static_cast<double>(figures.count);
    state.counters["us/correction"] = static_cast<double>(figures.time_spent.count()) /
                                      static_cast<double>(std::max<std::uint64_t>(figures.count, 1));
}
BENCHMARK(BM_CorrectionOfEightFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The hash of everything, as two games online compare it every second.
void BM_SnapshotHash(benchmark::State& state) {
    const Game& game = game_in_a_round().game;
    for (auto _ : state) benchmark::DoNotOptimize(game.hash());
}
BENCHMARK(BM_SnapshotHash)->Unit(benchmark::kMicrosecond);

bool has_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// Runs `body`, turning a missing display or a window that cannot open into
// a skipped benchmark.
template <typename Body>
void in_a_window(benchmark::State& state, Body body) {
    if (!has_display()) return state.SkipWithError("no display");
    try {
        body();
    } catch (const StartupFailure& failure) {
        state.SkipWithError(failure.message.c_str());
    }
}

// From nothing to "Ok!!" in a real window: SDL, the font, the window, the
// loading screen with its 176 refreshes, in this process.
void BM_StartUpInTheWindow(benchmark::State& state) {
    in_a_window(state, [&] {
        for (auto _ : state) {
            SdlHost host(VURO_DATA_DIR);
            const FreeTypeFont window_fonts{find_font_files()};
            Game game(window_fonts, VURO_DATA_DIR, load_bmp_file);
            test::run_to(game, host, Stage::title);
        }
    });
}
BENCHMARK(BM_StartUpInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The game as a player starts it, from its process starting to the title's
// first picture in the window: the program's libraries loading, SDL, the
// font, the window and the loading screen. The game logs the moment of each
// refresh of its window (VURO_FRAME_LOG): the window's first showing, the
// loading screen's 176, then the title's first.
constexpr long kTitlesFirstRefresh = 178;

long lines_in(const std::string& path) {
    std::ifstream file(path);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

// The game's process with the refresh log on, in this program's environment.
pid_t start_game(const std::string& log) {
    std::vector<std::string> settings{"VURO_FRAME_LOG=" + log};
    for (char** setting = environ; *setting; ++setting) settings.emplace_back(*setting);
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    char game[] = VURO_GAME;
    char* arguments[] = {game, nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, game, nullptr, nullptr, arguments, environment.data()) == 0 ? pid : -1;
}

bool has_exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void BM_StartUpAsAProcess(benchmark::State& state) {
    in_a_window(state, [&] {
        const std::string log =
            (std::filesystem::temp_directory_path() / "vuro_bench_refreshes.log").string();
        for (auto _ : state) {
            std::filesystem::remove(log);
            const auto start = std::chrono::steady_clock::now();
            const pid_t game = start_game(log);
            if (game < 0) return state.SkipWithError("the game would not start");
            while (lines_in(log) < kTitlesFirstRefresh) {
                if (has_exited(game)) return state.SkipWithError("the game ended before its title");
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        std::filesystem::remove(log);
    });
}
BENCHMARK(BM_StartUpAsAProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Refreshes of the real window in which every row, or one dot, changed: at
// the whole-number scale the display holds, or with fit in full screen, the
// screen alone as large as the display allows.
template <bool every_row, bool fit_full_screen = false>
void BM_Refresh(benchmark::State& state) {
    in_a_window(state, [&] {
        DisplayOptions display;
        if constexpr (fit_full_screen) {
            display.full_screen = true;
            display.scale.mode = ScaleChoice::Mode::fit;
        }
        SdlHost host(VURO_DATA_DIR, display);
        Image screen(512, 424);
        Image other(512, 424);
        std::ranges::fill(other.pixels, rgb(255, 255, 255));
        host.show_window(screen);
        std::size_t refreshes = 0;
        for (auto _ : state) {
            ++refreshes;
            if constexpr (every_row) {
                screen.pixels.swap(other.pixels);
                screen.touch_all();
            } else {
                // Below the screen's pixel count, so an int holds it.
                const auto dot = static_cast<int>(refreshes % screen.pixels.size());
                screen.pixels[static_cast<std::size_t>(dot)] ^= 0xFFFFFF;
                screen.touch({dot % screen.width, dot / screen.width, 1, 1});
            }
            host.present();
        }
    });
}
BENCHMARK(BM_Refresh<true>)->Name("BM_Refresh")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh<false>)->Name("BM_RefreshOneDot")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh<true, true>)->Name("BM_RefreshFitFullScreen")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh<false, true>)->Name("BM_RefreshOneDotFitFullScreen")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vuro

BENCHMARK_MAIN();
