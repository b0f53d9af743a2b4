#include "platform/scripted_host.h"

#include <cstdio>

#include "platform/bitmap_file.h"

namespace vuro {

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : script_(std::move(script)), start_tick_(start_tick) {}

std::optional<WindowEvent> ScriptedHost::next_event() {
    while (next_event_ < script_.size() && script_[next_event_].ms <= elapsed_)
        if (const std::optional<WindowEvent> event = happen(script_[next_event_++])) return event;
    return std::nullopt;
}

std::optional<WindowEvent> ScriptedHost::happen(const ScriptEvent& event) {
    switch (event.verb) {
        case ScriptVerb::down:
            key_down(event.key);
            return WindowEvent{WindowEvent::Kind::key_down, event.key};
        case ScriptVerb::up:
            key_up(event.key);
            return std::nullopt;
        case ScriptVerb::tap:
            tap(event.key);
            return WindowEvent{WindowEvent::Kind::key_down, event.key};
        case ScriptVerb::close:
            return WindowEvent{WindowEvent::Kind::close, 0};
        case ScriptVerb::shot: {
            std::string error;
            if (!screen_) throw ShotFailure{"cannot write " + event.file + ": no screen yet"};
            if (!write_png_file(event.file, *screen_, error))
                throw ShotFailure{"cannot write " + event.file + ": " + error};
            return std::nullopt;
        }
        case ScriptVerb::end:
            throw ProgramEnd{ExitReason::script_end};
    }
    return std::nullopt;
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
