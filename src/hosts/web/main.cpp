// The browser edition's entry point: the web host, the glyph table, and
// the game. Where the desktop program would end (the farewell after ESC on
// the title), the page shows the end and offers another game.
//
// The page gives its options as arguments: `--watch FILE` plays a
// recording the page put in its file system, with the keys as the remote
// control; `--trace FILE` writes the replay runner's trace; `--language en`
// draws the screens' words in English; `--room new` opens a room at the
// relay `--relay URL` and `--room CODE` joins one, to play a friend online.
// Every session is recorded as it is played; vuro_save_session writes it
// out whole.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <emscripten.h>

#include "assets/game_font.h"
#include "assets/picture_files.h"
#include "assets/startup_failure.h"
#include "assets/text_file.h"
#include "game/game.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_online.h"
#include "net/lockstep.h"
#include "session/playback.h"
#include "session/script.h"
#include "session/session_loop.h"
#include "session/session_recorder.h"
#include "session/trace.h"

namespace {

// The sprite sheet and the sounds are built into the page's files there.
constexpr const char* kDataFolder = "/data";
// The session as it is played, and as vuro_save_session writes it out.
constexpr const char* kRecording = "/session.txt";
constexpr const char* kSavedRecording = "/saved-session.txt";
constexpr const char* kSavedTrace = "/saved-trace.jsonl";

struct PageOptions {
    std::optional<std::string> watch_file;
    std::optional<std::string> trace_file;
    std::optional<std::string> room;  // "new" or a room's code
    std::string relay;                // ws://HOST:PORT/relay
    vuro::Language language = vuro::Language::ja;
};

PageOptions page_options(int argc, char** argv) {
    PageOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--watch") options.watch_file = argv[i + 1];
        if (option == "--trace") options.trace_file = argv[i + 1];
        if (option == "--room") options.room = argv[i + 1];
        if (option == "--relay") options.relay = argv[i + 1];
        if (option == "--language")
            options.language = vuro::language_named(argv[i + 1]).value_or(options.language);
    }
    return options;
}

// `online_end` says how a session online ended, in the player's words.
void page_shows_end(vuro::ExitReason why, const std::string& online_end) {
    const char* how = why == vuro::ExitReason::close  ? "close"
                      : why == vuro::ExitReason::quit ? "quit"
                                                      : "end";
    EM_ASM({ vuroHost.ended(UTF8ToString($0), UTF8ToString($1)); }, how, online_end.c_str());
}

// What vuro_save_session needs while the game runs, and once it is over.
struct Running {
    const vuro::VirtualClock* clock = nullptr;
    std::FILE* trace = nullptr;
    std::string trace_file;
    bool over = false;  // the recording and the trace are whole
} running;

// A file of the page's own, whole; what the page writes stays far below the bound.
std::string whole_file(const std::string& path) {
    constexpr std::size_t kLargest = std::size_t{64} << 20;
    const vuro::TextFile file = vuro::read_text_file(path, kLargest);
    return file.state == vuro::TextFile::State::read ? file.text : std::string();
}

}  // namespace

// The session so far as a replay script (kSavedRecording), ending a
// millisecond after the game's last step, where the replay runner's trace of
// it ends too; and the trace so far (kSavedTrace). The page downloads the one
// and its tests read the other. A session that is over has its end already.
extern "C" EMSCRIPTEN_KEEPALIVE void vuro_save_session() {
    if (!running.clock && !running.over) return;
    std::string text = whole_file(kRecording);
    if (running.clock)
        text += vuro::script_line({running.clock->elapsed_ms() + 1, vuro::ScriptVerb::end, 0, {}}) + "\n";
    if (std::FILE* out = std::fopen(kSavedRecording, "w")) {
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }
    if (running.trace_file.empty()) return;
    if (running.trace) std::fflush(running.trace);
    const std::string trace = whole_file(running.trace_file);
    if (std::FILE* out = std::fopen(kSavedTrace, "w")) {
        std::fputs(trace.c_str(), out);
        std::fclose(out);
    }
}

// The friend is found before the game starts, so that the game's clock and
// keys begin with the session; nothing when there is no game (the page says why).
int main(int argc, char** argv) {
    const PageOptions options = page_options(argc, argv);
    std::optional<vuro::RoomFriend> room_friend;
    if (options.room && !room_friend.emplace(options.relay).find(*options.room)) return 0;
    std::vector<vuro::ScriptEvent> watched;
    if (options.watch_file) {
        std::string error;
        std::optional<vuro::Script> script = vuro::read_script_file(*options.watch_file, error);
        if (!script) {
            EM_ASM({ vuroHost.fatal(UTF8ToString($0)); },
                   ("This recording cannot be watched: " + error).c_str());
            return 2;
        }
        std::fputs(vuro::left_out_text(*script, "vurorudeva: " + *options.watch_file).c_str(), stderr);
        watched = std::move(script->events);
    }
    vuro::WebHost host(std::move(watched), options.watch_file.has_value());
    std::string error;
    const std::unique_ptr<vuro::SessionRecorder> recorder = vuro::SessionRecorder::open(kRecording, error);
    if (recorder) host.on_happening([&recorder](const vuro::ScriptEvent& event) { recorder->write(event); });
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_out(
        options.trace_file ? std::fopen(options.trace_file->c_str(), "w") : nullptr, &std::fclose);
    running = {&host.clock(), trace_out.get(), options.trace_file.value_or("")};
    try {
        const auto fonts = vuro::open_game_font();
        vuro::Trace trace(trace_out.get(), host.clock());
        // The game outlives the lockstep, which asks it for its hash to the end.
        vuro::Game game(*fonts, kDataFolder, vuro::load_bmp_file, &trace, options.language);
        std::optional<vuro::net::LockstepSession> lockstep;
        if (room_friend) {
            host.set_session(
                lockstep.emplace(room_friend->link(), room_friend->side(), room_friend->delay_ms()));
            lockstep->set_digest([&game] { return game.hash(); });
            lockstep->play_ahead(vuro::net::LockstepSession::kPlayAheadMs);
        }
        const vuro::SessionLog log{&trace, recorder.get()};
        vuro::CorrectionFigures corrections;
        const vuro::ExitReason why =
            options.watch_file ? vuro::watch_session(game, host, host, host.clock(), log)
            : lockstep ? vuro::run_session_ahead(game, host, host, *lockstep, host.clock(), log, &corrections)
                       : vuro::run_session(game, host, host.clock(), log);
        if (trace_out) std::fflush(trace_out.get());
        running = {.trace_file = running.trace_file, .over = true};
        if (why == vuro::ExitReason::failed) return 1;
        page_shows_end(why, lockstep ? lockstep->finish_game(host.clock().elapsed_ms(), why) : "");
        if (lockstep) std::fprintf(stderr, "vurorudeva: %s\n", vuro::corrections_text(corrections).c_str());
        return 0;
    } catch (const vuro::StartupFailure& failure) {
        host.report_fatal(failure.message);
        return 1;
    } catch (const std::exception& failure) {
        host.report_fatal(failure.what());
        return 1;
    }
}
