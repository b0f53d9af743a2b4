#include "hosts/desktop/sdl_input.h"

#include <algorithm>
#include <utility>

namespace vuro {

SdlInput::SdlInput(KeyTable keys, std::function<void()> switch_full_screen)
    : keys_(std::move(keys)), switch_full_screen_(std::move(switch_full_screen)) {}

// A controller is not looked at while the host sleeps: what it did then
// counts when the sleep ends, within the millisecond.
void SdlInput::take_news() {
    SDL_GameControllerUpdate();
    SDL_PumpEvents();
}

void SdlInput::note(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        note_key(event.key);
    else
        note_pad(event);
}

// A game key going down or repeating is a key-down for the game. A code
// goes up only when no key or controller holds it any longer: two keys
// stand for some codes.
void SdlInput::note_key(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    scancode_down_[key.keysym.scancode] = down;
    if (toggles_full_screen(key)) switch_full_screen_();
    const bool remote_home = remote_control_ && key.keysym.scancode == SDL_SCANCODE_HOME;
    const int key_code = remote_home ? code_of(KeyCode::home) : keys_.key_code_for(key.keysym.scancode);
    if (key_code == 0) return;
    if (down)
        note_down(key_code);
    else
        note_releases();
}

// A controller's presses count as the keyboard's; so do the buttons held
// by a controller as it takes a player's place.
void SdlInput::note_pad(const SDL_Event& event) {
    const KeyCodes pressed = pads_.take(event);
    for (std::size_t key_code = 1; key_code < pressed.size(); ++key_code) {
        const int code = static_cast<int>(key_code);  // below 256: an int holds it
        if (pressed[key_code] || (pads_.hold(code) && !code_down_[key_code])) note_down(code);
    }
    note_releases();
}

void SdlInput::note_down(int key_code) {
    code_down_[static_cast<std::size_t>(key_code)] = true;
    events_.push_back({0, ScriptVerb::down, key_code, {}});
}

void SdlInput::note_releases() {
    for (std::size_t key_code = 1; key_code < code_down_.size(); ++key_code) {
        const int code = static_cast<int>(key_code);
        if (code_down_[key_code] && !is_down(code)) {
            code_down_[key_code] = false;
            events_.push_back({0, ScriptVerb::up, code, {}});
        }
    }
}

bool SdlInput::is_down(int key_code) const {
    return pads_.hold(key_code) || std::ranges::any_of(keys_.bindings(), [&](const KeyBinding& binding) {
               return binding.key_code == key_code && scancode_down_[binding.scancode];
           });
}

}  // namespace vuro
