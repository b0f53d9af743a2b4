// The game's window: the grey client area with the game screen sunk into
// it, at the largest whole-number scale the display holds (or the player's
// own, or as large as the window with fit), or the screen alone in full
// screen; its icon, its refreshes and the log of them.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "assets/startup_failure.h"
#include "hosts/client_area.h"
#include "hosts/desktop/sdl_paint.h"
#include "screen/image.h"
#include "session/paced_clock.h"

namespace vuro {

// How the window shows the game, as the player chose.
struct DisplayOptions {
    bool full_screen = false;  // from the start
    ScaleChoice scale;
    // Told at each switch to or from full screen, with the new state, so
    // that the choice can be remembered for the next start.
    std::function<void(bool full_screen)> full_screen_switched;
    // Said after the game's name in the window's caption (who plays online).
    std::string caption_note;
};

// Why the game has no window, as the player is told.
StartupFailure no_window(const std::string& why);

class SdlWindow {
public:
    // The icon comes from `data_folder`, the log's moments from `clock`.
    SdlWindow(std::string data_folder, const PacedClock& clock, DisplayOptions options = {});
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // From now on writes the moment of every refresh of the window to the
    // file, in microseconds since the host started, one a line: how steady
    // the frames are, for bench/window_figures.sh.
    void log_presents(const std::string& path);

    // Opens the window centred at its scale, unless it is open already,
    // and shows `screen` from now on; throws StartupFailure when there is none.
    void show(const Image& screen);
    // The X server's socket the window's events come on; -1 off X11.
    int x_connection() const;

    // Says `note` after the game's name in the caption, in place of the one before.
    void set_caption_note(const std::string& note);

    // Host::present and Host::set_screen_left.
    void present();
    void set_screen_left(int left);
    // Shows what was drawn since the last refresh, if anything was.
    void present_if_changed();

    // Full screen and back; the window's size and place come back with it.
    void toggle_full_screen();
    // The desktop's news of the window: shown again, restored or resized,
    // it is painted whole.
    void handle(const SDL_WindowEvent& event);

    // A message box over the window, or on its own before the window opens.
    void show_error(const std::string& message) const;

private:
    template <auto destroy>
    struct Destroyer {
        template <typename T>
        void operator()(T* object) const {
            destroy(object);
        }
    };

    void open();
    bool fits() const;
    void fit_to_display();
    Size chosen_window_size(Size usable, int pixels_per_point);
    void say_scale_shrunk(int scale);
    void set_icon();
    bool is_full_screen() const;
    void switch_full_screen(bool full);
    void cover_display(bool cover);
    void paint(SDL_Surface& surface);
    SDL_Rect update_client_area(bool whole_picture);
    SDL_Rect paint_window(SDL_Surface& surface, SDL_Rect part);
    SDL_Rect paint_full_screen(SDL_Surface& surface, SDL_Rect part);
    SDL_Rect with_black_sides(SDL_Surface& surface, SDL_Rect screen, SDL_Rect part, int game_pixel) const;
    void log_present();

    std::string data_folder_;
    const PacedClock& clock_;
    DisplayOptions options_;
    std::unique_ptr<SDL_Window, Destroyer<SDL_DestroyWindow>> window_;
    // Where the window stood while it covers the display itself, full
    // screen without a window manager to do it.
    std::optional<SDL_Rect> windowed_place_;
    const Image* screen_ = nullptr;  // the game's retained image, once the window shows
    int screen_left_ = kScreenRestLeft;
    // The client area as last sent to the window, in either mode. In the
    // window it is painted here first, then blown up into the window's surface.
    Image client_{kClientWidth, kClientHeight};
    ScaledPainter painter_;
    FitPainter fit_painter_;  // with fit
    // The whole window is painted and sent at the next refresh, black
    // around the picture: its surface is new, or it was resized or uncovered.
    bool whole_window_due_ = true;
    // The whole picture is: the screen moved. Otherwise only the screen's
    // part that drawing touched is.
    bool whole_picture_due_ = false;
    const SDL_Surface* painted_surface_ = nullptr;
    std::ofstream present_log_;  // closed unless asked for
};

}  // namespace vuro
