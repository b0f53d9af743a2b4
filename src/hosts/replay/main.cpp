// vurorudeva-replay: runs the whole game on the scripted host.
//
//   vurorudeva-replay [--data DIR] [--trace FILE] [--start-tick N] [--record FILE]
//                     [--shots DIR] [--language ja|en] [--host [PORT] | --join HOST[:PORT]|CODE]
//                     [--relay HOST[:PORT]] [--relay-only] [--delay MS] SCRIPT
//
// A script's shots go into the --shots folder, by default the script's own.
//
// Online, the script holds this side's keys, and the session runs in
// lockstep with a friend's game (a window or another runner) as fast as
// the friend's events come. With a relay, --host opens a room and says its
// code on standard error as a line "room: CODE"; --join CODE enters it.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "assets/game_font.h"
#include "assets/picture_files.h"
#include "assets/program_folder.h"
#include "assets/startup_failure.h"
#include "game/game.h"
#include "hosts/replay/replay_online.h"
#include "hosts/replay/scripted_host.h"
#include "session/game_session.h"
#include "session/script.h"
#include "session/session_recorder.h"
#include "session/trace.h"

namespace {

// Exit status for arguments that do not parse and for files the runner cannot read or write (the
// script, the trace, the recording, a shot); failures of the game itself or of going online return
// 1.
constexpr int kBadUsage = 2;

// Filled by parse_options; an empty string means the option was not given, and main then picks the
// default (the program's folder for data, the script's folder for shots).
struct Options {
    std::string data_folder;
    std::string trace_file;
    std::string record_file;
    std::string shot_folder;
    std::uint32_t start_tick = 0;
    vuro::Language language = vuro::Language::ja;
    std::string script_file;
    vuro::OnlineOptions online;
    // Accepted only together with online play, as parse_options checks at its end.
    std::optional<std::int64_t> planted_fault_ms;
};

constexpr const char* kUsage =
    "usage: vurorudeva-replay [--data DIR] [--trace FILE] [--start-tick N] [--record FILE]\n"
    "                         [--shots DIR] [--language ja|en] [--host [PORT] | --join HOST[:PORT]|CODE]\n"
    "                         [--relay HOST[:PORT]] [--relay-only] [--delay MS] SCRIPT\n";

// Returns kBadUsage so that main can return the call directly once the reason and the usage text
// are on standard error.
int usage(const char* why) {
    std::fprintf(stderr, "vurorudeva-replay: %s\n%s", why, kUsage);
    return kBadUsage;
}

// Help is given only when the flag is the sole argument; beside other arguments it counts as a bad
// one.
bool asks_for_help(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

// True only when the whole of `value` is a number that fits `Number`: "12x", "" and a value out of
// range all fail, and so does "-1" for an unsigned type.
template <typename Number>
bool parse_number(std::string_view value, Number& number) {
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    return failure == std::errc{} && end == value.data() + value.size();
}

// Each option that takes a value consumes the next argument; one that comes last without its value
// falls to the final branch and fails. The first argument not starting with "--" is the script; a
// second one is refused.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--data" && has_value) {
            options.data_folder = argv[++i];
        } else if (arg == "--trace" && has_value) {
            options.trace_file = argv[++i];
        } else if (arg == "--record" && has_value) {
            options.record_file = argv[++i];
        } else if (arg == "--shots" && has_value) {
            options.shot_folder = argv[++i];
        } else if (arg == "--language" && has_value) {
            const std::optional<vuro::Language> language = vuro::language_named(argv[++i]);
            if (!language) return false;
            options.language = *language;
        } else if (arg == "--start-tick" && has_value) {
            if (!parse_number(argv[++i], options.start_tick)) return false;
        } else if (arg == "--host") {
            // The port may stand next (0: any free one, which it says); without
            // it, a relay's room or the usual port.
            options.online.host_port = vuro::kDefaultPort;
            // The next argument is taken as the port only when it parses; otherwise it stays for
            // the next round, so "--host game.txt" leaves game.txt as the script, with the usual
            // port.
            if (has_value && parse_number(argv[i + 1], *options.online.host_port)) {
                ++i;
                options.online.port_given = true;
            }
        } else if ((arg == "--join" || arg == "--relay") && has_value) {
            std::string error;
            const bool taken = arg == "--join" ? vuro::set_join(options.online, argv[++i], error)
                                               : vuro::set_relay(options.online, argv[++i], error);
            if (!taken) {
                std::fprintf(stderr, "vurorudeva-replay: %s\n", error.c_str());
                return false;
            }
        } else if (arg == "--relay-only") {
            options.online.relay_only = true;
        } else if (arg == "--delay" && has_value) {
            // "--delay 1500" is refused and "--delay 1000" accepted; a value that does not parse
            // ends parsing at once.
            if (!parse_number(argv[++i], options.online.delay_ms.emplace()) ||
                *options.online.delay_ms > 1000)
                return false;
        } else if (arg == "--plant-fault" && has_value) {
            if (!parse_number(argv[++i], options.planted_fault_ms.emplace())) return false;
        } else if (options.script_file.empty() && !arg.starts_with("--")) {
            options.script_file = arg;
        } else {
            return false;
        }
    }
    const vuro::OnlineOptions& online = options.online;
    // A script is required, --host and --join exclude each other, and --delay or --plant-fault
    // without online play being asked is refused.
    return !options.script_file.empty() && !(online.host_port && online.join) &&
           (online.asked() || (!online.delay_ms && !options.planted_fault_ms));
}

// The folder of the script's file, where its shots go unless told otherwise.
std::string script_folder(const std::string& script_file) {
    // For "run.txt" the parent path is empty, so shots go to "."; for "tests/run.txt" they go to
    // "tests".
    const std::filesystem::path folder = std::filesystem::path(script_file).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    if (!parse_options(argc, argv, options)) return usage("bad arguments");
    std::string error;
    // A script that cannot be read ends the run with kBadUsage before any file is opened for
    // writing.
    auto script = vuro::read_script_file(options.script_file, error);
    if (!script) {
        std::fprintf(stderr, "vurorudeva-replay: %s: %s\n", options.script_file.c_str(), error.c_str());
        return kBadUsage;
    }
    std::fputs(vuro::left_out_text(*script, "vurorudeva-replay: " + options.script_file).c_str(), stderr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_out(nullptr, &std::fclose);
    if (!options.trace_file.empty()) {
        // Opened before the game starts so that an unwritable trace path fails early; the
        // unique_ptr closes it with fclose on every return.
        trace_out.reset(std::fopen(options.trace_file.c_str(), "wb"));
        if (!trace_out) {
            std::fprintf(stderr, "vurorudeva-replay: cannot write the trace %s: %s\n",
                         options.trace_file.c_str(), std::strerror(errno));
            return kBadUsage;
        }
    }
    if (options.data_folder.empty()) options.data_folder = vuro::program_folder(argv[0]);
    std::unique_ptr<vuro::SessionRecorder> recorder;
    if (!options.record_file.empty()) {
        recorder = vuro::SessionRecorder::open(options.record_file, error);
        if (!recorder) {
            std::fprintf(stderr, "vurorudeva-replay: cannot record to %s: %s\n", options.record_file.c_str(),
                         error.c_str());
            return kBadUsage;
        }
    }
    // Online, the host starts with no scripted events: they go to play_online instead, as this
    // side's keys, which the host hands to the lockstep session at their millisecond.
    vuro::ScriptedHost host(
        options.online.asked() ? std::vector<vuro::ScriptEvent>{} : std::move(script->events),
        options.start_tick);
    host.keep_shots_in(options.shot_folder.empty() ? script_folder(options.script_file)
                                                   : options.shot_folder);
    std::unique_ptr<vuro::OnlinePlay> online;
    if (options.online.asked()) {
        vuro::Image sheet;  // nobody waits for a game that cannot start
        if (const std::string problem =
                vuro::read_sprite_sheet(options.data_folder, vuro::load_bmp_file, sheet);
            !problem.empty()) {
            host.report_fatal(problem);
            return 1;
        }
        // Blocks until a game is found; null ends the run with status 1.
        online = vuro::play_online(options.online, options.planted_fault_ms, host, std::move(script->events));
        if (!online) return 1;
    }
    if (recorder) host.on_happening([&recorder](const vuro::ScriptEvent& event) { recorder->write(event); });
    // With no --trace the FILE pointer is null; the trace is built over the host's clock either
    // way.
    vuro::Trace trace(trace_out.get(), host.clock());
    try {
        const auto fonts = vuro::open_game_font();
        vuro::Game game(*fonts, options.data_folder, vuro::load_bmp_file, &trace, options.language);
        // Online, the lockstep session's digest from here on is this game's hash, or its
        // complement once a planted fault is due.
        if (online) online->compare_with_friend(game);
        using Kind = vuro::GameSession::Kind;
        vuro::GameSession session(online ? Kind::online : Kind::straight, game, host,
                                  {&trace, recorder.get()});
        const vuro::ExitReason why = session.run();
        // A failed shot is checked first: it returns kBadUsage whatever reason run gave.
        if (!host.shot_failure().empty()) {
            host.report_fatal(host.shot_failure());
            return kBadUsage;
        }
        // Offline, any other end exits 0; online, finish tells the friend and the player how it
        // ended and chooses the status.
        if (why == vuro::ExitReason::failed) return 1;
        if (!online) return 0;
        return online->finish(host.elapsed_ms(), why, options.record_file, session.corrections());
    } catch (const vuro::StartupFailure& failure) {
        host.report_fatal(failure.message);
        return 1;
    }
}
