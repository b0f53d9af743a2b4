// The browser's host: the game screen on a canvas, in its sunken box on the
// window's grey as on the desktop; keys by their physical position
// (KeyboardEvent.code) with the desktop's bindings, and up to two game
// controllers; the sounds through Web Audio. The page's script
// (web/host.js) does the canvas and the sound.
//
// The game runs on the same virtual clock as the desktop's, paced to real
// time: the keys become the session's events at the game millisecond they
// are taken, so a session in the page is a script too, recorded as it is
// played and watched with the remote control. The browser calls the page's
// turn once a frame (a timer while the page is hidden); between turns it
// draws, plays and takes keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/key_events.h"
#include "hosts/web/web_pads.h"
#include "session/session.h"
#include "session/session_host.h"

namespace vuro {

class WebHost : public SessionHost {
public:
    // `watched` holds the recording to watch, if any: the keys are then its
    // remote control.
    explicit WebHost(std::vector<ScriptEvent> watched = {}, bool watching = false);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void show_window(const Image& screen) override;
    void present() override;
    void set_screen_left(int left) override;
    void play_wav(const std::string& path) override;
    void beep() override;
    void report_fatal(const std::string& message) override;

    // A physical key (KeyboardEvent.code) went down or up, `alt` held or
    // not; true when the game has it bound, or it is the page's own F11 or
    // Alt+Enter (full screen), so the browser leaves the key's meaning aside.
    bool note_key(const char* code, bool down, bool repeat, bool alt);
    // The page lost the keyboard (another tab, another window): no key
    // stays down.
    void release_all_keys();

private:
    void present_if_changed() override;
    // The keys noted since the last news go to the session at game
    // millisecond `ms`, the controllers' presses first.
    bool take_news(std::int64_t ms) override;
    void note_releases();

    const Image* screen_ = nullptr;
    Image client_;
    int screen_left_ = 8;
    std::array<std::uint8_t, 256> down_count_{};  // physical keys down, by key code
    KeyEvents noted_;                             // since the last news, their times to come
    WebPads pads_;
    WatchSession watch_session_;
    bool watching_;
};

}  // namespace vuro
