// The game's entry point: the real host, the font, and the game.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "game/game.h"
#include "game/startup_failure.h"
#include "platform/freetype_font.h"
#include "platform/program_folder.h"
#include "platform/sdl_host.h"

namespace {

constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "Usage: vurorudeva [--help | --version]\n"
    "A snowball fight for two on one keyboard, or one against the computer.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Keys: Player1 X/C step, D up, Z make, A throw; the right player . / step,\n"
    "; up, the key right of / (or Right Shift) make, the key right of ; throw.\n"
    "Space starts and pauses, ESC quits on the title, F11 or Alt+Enter full screen.\n";

// The command line: nothing, or one of the options that answer and exit.
// Returns the exit status when the program is to stop here.
std::optional<int> answer_command_line(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string option = argv[1];
    if (argc == 2 && option == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && option == "--version") {
        std::printf("vurorudeva %s\n", VURO_VERSION);
        return 0;
    }
    const std::string what = argc == 2 ? "unknown option '" + option + "'" : "too many arguments";
    std::fprintf(stderr, "vurorudeva: %s\nTry 'vurorudeva --help'.\n", what.c_str());
    return kBadUsage;
}

// Through the host when it is up (a message box), else on standard error.
void report(std::optional<vuro::SdlHost>& host, const std::string& message) {
    if (host)
        host->report_fatal(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

// The host outlives the try block, so a failure can still be shown in a
// message box; its destructor shuts SDL down on every way out of main.
int main(int argc, char** argv) {
    if (const std::optional<int> status = answer_command_line(argc, argv)) return *status;
    const std::string folder = vuro::data_folder(vuro::program_folder(argv[0]));
    std::optional<vuro::SdlHost> host;
    try {
        host.emplace(folder);
        // For measuring the frames (bench/window_figures.sh): a file that
        // gets the moment of every refresh of the window.
        if (const char* frame_log = std::getenv("VURO_FRAME_LOG")) host->log_presents(frame_log);
        const vuro::FreeTypeFont fonts{vuro::find_font_files()};
        vuro::Game game(*host, fonts, folder);
        game.Form_Load();
    } catch (const vuro::ProgramEnd&) {
        return 0;
    } catch (const vuro::StartupFailure& failure) {
        report(host, failure.message);
        return 1;
    } catch (const std::exception& error) {
        report(host, std::string("Vurorudeva Rov!!: ") + error.what());
        return 1;
    }
}
