// The keyboard and the game controllers as events of a session: a game key
// going down (pressed or repeating) or up, and the close request, in the
// order the desktop told them. The host gives each its game millisecond and
// plays them through the session's keys, as a replay plays a script.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "config/key_bindings.h"
#include "hosts/desktop/sdl_pads.h"
#include "hosts/key_events.h"
#include "session/script.h"

namespace vuro {

class SdlInput {
public:
    // `keys` says which physical keys stand for which codes;
    // `switch_full_screen` answers the window's own key, F11 or Alt+Enter,
    // the moment it goes down.
    SdlInput(KeyTable keys, std::function<void()> switch_full_screen);

    // Lets SDL take the controllers' and the desktop's news into its queue.
    void take_news();
    // Follows a keyboard or controller event that SDL's queue gave.
    void note(const SDL_Event& event);
    // From now on Home goes down as a key of its own (KeyCode::home), for
    // the remote control of a recording watched.
    void hear_remote_control() { remote_control_ = true; }
    // The close button, Alt+F4 or an interrupt.
    void note_close_request() { events_.close_request(); }

    // The events noted since the last taking, in order; their times are
    // left for the host to give.
    std::vector<ScriptEvent> take_events() { return events_.take(); }

private:
    void note_key(const SDL_KeyboardEvent& key);
    void note_pad(const SDL_Event& event);
    void note_releases();
    bool is_down(int key_code) const;

    KeyTable keys_;
    std::function<void()> switch_full_screen_;
    GamePads pads_;
    std::array<bool, SDL_NUM_SCANCODES> scancode_down_{};
    bool remote_control_ = false;
    KeyEvents events_;
};

}  // namespace vuro
