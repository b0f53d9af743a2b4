#include "hosts/replay/scripted_host.h"

#include <cstdio>

#include "assets/picture_files.h"

namespace vuro {

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : clock_(start_tick), keys_(std::move(script)) {
    keys_.on_happening([this](const ScriptEvent& event) {
        if (event.verb == ScriptVerb::shot) take_shot(event);
        if (listener_) listener_(event);
    });
}

bool ScriptedHost::pump_events(std::uint32_t /*block_ms*/) {
    const std::int64_t next = clock_.elapsed_ms() + 1;
    if (session_ && !wait_for_session(next)) return false;
    clock_.advance();
    if (session_) hand_own_events(next);
    return true;
}

void ScriptedHost::play_online(Session& session, std::vector<ScriptEvent> own_script) {
    session_ = &session;
    own_script_.assign(std::make_move_iterator(own_script.begin()),
                       std::make_move_iterator(own_script.end()));
}

// As fast as the friend's events come: a replay keeps no real time. A
// session over ends at that millisecond, as a replay's `end` there does.
bool ScriptedHost::wait_for_session(std::int64_t ms) {
    for (;;) {
        const SessionStep step = session_->step_to(ms, keys_, true);
        if (step == SessionStep::go) return true;
        if (step == SessionStep::end) {
            clock_.advance();
            return false;
        }
    }
}

void ScriptedHost::hand_own_events(std::int64_t ms) {
    while (!own_script_.empty() && own_script_.front().ms <= ms) {
        ScriptEvent event = std::move(own_script_.front());
        own_script_.pop_front();
        event.ms = ms;
        if (event.verb == ScriptVerb::shot)
            take_shot(event);
        else
            session_->local_event(std::move(event), keys_);
    }
}

void ScriptedHost::take_shot(const ScriptEvent& event) {
    std::string error;
    if (!screen_) throw ShotFailure{"cannot write " + event.file + ": no screen yet"};
    if (!write_png_file(event.file, *screen_, error))
        throw ShotFailure{"cannot write " + event.file + ": " + error};
}

void ScriptedHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace vuro
