// The game's keys as a host tells the session of them: a code goes down
// with any key or controller button that stands for it (again as a key
// repeats), and up only when none holds it any longer, since two keys, or
// a key and a button, stand for some codes. The events wait here, their
// times left for the host to give as it takes them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "game/key_codes.h"
#include "hosts/pad_keys.h"
#include "session/script.h"

namespace vuro {

class KeyEvents {
public:
    void down(int key_code) {
        told_down_[static_cast<std::size_t>(key_code)] = true;
        events_.push_back({0, ScriptVerb::down, key_code, {}});
    }
    // Each code told down that `held` no longer holds goes up.
    void release_unheld(const std::function<bool(int key_code)>& held) {
        for (std::size_t key_code = 1; key_code < told_down_.size(); ++key_code) {
            const int code = static_cast<int>(key_code);  // below 256: an int holds it
            if (told_down_[key_code] && !held(code)) {
                told_down_[key_code] = false;
                events_.push_back({0, ScriptVerb::up, code, {}});
            }
        }
    }
    // A controller's presses count as the keyboard's; so do the buttons
    // held by a controller as it takes a player's place.
    void pad_presses(const KeyCodes& pressed, const std::function<bool(int key_code)>& pad_holds) {
        for (std::size_t key_code = 1; key_code < pressed.size(); ++key_code) {
            const int code = static_cast<int>(key_code);
            if (pressed[key_code] || (pad_holds(code) && !told_down_[key_code])) down(code);
        }
    }
    void close_request() { events_.push_back({0, ScriptVerb::close, 0, {}}); }

    bool empty() const { return events_.empty(); }
    std::vector<ScriptEvent> take() { return std::exchange(events_, {}); }

private:
    std::array<bool, 256> told_down_{};
    std::vector<ScriptEvent> events_;
};

}  // namespace vuro
