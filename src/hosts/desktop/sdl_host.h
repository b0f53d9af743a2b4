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
#include "session/session.h"
#include "session/session_host.h"

namespace vuro {

class SdlHost : public SessionHost {
public:
    // Starts SDL; throws StartupFailure when there is no display. The icon
    // comes from `data_folder`; the window shows as `display` says, and
    // `keys` says which physical keys stand for the game's key codes.
    // `script` holds the events to play besides the keyboard's (a recording
    // being watched).
    explicit SdlHost(std::string data_folder, DisplayOptions display = {}, KeyTable keys = KeyTable(),
                     std::vector<ScriptEvent> script = {});
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Plays a recording (the script given) with this machine's keys as its
    // remote control.
    void watch(WatchSession& session) {
        set_session(session);
        input_.hear_remote_control();
    }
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
    void play_wav(const std::string& path) override { audio_.play_wav(path); }
    void beep() override { audio_.beep(); }
    void report_fatal(const std::string& message) override;

private:
    // SDL itself, up for as long as the host lives: first in, last out.
    struct SdlLibrary {
        SdlLibrary();
        ~SdlLibrary();
        SdlLibrary(const SdlLibrary&) = delete;
        SdlLibrary& operator=(const SdlLibrary&) = delete;
    };

    // SDL's queue is emptied at once: the window's own events are handled,
    // and the keys' events go to the session at game millisecond `ms`.
    bool take_news(std::int64_t ms) override;
    bool sleep_until_event(int timeout_ms) override {
        return sleep_until_sdl_event(x_connection_, timeout_ms);
    }
    void present_if_changed() override { window_.present_if_changed(); }
    void handle(const SDL_Event& event);

    SdlLibrary library_;
    SdlAudio audio_;
    int x_connection_ = -1;  // the X server's socket the window's events come on, once shown
    SdlInput input_;
    SdlWindow window_;
    const Image blank_screen_{kScreenWidth, kScreenHeight};  // shown until the game shows its own
};

}  // namespace vuro
