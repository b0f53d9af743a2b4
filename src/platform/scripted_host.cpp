#include "platform/scripted_host.h"

#include <cstdio>

#include "platform/bitmap_file.h"

namespace vuro {

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : script_(std::move(script)), start_tick_(start_tick) {}

void ScriptedHost::pump_events(WindowEvents& handler, std::uint32_t /*block_ms*/) {
    ++elapsed_;
    // The event is taken before it happens: its handler may pump again.
    while (next_event_ < script_.size() && script_[next_event_].ms <= elapsed_)
        happen(script_[next_event_++], handler);
}

void ScriptedHost::happen(const ScriptEvent& event, WindowEvents& handler) {
    switch (event.verb) {
        case ScriptVerb::down:
            key_down(event.key);
            handler.Form_KeyDown(event.key);
            break;
        case ScriptVerb::up:
            key_up(event.key);
            break;
        case ScriptVerb::tap:
            tap(event.key);
            handler.Form_KeyDown(event.key);
            break;
        case ScriptVerb::close:
            handler.Form_QueryUnload();
            break;
        case ScriptVerb::shot: {
            std::string error;
            if (!screen_) throw ShotFailure{"cannot write " + event.file + ": no screen yet"};
            if (!write_png_file(event.file, *screen_, error))
                throw ShotFailure{"cannot write " + event.file + ": " + error};
            break;
        }
        case ScriptVerb::end:
            throw ProgramEnd{ExitReason::script_end};
    }
}

ScriptedHost::KeyState* ScriptedHost::key(int key_code) {
    if (key_code <= 0 || key_code >= static_cast<int>(keys_.size())) return nullptr;
    return &keys_[static_cast<std::size_t>(key_code)];
}

bool ScriptedHost::read_key(int key_code) {
    KeyState* state = key(key_code);
    if (!state) return false;
    const bool pressed = state->down || state->pressed_since_read;
    state->pressed_since_read = false;
    return pressed;
}

void ScriptedHost::key_down(int key_code) {
    if (KeyState* state = key(key_code)) *state = {true, true};
}

void ScriptedHost::key_up(int key_code) {
    if (KeyState* state = key(key_code)) state->down = false;
}

// Down and up at the same moment: the key is up afterwards, held or not,
// and the next reading still sees the press once.
void ScriptedHost::tap(int key_code) {
    if (KeyState* state = key(key_code)) *state = {false, true};
}

bool ScriptedHost::load_bitmap(const std::string& path, Image& picture, std::string& error) {
    return load_bmp_file(path, picture, error);
}

void ScriptedHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace vuro
