#include "platform/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/bitmap_file.h"
#include "platform/sdl_scale.h"
#include "platform/sdl_x11.h"

namespace vuro {

namespace {

constexpr const char* kCaption = "Vurorudeva Rov!! [雪合戦]";

template <typename T>
T* checked(T* created, const char* what) {
    if (!created) throw no_window(std::string(what) + " (" + SDL_GetError() + ")");
    return created;
}

// Sizes the window, then moves it: SDL measures a centred place by the size.
void place(SDL_Window* window, SDL_Rect where) {
    SDL_SetWindowSize(window, where.w, where.h);
    SDL_SetWindowPosition(window, where.x, where.y);
}

Uint32 black_in(const SDL_Surface& surface) {
    return SDL_MapRGB(surface.format, 0, 0, 0);
}

}  // namespace

StartupFailure no_window(const std::string& why) {
    return StartupFailure{"Vurorudeva Rov!!: cannot open a window: " + why};
}

SdlWindow::SdlWindow(std::string data_folder, const SdlClock& clock, DisplayOptions options)
    : data_folder_(std::move(data_folder)), clock_(clock), options_(std::move(options)) {}

void SdlWindow::log_presents(const std::string& path) {
    present_log_.open(path);
    if (!present_log_) std::fprintf(stderr, "Vurorudeva Rov!!: cannot write %s\n", path.c_str());
}

void SdlWindow::show(const Image& screen) {
    window_.reset(
        checked(SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kClientWidth,
                                 kClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI),
                "no window"));
    fit_to_display();
    set_icon();
    // Keys go straight to the game, not through an input method.
    SDL_StopTextInput();
    SDL_ShowWindow(window_.get());
    screen_ = &screen;
    if (options_.full_screen) switch_full_screen(true);
    present();
}

int SdlWindow::x_connection() const {
    return window_ ? x_connection_of(window_.get()) : -1;
}

// The window grows by the largest whole-number scale at which it still fits
// the display's usable area, counted in physical pixels: on a high-DPI
// display a window of the client area's size in points has more pixels.
void SdlWindow::fit_to_display() {
    SDL_Window* window = window_.get();
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;  // stays at 1x
    int pixel_width = 0;
    int pixel_height = 0;
    SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
    const int pixels_per_point = std::max(1, pixel_width / kClientWidth);
    const int scale =
        chosen_window_scale({usable.w * pixels_per_point, usable.h * pixels_per_point}, pixels_per_point);
    const auto points = [&](int pixels) {
        return (pixels * scale + pixels_per_point - 1) / pixels_per_point;
    };
    const int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    place(window, {centred, centred, points(kClientWidth), points(kClientHeight)});
}

// A whole number the player chose stands even where the window then does
// not fit the display: the player asked for it.
int SdlWindow::chosen_window_scale(Size usable, int pixels_per_point) const {
    if (options_.scale.mode == ScaleChoice::Mode::fixed) return options_.scale.factor;
    return window_scale({kClientWidth, kClientHeight}, usable, pixels_per_point);
}

// A missing icon leaves the window with the desktop's default one.
// Read through the game's own loader, which refuses a damaged file at once.
void SdlWindow::set_icon() {
    const std::string path = (std::filesystem::path(data_folder_) / "icon.bmp").string();
    Image picture;
    std::string error;
    if (!load_bmp_file(path, picture, error)) return;
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            picture.pixels.data(), picture.width, picture.height, 32,
            picture.width * static_cast<int>(sizeof(Colour)), SDL_PIXELFORMAT_XBGR8888)) {
        SDL_SetWindowIcon(window_.get(), icon);
        SDL_FreeSurface(icon);
    }
}

bool SdlWindow::is_full_screen() const {
    return windowed_place_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                  SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::toggle_full_screen() {
    if (!window_) return;
    const bool full = !is_full_screen();
    switch_full_screen(full);
    if (options_.full_screen_switched) options_.full_screen_switched(full);
}

// The pointer would only hide a corner of the picture.
void SdlWindow::switch_full_screen(bool full) {
    if (windowed_place_ || (full && !window_manager_does_full_screen(window_.get())))
        cover_display(full);
    else
        SDL_SetWindowFullscreen(window_.get(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    whole_window_due_ = true;
}

// Full screen where no window manager does it: the window moves to the
// display's corner at the display's size, and back to where it stood.
void SdlWindow::cover_display(bool cover) {
    SDL_Window* window = window_.get();
    if (!cover) {
        place(window, *windowed_place_);
        windowed_place_.reset();
        return;
    }
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) return;
    SDL_Rect stood;
    SDL_GetWindowPosition(window, &stood.x, &stood.y);
    SDL_GetWindowSize(window, &stood.w, &stood.h);
    windowed_place_ = stood;
    place(window, display);
}

void SdlWindow::handle(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_RESTORED ||
        event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        whole_window_due_ = true;
        present();
    }
}

void SdlWindow::present() {
    if (!screen_) return;
    log_present();
    // Asked for each time: the window's surface goes when the window changes.
    // Without one nothing shows now: what was drawn is taken all the same,
    // and the whole window is painted once there is a surface again.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_.get())) {
        paint(*surface);
    } else {
        screen_->take_touched();
        whole_window_due_ = true;
    }
}

void SdlWindow::present_if_changed() {
    if (screen_ && !screen_->touched.empty()) present();
}

// The border moves with the screen, so the whole picture is painted again.
void SdlWindow::set_screen_left(int left) {
    whole_picture_due_ = whole_picture_due_ || left != screen_left_;
    screen_left_ = left;
    present();
}

// Only what was drawn goes to the window: the loading screen adds one dot
// at a time, and a frame of a round seldom changes every row.
void SdlWindow::paint(SDL_Surface& surface) {
    const bool whole_window = whole_window_due_ || &surface != painted_surface_;
    const bool whole_picture = whole_window || whole_picture_due_;
    if (whole_window) SDL_FillRect(&surface, nullptr, black_in(surface));
    const SDL_Rect part = update_client_area(whole_picture);
    // The sunken border too, when the whole picture is due.
    const SDL_Rect client_part =
        whole_picture ? SDL_Rect{0, 0, kClientWidth, kClientHeight} : in_client(part, screen_left_);
    const SDL_Rect painted =
        is_full_screen() ? paint_full_screen(surface, part) : paint_window(surface, client_part);
    if (whole_window)
        SDL_UpdateWindowSurface(window_.get());
    else if (!SDL_RectEmpty(&painted))
        SDL_UpdateWindowSurfaceRects(window_.get(), &painted, 1);
    whole_window_due_ = false;
    whole_picture_due_ = false;
    painted_surface_ = &surface;
}

// Brings the client area up to date with the screen; returns the screen's
// part that is due. The part drawing touched is taken either way, so a
// whole picture leaves nothing to send again.
SDL_Rect SdlWindow::update_client_area(bool whole_picture) {
    const Area touched = screen_->take_touched();
    if (whole_picture) {
        paint_client_area(*screen_, screen_left_, client_);
        return {0, 0, screen_->width, screen_->height};
    }
    const SDL_Rect part{touched.x, touched.y, touched.w, touched.h};
    copy_screen_part(*screen_, screen_left_, client_, part);
    return part;
}

// The client area's `part`, blown up.
SDL_Rect SdlWindow::paint_window(SDL_Surface& surface, SDL_Rect part) {
    return painter_.paint(client_, centred({kClientWidth, kClientHeight}, {surface.w, surface.h}), surface,
                          part);
}

// The screen's `part` alone, black around the screen. The shake moves it one
// game pixel right; the game pixel's width beside it on either side turns
// black, so nothing is left behind where it stood.
SDL_Rect SdlWindow::paint_full_screen(SDL_Surface& surface, SDL_Rect part) {
    Placement at = full_screen_placement({screen_->width, screen_->height}, {surface.w, surface.h});
    at.left += (screen_left_ - kScreenRestLeft) * at.scale;
    const SDL_Rect screen = painter_.paint(*screen_, at, surface, part);
    // Beside a part narrower than the screen lies more of the screen.
    if (SDL_RectEmpty(&screen) || part.w < screen_->width) return screen;
    const SDL_Rect beside[] = {{screen.x - at.scale, screen.y, at.scale, screen.h},
                               {screen.x + screen.w, screen.y, at.scale, screen.h}};
    SDL_FillRects(&surface, beside, 2, black_in(surface));
    const SDL_Rect with_sides{screen.x - at.scale, screen.y, screen.w + 2 * at.scale, screen.h};
    const SDL_Rect whole_surface{0, 0, surface.w, surface.h};
    SDL_Rect painted{};
    SDL_IntersectRect(&with_sides, &whole_surface, &painted);
    return painted;
}

// The moment the picture is handed to the window, which is when the game's
// frame is done: how long the display then takes is the desktop's business.
void SdlWindow::log_present() {
    if (present_log_.is_open()) present_log_ << clock_.since_start().count() << std::endl;
}

void SdlWindow::show_error(const std::string& message) const {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption, message.c_str(), window_.get());
}

}  // namespace vuro
