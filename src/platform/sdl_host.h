// The real machine under the game, through SDL: a window, the keyboard and
// game controllers, the clock and the sound card.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_paint.h"
#include "platform/sdl_pads.h"

namespace vuro {

// The window's client area: light grey, with the game screen sunk into it.
constexpr int client_width = 532;
constexpr int client_height = 444;
constexpr int screen_top = 8;  // of the sunken box; the screen itself sits 2 pixels further in
constexpr int screen_rest_left = 8;  // of the sunken box while the screen does not shake

// Paints the whole client area with `screen` in its sunken box at `screen_left`.
void paint_client_area(const Image& screen, int screen_left, Image& client);
// Copies the screen's `part` into a client area painted with it at `screen_left`.
void copy_screen_part(const Image& screen, int screen_left, Image& client, SDL_Rect part);
// The smallest rectangle of the screen holding every pixel that differs
// from the client area painted with it at `screen_left`; empty when none does.
SDL_Rect changed_part(const Image& screen, int screen_left, const Image& client);

class SdlHost : public Host {
public:
    // Starts SDL; throws StartupFailure when there is no display. The icon
    // comes from `data_folder`.
    explicit SdlHost(std::string data_folder);
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // From now on writes the moment of every refresh of the window to the
    // file, in microseconds since the host started, one a line: how steady
    // the frames are, for bench/window_figures.sh.
    void log_presents(const std::string& path);

    void show_window(const Image& screen) override;
    void present() override;
    void set_screen_left(int left) override;
    std::uint32_t tick_count() override;
    void pump_events(std::uint32_t block_ms) override;
    std::optional<WindowEvent> next_event() override;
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

    using Clock = std::chrono::steady_clock;

    void set_icon();
    void fit_window_to_display();
    bool is_full_screen() const;
    void toggle_full_screen();
    void cover_display(bool cover);
    SDL_Rect paint_window(SDL_Surface& surface, SDL_Rect part);
    SDL_Rect paint_full_screen(SDL_Surface& surface, SDL_Rect part);
    void log_present();
    void show_if_changed();
    std::uint64_t ticks_since_start() const;
    void wait_for_event_until(Clock::time_point deadline);
    bool wait_for_event(int timeout_ms);
    void take_news();
    void take_input_events();
    void note_input(const SDL_Event& event);
    void note_key(const SDL_KeyboardEvent& key);
    void note_pad(const SDL_Event& event);
    bool is_down(int key_code) const;
    void handle(const SDL_Event& event);

    SdlLibrary library_;
    SdlAudio audio_;
    GamePads pads_;
    std::string data_folder_;
    const Clock::time_point start_ = Clock::now();  // tick 0
    std::uint64_t news_taken_at_ = UINT64_MAX;        // the tick of SDL's last look at the desktop

    std::unique_ptr<SDL_Window, Destroyer<SDL_DestroyWindow>> window_;
    int x_connection_ = -1;  // the X server's socket the window's events come on; -1 off X11
    // Where the window stood while it covers the display itself, full
    // screen without a window manager to do it.
    std::optional<SDL_Rect> windowed_place_;
    const Image* screen_ = nullptr;  // the game's retained image, once the window shows
    std::uint64_t shown_revision_ = 0;
    int screen_left_ = screen_rest_left;
    // The client area as last sent to the window, in either mode: what a
    // refresh compares the screen with. In the window it is painted here
    // first, then blown up into the window's surface.
    Image client_{client_width, client_height};
    ScaledPainter painter_;
    // The whole window is painted and sent at the next refresh, black
    // around the picture: its surface is new, or it was resized or uncovered.
    bool whole_window_due_ = true;
    // The whole picture is: the screen moved. Otherwise only the part that changed is.
    bool whole_picture_due_ = false;
    const SDL_Surface* painted_surface_ = nullptr;
    std::ofstream present_log_;  // closed unless asked for

    std::array<bool, SDL_NUM_SCANCODES> scancode_down_{};
    std::array<bool, 256> went_down_{};  // by key code, since its last reading
    std::deque<WindowEvent> unsent_events_;  // key-downs and close requests for next_event
};

}  // namespace vuro
