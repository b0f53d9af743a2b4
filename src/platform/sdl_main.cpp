// The game's entry point: the real host, the font, and the game.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/startup_failure.h"
#include "platform/command_line.h"
#include "platform/freetype_font.h"
#include "platform/program_folder.h"
#include "platform/sdl_host.h"
#include "platform/settings_file.h"

namespace {

constexpr int kBadUsage = 2;

// Answers a command line that asks for help or the version, or is wrong.
// Returns the exit status when the program is to stop here.
std::optional<int> answer_command_line(const vuro::CommandLine& line) {
    if (!line.error.empty()) {
        std::fprintf(stderr, "vurorudeva: %s\nTry 'vurorudeva --help'.\n", line.error.c_str());
        return kBadUsage;
    }
    if (line.answer == vuro::CommandLine::Answer::help) {
        std::fputs(vuro::kUsage, stdout);
        return 0;
    }
    if (line.answer == vuro::CommandLine::Answer::version) {
        std::printf("vurorudeva %s\n", VURO_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The saved settings with the command line's own for this run; nothing
// when the keys file it names cannot be read.
std::optional<vuro::Settings> settings_for_this_run(const vuro::CommandLine& line, vuro::Settings settings) {
    if (line.full_screen) settings.full_screen = *line.full_screen;
    if (line.scale) settings.scale = *line.scale;
    if (!line.keys_file) return settings;
    const vuro::TextFile file = vuro::read_text_file(*line.keys_file);
    if (file.state != vuro::TextFile::State::read) {
        const std::string why = file.state == vuro::TextFile::State::missing ? "no such file" : file.error;
        std::fprintf(stderr, "vurorudeva: cannot read the keys file %s: %s\n", line.keys_file->c_str(),
                     why.c_str());
        return std::nullopt;
    }
    settings.keys = vuro::settings_in(*line.keys_file, file.text, vuro::report_on_standard_error).keys;
    return settings;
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
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const vuro::CommandLine line = vuro::parse_command_line(arguments);
    if (const std::optional<int> status = answer_command_line(line)) return *status;
    vuro::SavedSettings saved(vuro::settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
    const std::optional<vuro::Settings> settings = settings_for_this_run(line, saved.settings());
    if (!settings) return kBadUsage;
    if (line.answer == vuro::CommandLine::Answer::print_keys) {
        std::fputs(vuro::keys_text(settings->keys).c_str(), stdout);
        return 0;
    }
    const std::string folder = vuro::data_folder(vuro::program_folder(argv[0]));
    // Each switch to or from full screen is saved at once, whatever the
    // command line chose for this run.
    vuro::DisplayOptions display{settings->full_screen, settings->scale,
                                 [&saved](bool full_screen) { saved.remember_full_screen(full_screen); }};
    std::optional<vuro::SdlHost> host;
    try {
        host.emplace(folder, std::move(display), vuro::KeyTable(settings->keys));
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
