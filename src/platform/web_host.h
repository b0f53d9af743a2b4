// The browser's host: the game screen on a canvas, in its sunken box on the
// window's grey as on the desktop; keys by their physical position
// (KeyboardEvent.code) with the desktop's bindings, and up to two game
// controllers; the sounds through Web
// Audio; the waits given back to the browser (ASYNCIFY), so the page stays
// alive while the game's own loops run. The page's script (web/host.js)
// does the canvas and the sound.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/web_pads.h"

namespace vuro {

class WebHost : public Host {
public:
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void show_window(const Image& screen) override;
    void present() override;
    void set_screen_left(int left) override;
    std::uint32_t tick_count() override;
    bool pump_events(std::uint32_t block_ms) override;
    std::optional<InputEvent> next_event() override;
    void play_wav(const std::string& path) override;
    void beep() override;
    void report_fatal(const std::string& message) override;

    // A physical key (KeyboardEvent.code) went down or up, `alt` held or
    // not; true when the game has it bound, or it is the page's own F11 or
    // Alt+Enter (full screen), so the browser leaves the key's meaning aside.
    bool note_key(const char* code, bool down, bool repeat, bool alt);
    // The page lost the keyboard (another tab, another window): no key
    // stays down.
    void release_all_keys();

private:
    void take_pad_presses();
    void note_down(int key_code);
    void note_releases();

    const Image* screen_ = nullptr;
    Image client_;
    int screen_left_ = 8;
    std::array<std::uint8_t, 256> down_count_{};  // physical keys down, by key code
    std::array<bool, 256> code_down_{};           // as the events told the game so far
    std::deque<InputEvent> events_;
    WebPads pads_;
};

}  // namespace vuro
