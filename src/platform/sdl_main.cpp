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
int main() {
    const std::string folder = vuro::program_folder();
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
