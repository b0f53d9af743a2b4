#include "hosts/desktop/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "assets/picture_files.h"
#include "config/scale.h"
#include "hosts/desktop/sdl_x11.h"

namespace vuro {

namespace {

const std::string kCaption = "Vurorudeva Rov!! [雪合戦]";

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
    return StartupFailure{"cannot open a window: " + why};
}

SdlWindow::SdlWindow(std::string data_folder, const PacedClock& clock, DisplayOptions options)
    : data_folder_(std::move(data_folder)), clock_(clock), options_(std::move(options)) {}

void SdlWindow::log_presents(const std::string& path) {
    present_log_.open(path);
    if (!present_log_) std::fprintf(stderr, "vurorudeva: cannot write %s\n", path.c_str());
}

// A window opened before the game (while waiting for a friend) shows the
// game's screen in place of the one it showed, painted whole.
void SdlWindow::show(const Image& screen) {
    if (!window_) open();
    screen_ = &screen;
    whole_picture_due_ = true;
    present();
}

// A fitted picture follows the window's size, so the player may change it;
// a whole-number scale keeps the window at its own.
void SdlWindow::open() {
    const Uint32 resizable = fits() ? SDL_WINDOW_RESIZABLE : 0;
    window_.reset(checked(SDL_CreateWindow((kCaption + options_.caption_note).c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, kClientWidth, kClientHeight,
                                           SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | resizable),
                          "no window"));
    fit_to_display();
    set_icon();
    // Keys go straight to the game, not through an input method.
    SDL_StopTextInput();
    SDL_ShowWindow(window_.get());
    if (options_.full_screen) switch_full_screen(true);
}

int SdlWindow::x_connection() const {
    return window_ ? x_connection_of(window_.get()) : -1;
}

bool SdlWindow::fits() const {
    return options_.scale.mode == ScaleChoice::Mode::fit;
}

// The window grows by the largest whole-number scale at which it still fits
// the display's usable area, or with fit as large as that area holds,
// counted in physical pixels: on a high-DPI display a window of the client
// area's size in points has more pixels.
void SdlWindow::fit_to_display() {
    SDL_Window* window = window_.get();
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;  // stays at 1x
    int pixel_width = 0;
    int pixel_height = 0;
    SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
    const int pixels_per_point = std::max(1, pixel_width / kClientWidth);
    const Size size =
        chosen_window_size({usable.w * pixels_per_point, usable.h * pixels_per_point}, pixels_per_point);
    const auto points = [&](int pixels) { return (pixels + pixels_per_point - 1) / pixels_per_point; };
    const int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    // A fitted window may shrink down to the client area's own size.
    if (fits()) SDL_SetWindowMinimumSize(window, points(kClientWidth), points(kClientHeight));
    place(window, {centred, centred, points(size.width), points(size.height)});
}

// A whole number the player chose that the display cannot hold would put
// the title bar and the field off the screen: the window takes the largest
// that fits instead, and says so.
Size SdlWindow::chosen_window_size(Size usable, int pixels_per_point) {
    const Size client{kClientWidth, kClientHeight};
    if (fits()) return fit_window_size(client, usable, pixels_per_point);
    int scale = window_scale(client, usable, pixels_per_point);
    if (options_.scale.mode == ScaleChoice::Mode::fixed) {
        if (options_.scale.factor > scale)
            say_scale_shrunk(scale);
        else
            scale = options_.scale.factor;
    }
    return {client.width * scale, client.height * scale};
}

void SdlWindow::say_scale_shrunk(int scale) {
    const std::string note = "scale " + std::to_string(options_.scale.factor) +
                             " does not fit this display: the window shows at " + std::to_string(scale);
    std::fprintf(stderr, "vurorudeva: %s\n", note.c_str());
    if (options_.caption_note.empty()) set_caption_note(" - " + note);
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

void SdlWindow::set_caption_note(const std::string& note) {
    options_.caption_note = note;
    if (window_) SDL_SetWindowTitle(window_.get(), (kCaption + note).c_str());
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
    const Size client{kClientWidth, kClientHeight};
    const Size area{surface.w, surface.h};
    if (fits()) return fit_painter_.paint(client_, fitted(client, area), surface, part);
    return painter_.paint(client_, centred(client, area), surface, part);
}

// The screen's `part` alone, black around the screen. The shake moves it one
// game pixel right; the game pixel's width beside it on either side turns
// black, so nothing is left behind where it stood.
SDL_Rect SdlWindow::paint_full_screen(SDL_Surface& surface, SDL_Rect part) {
    const Size screen_size{screen_->width, screen_->height};
    const Size area{surface.w, surface.h};
    const int shake = screen_left_ - kScreenRestLeft;
    if (fits()) {
        FitPlacement at = full_screen_fit(screen_size, area);
        const int game_pixel = fit_game_pixel(at.size.width, screen_->width);
        at.left += shake * game_pixel;
        return with_black_sides(surface, fit_painter_.paint(*screen_, at, surface, part), part, game_pixel);
    }
    Placement at = full_screen_placement(screen_size, area);
    at.left += shake * at.scale;
    return with_black_sides(surface, painter_.paint(*screen_, at, surface, part), part, at.scale);
}

// The screen as painted, with a game pixel's width turned black on either
// side when the whole width of the screen was.
SDL_Rect SdlWindow::with_black_sides(SDL_Surface& surface, SDL_Rect screen, SDL_Rect part,
                                     int game_pixel) const {
    // Beside a part narrower than the screen lies more of the screen.
    if (SDL_RectEmpty(&screen) || part.w < screen_->width) return screen;
    const SDL_Rect beside[] = {{screen.x - game_pixel, screen.y, game_pixel, screen.h},
                               {screen.x + screen.w, screen.y, game_pixel, screen.h}};
    SDL_FillRects(&surface, beside, 2, black_in(surface));
    const SDL_Rect with_sides{screen.x - game_pixel, screen.y, screen.w + 2 * game_pixel, screen.h};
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

// The box stands alone: placed over the window, SDL counts the window's
// position twice where no window manager places it, and the box lands off
// to the lower right. Alone it is centred on the display, as the window is.
// SDL's own handlers would turn a signal into a close that nobody reads
// while the box waits for its button: the signals end the program again.
void SdlWindow::show_error(const std::string& message) const {
    let_signals_end_message_boxes();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kCaption.c_str(), message.c_str(), nullptr);
}

}  // namespace vuro
