// The real machine under the game, through SDL: a window, the keyboard and
// game controllers, the clock and the sound card, each a part of its own.
// The host starts SDL, hands each part its calls and SDL's events, and
// keeps their order: what a pump does first, which part an event goes to.
//
// The game runs on a virtual clock, as in a replay: each pump is one game
// millisecond, held back until real time has come to it, and the keys
// change only at the millisecond their events are taken, through the
// session's keys. A session in the window is therefore a script: recorded,
// the replay runner plays it over exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <SDL.h>

#include "hosts/desktop/sdl_audio.h"
#include "hosts/desktop/sdl_clock.h"
#include "hosts/desktop/sdl_input.h"
#include "hosts/desktop/sdl_window.h"
#include "session/host.h"
#include "session/paced_clock.h"
#include "session/playback.h"
#include "session/rollback.h"
#include "session/script_player.h"
#include "session/session.h"

namespace vuro {

class SdlHost : public Host, public PlaybackHost, public ReplayHost {
public:
    using Position = PlaybackHost::Position;

    // Starts SDL; throws StartupFailure when there is no display. The icon
    // comes from `data_folder`; the window shows as `display` says, and
    // `keys` says which physical keys stand for the game's key codes.
    // `script` holds the events to play besides the keyboard's (a recording
    // being watched).
    explicit SdlHost(std::string data_folder, DisplayOptions display = {}, KeyTable keys = KeyTable(),
                     std::vector<ScriptEvent> script = {});
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Where this machine's key events go (the session must outlive the
    // host's use of it); by default they happen at once.
    void set_session(Session& session) { session_ = &session; }
    // Plays a recording (the script given) with this machine's keys as its
    // remote control.
    void watch(WatchSession& session) {
        session_ = &session;
        input_.hear_remote_control();
    }
    // Told of every event of the session as it happens (a recording).
    void on_happening(std::function<void(const ScriptEvent&)> listener) {
        keys_.on_happening(std::move(listener));
    }
    const VirtualClock& clock() const { return clock_.game(); }
    // Writes the moment of every refresh to the file, for measuring the frames.
    void log_presents(const std::string& path) { window_.log_presents(path); }
    // Before the game, while waiting for a friend: opens the window at once,
    // the game screen black in it, so that a player who started the game
    // from a menu sees it started.
    void show_waiting_window() { show_window(blank_screen_); }
    // Takes the desktop's news before the game starts: true when the player
    // asks to stop waiting (the close button, ESC or an interrupt).
    bool asked_to_stop_waiting();
    // Says `note` after the game's name in the caption, in place of the one before.
    void set_caption_note(const std::string& note) { window_.set_caption_note(note); }
    // After the game: says `note` in the caption and keeps the window with
    // its last picture until the player presses a key or closes it, or
    // `longest` passed.
    void hold_with_note(const std::string& note, std::chrono::milliseconds longest);

    void show_window(const Image& screen) override;
    void present() override { window_.present(); }
    void set_screen_left(int left) override { window_.set_screen_left(left); }
    std::uint32_t tick_count() override { return clock_.game().tick_count(); }
    bool pump_events(std::uint32_t block_ms) override;
    std::optional<InputEvent> next_event() override { return keys_.next_event(clock_.game().elapsed_ms()); }
    void play_wav(const std::string& path) override { audio_.play_wav(path); }
    void beep() override { audio_.beep(); }
    void report_fatal(const std::string& message) override;

    Position position() const override { return {clock_.game().elapsed_ms(), keys_.position()}; }
    void seek(Position position) override;
    // Online, a correction: back and over again, real time going on.
    void go_back(Position position) override {
        clock_.go_back(position.ms);
        keys_.seek(position.next_event);
    }
    void replay_pump() override { clock_.replay_step(); }
    SessionStep await_sure(std::int64_t ms) override { return session_->await_sure(ms, keys_); }
    void set_fast(bool fast) override;
    bool idle(std::uint32_t ms) override;
    std::optional<RemoteCommand> take_command() override { return session_->take_command(); }

private:
    // SDL itself, up for as long as the host lives: first in, last out.
    struct SdlLibrary {
        SdlLibrary();
        ~SdlLibrary();
        SdlLibrary(const SdlLibrary&) = delete;
        SdlLibrary& operator=(const SdlLibrary&) = delete;
    };

    // Takes the news at game millisecond `ms`; false when this machine's
    // player stopped the session.
    bool take_news(std::int64_t ms);
    void handle(const SDL_Event& event);

    SdlLibrary library_;
    SdlAudio audio_;
    int x_connection_ = -1;  // the X server's socket the window's events come on, once shown
    PacedGameClock clock_{[this](int ms) { return sleep_until_sdl_event(x_connection_, ms); }};
    SdlInput input_;
    SdlWindow window_;
    const Image blank_screen_{kScreenWidth, kScreenHeight};  // shown until the game shows its own
    ScriptPlayer keys_;
    LocalSession local_session_;
    Session* session_ = &local_session_;
};

}  // namespace vuro
