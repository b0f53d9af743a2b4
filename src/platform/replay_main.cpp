// vurorudeva-replay: runs the whole game on the scripted host.
//
//   vurorudeva-replay [--data DIR] [--trace FILE] [--start-tick N] SCRIPT
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/game.h"
#include "platform/game_font.h"
#include "platform/program_folder.h"
#include "platform/scripted_host.h"
#include "platform/trace.h"

namespace {

// The exit status for bad arguments, an unreadable or unparsable script, an unwritable trace and a
// failed screen shot; 1 is left for a game that cannot start.
constexpr int kBadUsage = 2;

struct Options {
    std::string data_folder;
    std::string trace_file;
    std::uint32_t start_tick = 0;
    std::string script_file;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "vurorudeva-replay: %s\n"
                 "usage: vurorudeva-replay [--data DIR] [--trace FILE] [--start-tick N] SCRIPT\n",
                 why);
    return kBadUsage;
}

// A flag without its value, a second script name or an unknown flag fails the parse. For example,
// `--trace` as the last argument misses its branch, and because it starts with "--" it falls to
// the final else.
bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--data" && has_value) {
            options.data_folder = argv[++i];
        } else if (arg == "--trace" && has_value) {
            options.trace_file = argv[++i];
        } else if (arg == "--start-tick" && has_value) {
            const std::string_view value = argv[++i];
            const auto [end, failure] =
                std::from_chars(value.data(), value.data() + value.size(), options.start_tick);
            // The whole value must be digits that fit in 32 bits, so "12x", "-1" and numbers past
            // 2^32 - 1 are refused.
            if (failure != std::errc{} || end != value.data() + value.size()) return false;
        } else if (options.script_file.empty() && !arg.starts_with("--")) {
            options.script_file = arg;
        } else {
            return false;
        }
    }
    // A script file is the one argument that must be given.
    return !options.script_file.empty();
}

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    // Only a read error fails, so an empty file gives empty text.
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) return usage("bad arguments");
    std::string text;
    if (!read_file(options.script_file, text)) {
        std::fprintf(stderr, "vurorudeva-replay: cannot read the script %s: %s\n",
                     options.script_file.c_str(), std::strerror(errno));
        return kBadUsage;
    }
    std::string error;
    auto script = vuro::parse_script(text, error);
    if (!script) {
        std::fprintf(stderr, "vurorudeva-replay: %s: %s\n", options.script_file.c_str(), error.c_str());
        return kBadUsage;
    }
    // The trace file is closed by fclose on every return. It stays null when no trace is asked
    // for, and the Trace is then given null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_out(nullptr, &std::fclose);
    if (!options.trace_file.empty()) {
        trace_out.reset(std::fopen(options.trace_file.c_str(), "w"));
        if (!trace_out) {
            std::fprintf(stderr, "vurorudeva-replay: cannot write the trace %s: %s\n",
                         options.trace_file.c_str(), std::strerror(errno));
            return kBadUsage;
        }
    }
    // Unless --data names a folder, the game's files are looked for beside the program.
    if (options.data_folder.empty()) options.data_folder = vuro::program_folder(argv[0]);

    vuro::ScriptedHost host(std::move(*script), options.start_tick);
    vuro::Trace trace(trace_out.get(), host.clock());
    // The fonts and the game live inside the try. A ProgramEnd thrown from deep inside Form_Load,
    // the script's `end` among them, unwinds both before main returns.
    try {
        const auto fonts = vuro::open_game_font();
        vuro::Game game(host, *fonts, options.data_folder, &trace);
        game.Form_Load();
    } catch (const vuro::ProgramEnd& end) {
        trace.program_ended(end.why);
        return 0;
    } catch (const vuro::StartupFailure& failure) {
        host.report_fatal(failure.message);
        return 1;
    } catch (const vuro::ShotFailure& failure) {
        std::fprintf(stderr, "vurorudeva-replay: %s\n", failure.message.c_str());
        return kBadUsage;
    }
    // Form_Load returning without a ProgramEnd also exits with 0.
    return 0;
}
