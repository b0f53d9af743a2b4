#include "platform/sdl_input.h"

#include <algorithm>
#include <utility>

namespace vuro {

SdlInput::SdlInput(const SdlClock& clock, KeyTable keys, std::function<void()> switch_full_screen)
    : clock_(clock), keys_(std::move(keys)), switch_full_screen_(std::move(switch_full_screen)) {}

// Key readings come in bursts of a dozen, all within a millisecond: they
// share one look, which the game's millisecond clock could not tell from
// many. A controller is not looked at while the host sleeps: what it did
// then counts when the sleep ends, at the latest when the frame does.
void SdlInput::take_news() {
    SDL_GameControllerUpdate();
    SDL_PumpEvents();
    news_taken_at_ = clock_.ticks_since_start();
}

void SdlInput::note(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        note_key(event.key);
    else
        note_pad(event);
}

bool SdlInput::read_key(int key_code) {
    if (key_code <= 0 || key_code >= static_cast<int>(went_down_.size())) return false;
    take_input_events();
    const bool pressed = went_down_[key_code] || is_down(key_code);
    went_down_[key_code] = false;
    return pressed;
}

std::optional<WindowEvent> SdlInput::take_unsent_event() {
    if (unsent_events_.empty()) return std::nullopt;
    const WindowEvent next = unsent_events_.front();
    unsent_events_.pop_front();
    return next;
}

// Takes the keyboard's and the controllers' events ahead of the window's
// others, so a game that reads keys without pumping events still sees them.
// Their key-downs still reach the window's handler at the next pump.
void SdlInput::take_input_events() {
    if (clock_.ticks_since_start() != news_taken_at_) take_news();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) == 1 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, GamePads::kFirstEvent, GamePads::kLastEvent) == 1)
        note(event);
}

// Keeps the key's state and remembers a fresh press. A game key going down
// or repeating is sent to the window as a key-down.
void SdlInput::note_key(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    scancode_down_[key.keysym.scancode] = down;
    if (toggles_full_screen(key)) switch_full_screen_();
    const int key_code = keys_.key_code_for(key.keysym.scancode);
    if (key_code == 0 || !down) return;
    if (!key.repeat) went_down_[key_code] = true;
    unsent_events_.push_back({WindowEvent::Kind::key_down, key_code});
}

// A controller's presses count as the keyboard's.
void SdlInput::note_pad(const SDL_Event& event) {
    const KeyCodes pressed = pads_.take(event);
    for (std::size_t key_code = 0; key_code < pressed.size(); ++key_code) {
        if (pressed[key_code]) {
            went_down_[key_code] = true;
            // Below the 256 key codes: an int holds it.
            unsent_events_.push_back({WindowEvent::Kind::key_down, static_cast<int>(key_code)});
        }
    }
}

bool SdlInput::is_down(int key_code) const {
    return pads_.hold(key_code) || std::ranges::any_of(keys_.bindings(), [&](const KeyBinding& binding) {
               return binding.key_code == key_code && scancode_down_[binding.scancode];
           });
}

}  // namespace vuro
