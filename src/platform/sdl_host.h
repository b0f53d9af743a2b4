// The real machine under the game, through SDL: a window, the keyboard, the
// clock and the sound card.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl_audio.h"

namespace vuro {

// The window's client area: light grey, with the game screen sunk into it.
constexpr int client_width = 532;
constexpr int client_height = 444;
constexpr int screen_top = 8;  // of the sunken box; the screen itself sits 2 pixels further in

// Paints the whole client area with `screen` in its sunken box at `screen_left`.
void paint_client_area(const Image& screen, int screen_left, Image& client);

class SdlHost : public Host {
public:
    // Starts SDL; throws StartupFailure when there is no display. The icon
    // comes from `data_folder`.
    explicit SdlHost(std::string data_folder);
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // The folder holding the program, where its data files lie.
    static std::string program_folder();

    void show_window(const Image& screen) override;
    void present() override;
    void set_screen_left(int left) override;
    std::uint32_t tick_count() override;
    void pump_events(WindowEvents& handler, std::uint32_t block_ms) override;
    bool read_key(int key_code) override;
    void play_wav(const std::string& path) override;
    void beep() override;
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
    template <auto destroy>
    struct Destroyer {
        template <typename T>
        void operator()(T* object) const { destroy(object); }
    };

    void set_icon();
    void show_if_changed();
    void take_key_events();
    int note_key(const SDL_KeyboardEvent& key);
    bool is_down(int key_code) const;
    void handle(const SDL_Event& event, WindowEvents& handler);

    SdlLibrary library_;
    SdlAudio audio_;
    std::string data_folder_;

    std::unique_ptr<SDL_Window, Destroyer<SDL_DestroyWindow>> window_;
    const Image* screen_ = nullptr;  // the game's retained image, once the window shows
    std::uint64_t shown_revision_ = 0;
    int screen_left_ = 8;
    // The client area is painted here first, then copied to the window,
    // which can scale it.
    Image client_{client_width, client_height};
    std::unique_ptr<SDL_Surface, Destroyer<SDL_FreeSurface>> client_surface_;  // over client_'s pixels

    std::array<bool, SDL_NUM_SCANCODES> scancode_down_{};
    std::array<bool, 256> went_down_{};  // by key code, since its last reading
    std::deque<int> unsent_key_downs_;   // taken from SDL's queue by read_key, for the next pump
};

}  // namespace vuro
