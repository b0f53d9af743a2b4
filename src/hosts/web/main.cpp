// The browser edition's entry point: the web host, the glyph table, and
// the game. main sets the page up and returns; the browser then calls the
// page's turn once a frame: first the finding of a friend online, then the
// session. Where the desktop program would end (the farewell after ESC on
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
#include "session/game_session.h"
#include "session/script.h"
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

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The page's game: the friend found first, if any, so that the game's clock
// and keys begin with the session; then the session, a turn at a time.
class Page {
public:
    explicit Page(PageOptions options) : options_(std::move(options)) {
        if (options_.room) room_friend_.emplace(options_.relay).begin(*options_.room);
    }

    // One turn: false once the page has nothing more to do.
    bool turn() {
        try {
            if (session_) return play();
            return room_friend_ ? find_friend() : start();
        } catch (const vuro::StartupFailure& failure) {
            report_fatal(failure.message);
        } catch (const std::exception& failure) {
            report_fatal(failure.what());
        }
        return false;
    }

private:
    // Sets the game up; false, once the page said why, when it cannot start.
    bool start();
    void report_fatal(const std::string& message) {
        if (host_)
            host_->report_fatal(message);
        else
            std::fprintf(stderr, "vurorudeva: %s\n", message.c_str());
    }
    bool find_friend() {
        const std::optional<bool> found = room_friend_->advance();
        if (!found) return true;
        return *found && start();
    }
    bool play();

    PageOptions options_;
    std::optional<vuro::RoomFriend> room_friend_;
    std::unique_ptr<vuro::WebHost> host_;
    std::unique_ptr<vuro::SessionRecorder> recorder_;
    File trace_out_{nullptr, &std::fclose};
    std::unique_ptr<const vuro::Font> fonts_;
    std::unique_ptr<vuro::Trace> trace_;
    // The game outlives the lockstep, which asks it for its hash to the end.
    std::unique_ptr<vuro::Game> game_;
    std::optional<vuro::net::LockstepSession> lockstep_;
    std::optional<vuro::GameSession> session_;
};

bool Page::start() {
    std::vector<vuro::ScriptEvent> watched;
    if (options_.watch_file) {
        std::string error;
        std::optional<vuro::Script> script = vuro::read_script_file(*options_.watch_file, error);
        if (!script) {
            EM_ASM({ vuroHost.fatal(UTF8ToString($0)); },
                   ("This recording cannot be watched: " + error).c_str());
            return false;
        }
        std::fputs(vuro::left_out_text(*script, "vurorudeva: " + *options_.watch_file).c_str(), stderr);
        watched = std::move(script->events);
    }
    host_ = std::make_unique<vuro::WebHost>(std::move(watched), options_.watch_file.has_value());
    std::string error;
    recorder_ = vuro::SessionRecorder::open(kRecording, error);
    if (recorder_) host_->on_happening([this](const vuro::ScriptEvent& event) { recorder_->write(event); });
    if (options_.trace_file) trace_out_.reset(std::fopen(options_.trace_file->c_str(), "w"));
    running = {&host_->clock(), trace_out_.get(), options_.trace_file.value_or("")};
    fonts_ = vuro::open_game_font();
    trace_ = std::make_unique<vuro::Trace>(trace_out_.get(), host_->clock());
    game_ = std::make_unique<vuro::Game>(*fonts_, kDataFolder, vuro::load_bmp_file, trace_.get(),
                                         options_.language);
    using Kind = vuro::GameSession::Kind;
    Kind kind = options_.watch_file ? Kind::watching : Kind::straight;
    if (room_friend_) {
        host_->set_session(
            lockstep_.emplace(room_friend_->link(), room_friend_->side(), room_friend_->delay_ms()));
        lockstep_->set_digest([this] { return game_->hash(); });
        lockstep_->play_ahead(vuro::net::LockstepSession::kPlayAheadMs);
        kind = Kind::online;
    }
    session_.emplace(kind, *game_, *host_, vuro::SessionLog{trace_.get(), recorder_.get()});
    return true;
}

bool Page::play() {
    const std::optional<vuro::ExitReason> why = session_->tick();
    if (!why) return true;
    if (trace_out_) std::fflush(trace_out_.get());
    running = {.trace_file = running.trace_file, .over = true};
    if (*why == vuro::ExitReason::failed) return false;
    page_shows_end(*why, lockstep_ ? lockstep_->finish_game(host_->clock().elapsed_ms(), *why) : "");
    if (lockstep_)
        std::fprintf(stderr, "vurorudeva: %s\n", vuro::corrections_text(session_->corrections()).c_str());
    return false;
}

std::optional<Page> page;

void page_turn() {
    if (!page->turn()) emscripten_cancel_main_loop();
}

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

// The page is set up here, and played by the browser's turns: main returns
// at once, and the page lives on.
int main(int argc, char** argv) {
    page.emplace(page_options(argc, argv));
    emscripten_set_main_loop(page_turn, 0, false);
    return 0;
}
