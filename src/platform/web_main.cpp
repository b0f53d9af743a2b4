// The browser edition's entry point: the web host, the glyph table, and
// the game. Where the desktop program would end (the farewell after ESC on
// the title), the page shows the end and offers another game.
#include <cstdio>
#include <exception>
#include <string>

#include <emscripten.h>

#include "game/game.h"
#include "game/startup_failure.h"
#include "platform/bitmap_file.h"
#include "platform/game_font.h"
#include "platform/session_loop.h"
#include "platform/web_host.h"

namespace {

// The sprite sheet and the sounds are built into the page's files there.
constexpr const char* kDataFolder = "/data";

void page_shows_end(const char* why) {
    EM_ASM({ vuroHost.ended(UTF8ToString($0)); }, why);
}

}  // namespace

int main() {
    vuro::WebHost host;
    try {
        const auto fonts = vuro::open_game_font();
        vuro::Game game(*fonts, kDataFolder, vuro::load_bmp_file);
        const vuro::ExitReason why = vuro::run_game(game, host);
        if (why == vuro::ExitReason::failed) return 1;
        page_shows_end(why == vuro::ExitReason::close ? "close" : "quit");
        return 0;
    } catch (const vuro::StartupFailure& failure) {
        host.report_fatal(failure.message);
        return 1;
    } catch (const std::exception& error) {
        host.report_fatal(std::string("Vurorudeva Rov!!: ") + error.what());
        return 1;
    }
}
