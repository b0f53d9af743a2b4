// The keyboard and the game controllers as the game reads them: whether a
// key code is down, a press remembered until its code is read, and the
// window's events the game has yet to take through next_event.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_pads.h"

namespace vuro {

class SdlInput {
public:
    // `keys` says which physical keys stand for which codes;
    // `switch_full_screen` answers the window's own key, F11 or Alt+Enter,
    // the moment it goes down.
    SdlInput(const SdlClock& clock, KeyTable keys, std::function<void()> switch_full_screen);

    // Lets SDL take the controllers' and the desktop's news into its queue.
    void take_news();
    // Follows a keyboard or controller event that SDL's queue gave.
    void note(const SDL_Event& event);
    // The close request waits for next_event among the key-downs, in order.
    void queue_close_request() { unsent_events_.push_back({WindowEvent::Kind::close, 0}); }

    // True when the code is down now or went down since its last reading,
    // which forgets the press; unknown codes never read pressed.
    bool read_key(int key_code);

    bool has_unsent_events() const { return !unsent_events_.empty(); }
    // The oldest key-down or close request the game has not taken, or nothing.
    std::optional<WindowEvent> take_unsent_event();

private:
    void take_input_events();
    void note_key(const SDL_KeyboardEvent& key);
    void note_pad(const SDL_Event& event);
    bool is_down(int key_code) const;

    const SdlClock& clock_;
    KeyTable keys_;
    std::function<void()> switch_full_screen_;
    GamePads pads_;
    std::uint64_t news_taken_at_ = UINT64_MAX;  // the tick of SDL's last look at the desktop
    std::array<bool, SDL_NUM_SCANCODES> scancode_down_{};
    std::array<bool, 256> went_down_{};      // by key code, since its last reading
    std::deque<WindowEvent> unsent_events_;  // key-downs and close requests for next_event
};

}  // namespace vuro
