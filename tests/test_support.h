// Shared pieces of the tests and the benchmarks: the font, a game on the
// scripted host and what it reports, what pictures show, picture files and
// runs of the replay program.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <SDL_rect.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include "assets/freetype_font.h"
#include "assets/picture_files.h"
#include "game/game.h"
#include "game/key_codes.h"
#include "hosts/replay/scripted_host.h"
#include "session/game_session.h"
#include "session/session.h"
#include "session/session_loop.h"

namespace vuro::test {

// The font is found and opened once for all tests.
const FreeTypeFont& fonts();

// A hash of a picture's pixels, for telling two pictures apart.
std::size_t picture_hash(const Image& image);

// The events of a script text; throws on a malformed one.
std::vector<ScriptEvent> script(std::string_view text);

// The key events of a script, without the end a script has.
std::vector<ScriptEvent> keys_of(std::string_view text);

// The friend's keys, each told `late_ms` after its millisecond: every one
// comes for a millisecond the game has played already.
class LateFriend : public Session {
public:
    LateFriend(std::vector<ScriptEvent> keys, std::int64_t late_ms)
        : keys_(std::move(keys)), late_ms_(late_ms) {}

    // From now on the keys come `late_ms` after their millisecond.
    void set_late_ms(std::int64_t late_ms) { late_ms_ = late_ms; }

    void local_event(ScriptEvent event, ScriptPlayer& keys) override { keys.add(std::move(event)); }
    SessionStep step_to(std::int64_t ms, ScriptPlayer& keys) override;
    std::int64_t sure_ms() const override { return told_to_; }
    std::optional<std::int64_t> take_correction() override {
        return std::exchange(correction_, std::nullopt);
    }
    SessionStep await_sure(std::int64_t ms, ScriptPlayer& keys) override;

private:
    // The keys up to `ms` come, for a game about to reach `next`.
    void tell(std::int64_t ms, std::int64_t next, ScriptPlayer& keys);

    std::vector<ScriptEvent> keys_;
    std::int64_t late_ms_;
    std::size_t next_ = 0;
    std::int64_t told_to_ = 0;
    std::optional<std::int64_t> correction_;
};

// The scripted host, handing every picture the game shows with a refresh to `watch`.
struct FilmingHost : ScriptedHost {
    using ScriptedHost::ScriptedHost;
    void present() override;
    std::function<void(const Image&)> watch;
};

// Whether two pictures are the same; names the first pixel that differs.
::testing::AssertionResult same_picture(const Image& actual, const Image& expected);

// Whether two rectangles are the same, any two of no area counting as the
// same; names both when they are not.
::testing::AssertionResult same_rect(const SDL_Rect& actual, const SDL_Rect& expected);

// Notes what a game reports: its frames, beeps and sounds, each at its
// moment in milliseconds on the scripted host's clock, which must be set
// before the game reports anything.
struct GameLog : GameObserver {
    struct Frame {
        std::int64_t ms;
        std::int32_t base_tick;
    };
    struct Sound {
        std::int64_t ms;
        int number;
        bool operator==(const Sound&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Sound& sound) {
            return out << "sound " << sound.number << " at " << sound.ms << " ms";
        }
    };

    explicit GameLog(const ScriptedHost* clock = nullptr) : clock(clock) {}

    void frame_ended(const Game&, std::int32_t base_tick) override;
    void beeped() override;
    void sound_started(int number) override;

    std::vector<std::int32_t> base_ticks() const;
    std::vector<int> sound_numbers() const;

    const ScriptedHost* clock = nullptr;
    // Called after every frame with the number of frames so far.
    std::function<void(int)> after_frame;
    std::vector<Frame> frames;
    std::vector<std::int64_t> beeps;
    std::vector<Sound> sounds;
};

// A game on a scripted host whose clock and keys the test drives.
struct GameOnScript {
    explicit GameOnScript(std::string_view script_text = "", std::string data_folder = VURO_DATA_DIR,
                          std::uint32_t start_tick = 0, GameObserver* observer = nullptr);
    // Reporting to `log`, on this host's clock.
    GameOnScript(std::string_view script_text, GameLog& log);

    // Runs the session until the program ends, and says why.
    ExitReason run();
    // Steps the game on the host, pumping as it asks, until the game is
    // about to run `stage` and `until` holds then; false when the program
    // ended first.
    bool run_to(Stage stage, const std::function<bool()>& until = {});

    ScriptedHost host;
    Game game;
};

// One game millisecond, as the session's tick and the host's turn take it.
Pump pump_once(Host& host, std::uint32_t block_ms = 0);

// Steps `game` on `host`, pumping as it asks, until the game is about to
// run `stage` and `until` holds then; false when the program ended first.
bool run_to(Game& game, Host& host, Stage stage, const std::function<bool()>& until = {});

// A game of the test's own, reading its sprite sheet from `data_folder`.
Game game_on(std::string data_folder = VURO_DATA_DIR, GameObserver* observer = nullptr);

// Runs start-up to the title on a game whose script ends there, then draws
// a fresh arena and introduces the round, as the match loop does: the game
// stands before its first frame.
void start_round(GameOnScript& run);
// Introduces a round on the arena as it is: the game stands before its first frame.
void introduce_round(GameOnScript& run);

// Keeps the screen as it was when start-up handed over to the title.
struct ScreenAtTitle : GameObserver {
    void title_started(const Game& game) override {
        if (screen.pixels.empty()) screen = game.PicScreen.image();
    }
    Image screen;
};

// Whether the w x h block of `picture` at (x, y) lies inside it and is the
// sprite sheet's cell at (cx, cy).
bool shows_cell(const Image& picture, int x, int y, const Surface& sheet, int cx, int cy, int w = 32,
                int h = 32);

// The pixels that printing `text` at 9 points with its cell's corner at (x, y) sets.
std::vector<std::pair<int, int>> ink_at(std::string_view text, int x, int y);

// Picture files.
void write_bmp(const std::string& path, const Image& image);
Image read_png(const std::string& path);
Image random_picture(int width, int height, std::uint32_t seed);

// A folder of its own for one test, removed with the object.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Runs vurorudeva-replay on a script text with extra arguments.
struct ReplayRun {
    int status = -1;
    std::string errors;              // what it wrote to standard error
    std::vector<std::string> trace;  // the trace's lines
};
ReplayRun run_replay(const std::string& script, const std::vector<std::string>& arguments = {},
                     bool with_trace = true);

// vurorudeva-relay (the program at `program`) on loopback, on the port it
// chose, for as long as the object lives.
class LoopbackRelay {
public:
    explicit LoopbackRelay(const char* program);
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    // Empty when the relay did not say it listens.
    std::string address() const { return port_.empty() ? "" : "127.0.0.1:" + port_; }
    // 0 when the relay did not say it listens: UDP for games, TCP for browsers.
    std::uint16_t port() const { return port_.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(port_)); }

private:
    TempFolder folder_;
    pid_t pid_ = -1;
    std::string port_;
};

// Sends one UDP datagram to `port` on this machine, as a stranger would.
void send_udp(std::uint16_t port, const std::vector<std::uint8_t>& datagram);

}  // namespace vuro::test
