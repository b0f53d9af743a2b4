// The game's entry point: the real host, the font, and the game.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/freetype_font.h"
#include "assets/picture_files.h"
#include "assets/program_folder.h"
#include "assets/startup_failure.h"
#include "config/command_line.h"
#include "config/settings_file.h"
#include "game/game.h"
#include "hosts/desktop/desktop_system.h"
#include "hosts/desktop/sdl_host.h"
#include "net/build_id.h"
#include "net/connect.h"
#include "net/kept_sessions.h"
#include "session/game_session.h"
#include "session/script.h"
#include "session/session_recorder.h"
#include "session/trace.h"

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
        std::fputs(vuro::usage_text().c_str(), stdout);
        return 0;
    }
    if (line.answer == vuro::CommandLine::Answer::version) {
        std::printf("vurorudeva %s\nbuild %s\n", VURO_VERSION, vuro::kBuildId);
        return 0;
    }
    return std::nullopt;
}

// The saved settings with the command line's own for this run; nothing
// when the keys file it names cannot be read.
std::optional<vuro::Settings> settings_for_this_run(const vuro::CommandLine& line, vuro::Settings settings,
                                                    const vuro::Report& report) {
    if (line.full_screen) settings.full_screen = *line.full_screen;
    if (line.scale) settings.scale = *line.scale;
    if (line.language) settings.language = *line.language;
    if (!line.keys_file) return settings;
    const vuro::TextFile file = vuro::read_text_file(*line.keys_file, vuro::kLargestSettingsFile);
    if (file.state != vuro::TextFile::State::read) {
        std::fprintf(stderr, "vurorudeva: cannot read the keys file %s: %s\n", line.keys_file->c_str(),
                     vuro::why_not_read(file).c_str());
        return std::nullopt;
    }
    settings.keys = vuro::settings_in(*line.keys_file, file.text, report).keys;
    return settings;
}

// The command line's online options, with the settings' relay when it
// names none.
vuro::OnlineOptions online_for_this_run(vuro::OnlineOptions online, const vuro::Settings& settings) {
    if (!online.relay) online.relay = settings.relay;
    online.relay_only = online.relay_only || settings.relay_only;
    return online;
}

// What online play this run asks for, if any, in `plan`; false, after
// saying why, when it asks for online play that cannot be played (a room's
// code with no relay known).
bool plan_this_run(const vuro::OnlineOptions& online, std::optional<vuro::OnlinePlan>& plan) {
    if (!online.asked()) return true;
    std::string error;
    plan = vuro::plan_online(online, error);
    if (!plan) std::fprintf(stderr, "vurorudeva: %s\n", error.c_str());
    return plan.has_value();
}

// The files of a session: the recording being watched, the recording being
// made and the trace. Nothing, after saying why, when one cannot be used.
struct SessionFiles {
    std::vector<vuro::ScriptEvent> watched;
    std::unique_ptr<vuro::SessionRecorder> recorder;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace{nullptr, &std::fclose};
};

std::optional<SessionFiles> open_session_files(const vuro::CommandLine& line) {
    SessionFiles files;
    if (line.watch_file) {
        std::string error;
        std::optional<vuro::Script> script = vuro::read_script_file(*line.watch_file, error);
        if (!script) {
            std::fprintf(stderr, "vurorudeva: cannot watch %s: %s\n", line.watch_file->c_str(),
                         error.c_str());
            return std::nullopt;
        }
        std::fputs(vuro::left_out_text(*script, "vurorudeva: " + *line.watch_file).c_str(), stderr);
        files.watched = std::move(script->events);
    }
    if (line.record_file) {
        std::string error;
        files.recorder = vuro::SessionRecorder::open(*line.record_file, error);
        if (!files.recorder) {
            std::fprintf(stderr, "vurorudeva: cannot record to %s: %s\n", line.record_file->c_str(),
                         error.c_str());
            return std::nullopt;
        }
    }
    if (line.trace_file) {
        files.trace.reset(std::fopen(line.trace_file->c_str(), "wb"));
        if (!files.trace) {
            std::fprintf(stderr, "vurorudeva: cannot write the trace %s: %s\n", line.trace_file->c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        // A line at a time, so that the trace can be followed as the game goes.
        std::setvbuf(files.trace.get(), nullptr, _IOLBF, 0);
    }
    return files;
}

// Whether the game can start here: its fonts and its sprite sheet can be
// used. Asked before waiting for a friend, who would otherwise wait for a
// game that fails the moment it starts.
bool game_can_start(const std::string& folder) {
    std::string problem;
    try {
        const vuro::FreeTypeFont fonts{vuro::find_font_files()};
        vuro::Image sheet;
        problem = vuro::read_sprite_sheet(folder, vuro::load_bmp_file, sheet);
    } catch (const vuro::StartupFailure& failure) {
        problem = failure.message;
    }
    if (!problem.empty()) std::fprintf(stderr, "vurorudeva: %s\n", problem.c_str());
    return problem.empty();
}

// The relay of a plan through a room, as the player gave it.
std::string relay_text(const vuro::OnlinePlan& plan) {
    return vuro::address_text(plan.place, vuro::kDefaultRelayPort);
}

// What the window's caption says while the game finds the friend.
std::string finding_note(const vuro::OnlinePlan& plan) {
    using Way = vuro::OnlinePlan::Way;
    switch (plan.way) {
        case Way::host:
            return " - waiting for a friend on port " + std::to_string(plan.place.port);
        case Way::open_room:
            return " - opening a room at " + relay_text(plan) + "...";
        case Way::join:
            return " - joining " + vuro::address_text(plan.place, vuro::kDefaultPort) + "...";
        case Way::join_room:
            break;
    }
    return " - joining the room " + plan.code + " at " + relay_text(plan) + "...";
}

// How long a turn of the finding sleeps on the network at most: the
// window's events are taken at least this often.
constexpr std::uint32_t kFindingTurnMs = 10;

// Finds the friend with the window open, its caption telling how it goes
// (a room's code as soon as the room is open): each turn takes the
// window's events, steps the finding and sleeps on the network a little.
// Nothing when there is no game, and `given_up` says whether the player
// closed the window, pressed ESC or interrupted the wait (SDL makes an
// interrupt a close request).
std::optional<vuro::net::OnlineGame> find_friend(vuro::SdlHost& host, const vuro::OnlineOptions& online,
                                                 const vuro::OnlinePlan& plan, bool& given_up) {
    host.show_waiting_window();
    vuro::net::FriendFinder finder(online);
    for (;;) {
        if (!given_up && host.asked_to_stop_waiting()) {
            given_up = true;
            finder.give_up();
        }
        if (std::optional<vuro::net::Found> found = finder.advance()) return std::move(*found);
        if (finder.room_just_opened())
            host.set_caption_note(" - room " + finder.room_code() + " at " + relay_text(plan) +
                                  ": your friend joins with this code");
        finder.wait(kFindingTurnMs);
    }
}

// What the settings had to say, told in the caption too: a game started
// from the desktop's menu has no standard error to read. The first problem
// stands there for the whole run; the others are on standard error.
class SettingsNotices {
public:
    vuro::Report report() {
        return [this](const std::string& line) {
            vuro::report_on_standard_error(line);
            lines_.push_back(line);
        };
    }

    std::string caption_note() const {
        if (lines_.empty()) return "";
        const std::size_t more = lines_.size() - 1;
        return " - " + lines_.front() +
               (more ? " (and " + std::to_string(more) + " more on standard error)" : "");
    }

private:
    std::vector<std::string> lines_;
};

// The caption during an online game: who plays what, and how the games reach each other.
std::string online_note(const vuro::net::OnlineGame& online) {
    return std::string(" - online ") + (online.link->relayed() ? "through the relay" : "directly") + ": " +
           online.who_plays();
}

// An online session is always kept, so that a session that went wrong can
// be played over: where --record says, or among the player's own files.
bool keep_online_session(SessionFiles& files, vuro::net::Side side) {
    if (files.recorder) return true;
    const std::optional<std::string> path = vuro::net::session_keeping_path(vuro::player_data_folder(), side);
    std::string error = "no home folder";
    if (path) files.recorder = vuro::SessionRecorder::open(*path, error);
    if (!files.recorder) std::fprintf(stderr, "vurorudeva: cannot keep the session: %s\n", error.c_str());
    return files.recorder != nullptr;
}

// Through the host when it is up (a message box), else on standard error.
void report(std::optional<vuro::SdlHost>& host, const std::string& message) {
    if (host)
        host->report_fatal(message);
    else
        std::fprintf(stderr, "vurorudeva: %s\n", message.c_str());
}

}  // namespace

// The host outlives the try block, so a failure can still be shown in a
// message box; its destructor shuts SDL down on every way out of main.
int main(int argc, char** argv) {
    const vuro::DesktopSystem desktop;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const vuro::CommandLine line = vuro::parse_command_line(arguments);
    if (const std::optional<int> status = answer_command_line(line)) return *status;
    SettingsNotices notices;
    vuro::SavedSettings saved(vuro::settings_path(vuro::player_settings_folder()), notices.report());
    const std::optional<vuro::Settings> settings =
        settings_for_this_run(line, saved.settings(), notices.report());
    if (!settings) return kBadUsage;
    const vuro::OnlineOptions online_options = online_for_this_run(line.online, *settings);
    std::optional<vuro::OnlinePlan> plan;
    if (!plan_this_run(online_options, plan)) return kBadUsage;
    if (line.answer == vuro::CommandLine::Answer::print_keys) {
        std::fputs(vuro::keys_text(settings->keys).c_str(), stdout);
        return 0;
    }
    std::optional<SessionFiles> files = open_session_files(line);
    if (!files) return kBadUsage;
    const std::string folder = vuro::data_folder(vuro::program_folder(argv[0]));
    if (plan && !game_can_start(folder)) return 1;
    // Each switch to or from full screen is saved at once, whatever the
    // command line chose for this run.
    vuro::DisplayOptions display{settings->full_screen, settings->scale,
                                 [&saved](bool full_screen) { saved.remember_full_screen(full_screen); },
                                 plan ? finding_note(*plan) : notices.caption_note()};
    std::optional<vuro::SdlHost> host;
    vuro::WatchSession watching;
    try {
        const vuro::FreeTypeFont fonts{vuro::find_font_files()};
        host.emplace(folder, std::move(display), vuro::KeyTable(settings->keys), std::move(files->watched));
        std::optional<vuro::net::OnlineGame> online;
        if (plan) {
            bool given_up = false;
            online = find_friend(*host, online_options, *plan, given_up);
            if (!online) return given_up ? 0 : 1;
            if (!keep_online_session(*files, online->side)) return 1;
            host->set_caption_note(online_note(*online));
        }
        vuro::Trace trace(files->trace.get(), host->clock());
        // The game outlives the lockstep, which asks it for its hash to the end.
        vuro::Game game(fonts, folder, vuro::load_bmp_file, &trace, settings->language);
        std::optional<vuro::net::LockstepSession> lockstep;
        if (line.watch_file) host->watch(watching);
        if (online) {
            host->set_session(lockstep.emplace(*online->link, online->side, online->delay_ms));
            lockstep->set_digest([&game] { return game.hash(); });
            lockstep->play_ahead(vuro::net::LockstepSession::kPlayAheadMs);
        }
        if (files->recorder)
            host->on_happening([&files](const vuro::ScriptEvent& event) { files->recorder->write(event); });
        // For measuring the frames (bench/window_figures.sh): a file that
        // gets the moment of every refresh of the window.
        if (const char* frame_log = std::getenv("VURO_FRAME_LOG")) host->log_presents(frame_log);
        using Kind = vuro::GameSession::Kind;
        vuro::GameSession session(line.watch_file ? Kind::watching
                                  : lockstep      ? Kind::online
                                                  : Kind::straight,
                                  game, *host, {&trace, files->recorder.get()});
        const vuro::ExitReason why = session.run();
        if (why == vuro::ExitReason::failed) return 1;
        if (!lockstep) return 0;
        const int status =
            vuro::net::finish_online(*lockstep, host->clock().elapsed_ms(), why,
                                     files->recorder ? files->recorder->path() : "", session.corrections());
        // The friend gone or the games apart: the window says so before it goes.
        if (lockstep->end() && !lockstep->close_asked())
            host->hold_with_note(" - " + lockstep->end()->message + " (any key closes the window)",
                                 std::chrono::seconds(10));
        return status;
    } catch (const vuro::StartupFailure& failure) {
        report(host, failure.message);
        return 1;
    } catch (const std::exception& error) {
        report(host, error.what());
        return 1;
    }
}
