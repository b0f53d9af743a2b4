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
        events_.down(key_code);
    else
        note_releases();
}

void SdlInput::note_pad(const SDL_Event& event) {
    events_.pad_presses(pads_.take(event), [this](int code) { return pads_.hold(code); });
    note_releases();
}

void SdlInput::note_releases() {
    events_.release_unheld([this](int code) { return is_down(code); });
}

bool SdlInput::is_down(int key_code) const {
    return pads_.hold(key_code) || std::ranges::any_of(keys_.bindings(), [&](const KeyBinding& binding) {
               return binding.key_code == key_code && scancode_down_[binding.scancode];
           });
}

}  // namespace vuro
