// The host of tests and replays: a virtual clock that moves only when the
// session pumps, keys played from a script, no window and no sound
// card. Whatever the game does on it, it does the same way every run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/session_host.h"

namespace vuro {

class ScriptedHost : public SessionHost {
public:
    explicit ScriptedHost(std::vector<ScriptEvent> script = {}, std::uint32_t start_tick = 0);

    void show_window(const Image& screen) override { screen_ = &screen; }
    void present() override { ++presents_; }
    void set_screen_left(int left) override { screen_left_ = left; }
    void play_wav(const std::string&) override {}
    void beep() override {}
    void report_fatal(const std::string& message) override;
    // A shot that could not be written ends the run.
    bool failed() const override { return !shot_failure_.empty(); }
    // Why the last shot could not be written, or "".
    const std::string& shot_failure() const { return shot_failure_; }

    // Plays online: `session` decides when the clock may move on and adds
    // the friend's events; the script's own events are this side's keys,
    // handed to the session at their millisecond, its `end` too.
    void play_online(Session& session, std::vector<ScriptEvent> own_script);

    // Shots are written within `folder`, and nowhere else: a script from
    // anyone names its shots, but may not write over the player's files.
    void keep_shots_in(std::string folder) { shot_folder_ = std::move(folder); }

    // Told of every event of the session as it happens (a recording).
    void on_happening(std::function<void(const ScriptEvent&)> listener) { listener_ = std::move(listener); }

    const Image* screen() const { return screen_; }
    int screen_left() const { return screen_left_; }
    int presents() const { return presents_; }

private:
    // Online: the script's events due by `ms` go to the session, this side's.
    bool take_news(std::int64_t ms) override;
    void take_shot(const ScriptEvent& event);

    const Image* screen_ = nullptr;
    int screen_left_ = 8;
    int presents_ = 0;
    std::function<void(const ScriptEvent&)> listener_;
    std::string shot_folder_ = ".";
    std::string shot_failure_;
    std::deque<ScriptEvent> own_script_;  // online: this side's events still to come
};

}  // namespace vuro
