// The browser's host: the game screen on a canvas, in its sunken box on the
// window's grey as on the desktop; keys by their physical position
// (KeyboardEvent.code) with the desktop's bindings, and up to two game
// controllers; the sounds through Web Audio. The page's script
// (web/host.js) does the canvas and the sound.
//
// The game runs on the same virtual clock as the desktop's, paced to real
// time (PacedGameClock): the keys become the session's events at the game
// millisecond they are taken, so a session in the page is a script too,
// recorded as it is played and watched with the remote control. The pumps
// give the browser its turns (ASYNCIFY): it draws, plays and takes keys
// only while the game's code is not running.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/key_events.h"
#include "hosts/web/web_pads.h"
#include "session/host.h"
#include "session/paced_clock.h"
#include "session/playback.h"
#include "session/rollback.h"
#include "session/script_player.h"
#include "session/session.h"

namespace vuro {

class WebHost : public Host, public PlaybackHost, public ReplayHost {
public:
    using Position = PlaybackHost::Position;

    // `watched` holds the recording to watch, if any: the keys are then its
    // remote control.
    explicit WebHost(std::vector<ScriptEvent> watched = {}, bool watching = false);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Told of every event of the session as it happens (a recording).
    void on_happening(std::function<void(const ScriptEvent&)> listener) {
        keys_.on_happening(std::move(listener));
    }
    const VirtualClock& clock() const { return clock_.game(); }
    // A session online: the page's keys go to it, and it says when the
    // game clock may move on.
    void set_session(Session& session) { session_ = &session; }

    void show_window(const Image& screen) override;
    void present() override;
    void set_screen_left(int left) override;
    std::uint32_t tick_count() override { return clock_.game().tick_count(); }
    bool pump_events(std::uint32_t block_ms) override;
    std::optional<InputEvent> next_event() override { return keys_.next_event(clock_.game().elapsed_ms()); }
    void play_wav(const std::string& path) override;
    void beep() override;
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
    void set_fast(bool fast) override { clock_.set_fast(fast); }
    bool idle(std::uint32_t ms) override;
    std::optional<RemoteCommand> take_command() override { return session_->take_command(); }

    // A physical key (KeyboardEvent.code) went down or up, `alt` held or
    // not; true when the game has it bound, or it is the page's own F11 or
    // Alt+Enter (full screen), so the browser leaves the key's meaning aside.
    bool note_key(const char* code, bool down, bool repeat, bool alt);
    // The page lost the keyboard (another tab, another window): no key
    // stays down.
    void release_all_keys();

private:
    void present_if_changed();
    bool take_news(std::int64_t ms);
    bool sleep_until_input(int timeout_ms);
    void note_releases();

    const Image* screen_ = nullptr;
    Image client_;
    int screen_left_ = 8;
    std::array<std::uint8_t, 256> down_count_{};  // physical keys down, by key code
    KeyEvents noted_;                             // since the last news, their times to come
    WebPads pads_;
    PacedGameClock clock_{[this](int ms) { return sleep_until_input(ms); }};
    ScriptPlayer keys_;
    LocalSession local_session_;
    WatchSession watch_session_;
    Session* session_;
    bool watching_;
};

}  // namespace vuro
