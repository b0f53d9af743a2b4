// The real machine under the game, through SDL: a window, the keyboard and
// game controllers, the clock and the sound card, each a part of its own.
// The host starts SDL, hands each part its calls and SDL's events, and
// keeps their order: what a pump does first, which part an event goes to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_clock.h"
#include "platform/sdl_input.h"
#include "platform/sdl_window.h"

namespace vuro {

class SdlHost : public Host {
public:
    // Starts SDL; throws StartupFailure when there is no display. The icon
    // comes from `data_folder`; the window shows as `display` says, and
    // `keys` says which physical keys stand for the game's key codes.
    explicit SdlHost(std::string data_folder, DisplayOptions display = {}, KeyTable keys = KeyTable());
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Writes the moment of every refresh to the file, for measuring the frames.
    void log_presents(const std::string& path) { window_.log_presents(path); }

    void show_window(const Image& screen) override;
    void present() override { window_.present(); }
    void set_screen_left(int left) override { window_.set_screen_left(left); }
    std::uint32_t tick_count() override { return clock_.tick_count(); }
    void pump_events(std::uint32_t block_ms) override;
    std::optional<WindowEvent> next_event() override;
    bool read_key(int key_code) override { return input_.read_key(key_code); }
    void play_wav(const std::string& path) override { audio_.play_wav(path); }
    void beep() override { audio_.beep(); }
    bool load_bitmap(const std::string& path, Image& picture, std::string& error) override;
    void report_fatal(const std::string& message) override;

private:
    // SDL itself, up for as long as the host lives: first in, last out.
    struct SdlLibrary {
        SdlLibrary();
        ~SdlLibrary();
        SdlLibrary(const SdlLibrary&) = delete;
        SdlLibrary& operator=(const SdlLibrary&) = delete;
    };

    void handle(const SDL_Event& event);

    SdlLibrary library_;
    SdlAudio audio_;
    SdlClock clock_;  // tick 0 once SDL and the sound are up
    SdlInput input_;
    SdlWindow window_;
};

}  // namespace vuro
