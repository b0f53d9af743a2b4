// The host of tests and replays: a virtual clock that moves only when the
// session loop pumps, keys played from a script, no window and no sound
// card. Whatever the game does on it, it does the same way every run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/host.h"
#include "session/playback.h"
#include "session/rollback.h"
#include "session/script.h"
#include "session/script_player.h"
#include "session/session.h"
#include "session/virtual_clock.h"

namespace vuro {

// A screen shot of the script could not be written.
struct ShotFailure {
    std::string message;
};

class ScriptedHost : public Host, public PlaybackHost, public ReplayHost {
public:
    using Position = PlaybackHost::Position;

    explicit ScriptedHost(std::vector<ScriptEvent> script = {}, std::uint32_t start_tick = 0);

    void show_window(const Image& screen) override { screen_ = &screen; }
    void present() override { ++presents_; }
    void set_screen_left(int left) override { screen_left_ = left; }
    std::uint32_t tick_count() override { return clock_.tick_count(); }
    // Every pump is one millisecond: the clock moves on (online, once the
    // session lets it). Then the script's events that are due happen one by
    // one, in the script's order, as the game asks for its next event.
    bool pump_events(std::uint32_t block_ms) override;
    std::optional<InputEvent> next_event() override { return keys_.next_event(clock_.elapsed_ms()); }
    void play_wav(const std::string&) override {}
    void beep() override {}
    void report_fatal(const std::string& message) override;

    // A recording played back: no real time to keep, and no remote control
    // but the test's own calls.
    Position position() const override { return {clock_.elapsed_ms(), keys_.position()}; }
    void seek(Position position) override {
        clock_.set_elapsed_ms(position.ms);
        keys_.seek(position.next_event);
    }
    void go_back(Position position) override { seek(position); }
    void replay_pump() override { clock_.advance(); }
    SessionStep await_sure(std::int64_t ms) override {
        return session_ ? session_->await_sure(ms, keys_) : SessionStep::go;
    }
    void set_fast(bool) override {}
    bool idle(std::uint32_t) override { return true; }
    std::optional<RemoteCommand> take_command() override { return std::nullopt; }

    // Plays online: `session` decides when the clock may move on and adds
    // the friend's events; the script's own events are this side's keys,
    // handed to the session at their millisecond, its `end` too.
    void play_online(Session& session, std::vector<ScriptEvent> own_script);

    // Shots are written within `folder`, and nowhere else: a script from
    // anyone names its shots, but may not write over the player's files.
    void keep_shots_in(std::string folder) { shot_folder_ = std::move(folder); }

    // Told of every event of the session as it happens (a recording).
    void on_happening(std::function<void(const ScriptEvent&)> listener) { listener_ = std::move(listener); }

    const VirtualClock& clock() const { return clock_; }
    std::int64_t elapsed_ms() const { return clock_.elapsed_ms(); }
    const Image* screen() const { return screen_; }
    int screen_left() const { return screen_left_; }
    int presents() const { return presents_; }

private:
    void take_shot(const ScriptEvent& event);
    bool wait_for_session(std::int64_t ms);
    void hand_own_events(std::int64_t ms);

    VirtualClock clock_;
    ScriptPlayer keys_;
    const Image* screen_ = nullptr;
    int screen_left_ = 8;
    int presents_ = 0;
    std::function<void(const ScriptEvent&)> listener_;
    std::string shot_folder_ = ".";
    Session* session_ = nullptr;
    std::deque<ScriptEvent> own_script_;  // online: this side's events still to come
};

}  // namespace vuro
