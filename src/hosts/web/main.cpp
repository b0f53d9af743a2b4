// The browser edition's entry point: the web host, the glyph table, and
// the game. Where the desktop program would end (the farewell after ESC on
// the title), the page shows the end and offers another game.
//
// The page gives its options as arguments: `--watch FILE` plays a
// recording the page put in its file system, with the keys as the remote
// control; `--trace FILE` writes the replay runner's trace; `--language en`
// draws the screens' words in English. Every session is recorded as it is
// played; vuro_save_session writes it out whole.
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
    vuro::Language language = vuro::Language::ja;
};

PageOptions page_options(int argc, char** argv) {
    PageOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--watch") options.watch_file = argv[i + 1];
        if (option == "--trace") options.trace_file = argv[i + 1];
        if (option == "--language")
            options.language = vuro::language_named(argv[i + 1]).value_or(options.language);
    }
    return options;
}

void page_shows_end(const char* why) {
    EM_ASM({ vuroHost.ended(UTF8ToString($0)); }, why);
}

// What vuro_save_session needs while the game runs.
struct Running {
    const vuro::VirtualClock* clock = nullptr;
    std::FILE* trace = nullptr;
    std::string trace_file;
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
// and its tests read the other.
extern "C" EMSCRIPTEN_KEEPALIVE void vuro_save_session() {
    if (!running.clock) return;
    const vuro::ScriptEvent end{running.clock->elapsed_ms() + 1, vuro::ScriptVerb::end, 0, {}};
    const std::string text = whole_file(kRecording) + vuro::script_line(end) + "\n";
    if (std::FILE* out = std::fopen(kSavedRecording, "w")) {
        std::fputs(text.c_str(), out);
        std::fclose(out);
    }
    if (!running.trace) return;
    std::fflush(running.trace);
    const std::string trace = whole_file(running.trace_file);
    if (std::FILE* out = std::fopen(kSavedTrace, "w")) {
        std::fputs(trace.c_str(), out);
        std::fclose(out);
    }
}

int main(int argc, char** argv) {
    const PageOptions options = page_options(argc, argv);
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
        vuro::Game game(*fonts, kDataFolder, vuro::load_bmp_file, &trace, options.language);
        const vuro::SessionLog log{&trace, recorder.get()};
        const vuro::ExitReason why = options.watch_file
                                         ? vuro::watch_session(game, host, host, host.clock(), log)
                                         : vuro::run_session(game, host, host.clock(), log);
        running = {};
        if (why == vuro::ExitReason::failed) return 1;
        page_shows_end(why == vuro::ExitReason::close  ? "close"
                       : why == vuro::ExitReason::quit ? "quit"
                                                       : "end");
        return 0;
    } catch (const vuro::StartupFailure& failure) {
        host.report_fatal(failure.message);
        return 1;
    } catch (const std::exception& failure) {
        host.report_fatal(std::string("Vurorudeva Rov!!: ") + failure.what());
        return 1;
    }
}
