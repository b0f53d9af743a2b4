#include "platform/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <poll.h>

#include <SDL_syswm.h>

#include "game/startup_failure.h"
#include "platform/bitmap_file.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_scale.h"

namespace vuro {

namespace {

constexpr const char* caption = "Vurorudeva Rov!! [雪合戦]";

constexpr Colour window_grey = rgb(212, 208, 200);
constexpr Colour shadow = rgb(128, 128, 128);
constexpr Colour dark_shadow = rgb(64, 64, 64);
constexpr Colour highlight = rgb(255, 255, 255);

void fill(Image& image, int x, int y, int width, int height, Colour colour) {
    for (int row = y; row < y + height; ++row) {
        std::fill_n(image.from(x, row), width, colour);
    }
}

// One ring of a 3D edge, drawn as Windows draws it: the bottom and right
// lines run the full length, so they own the two far corners.
void edge_ring(Image& image, int x, int y, int width, int height, Colour top_left, Colour bottom_right) {
    fill(image, x, y, width, 1, top_left);
    fill(image, x, y, 1, height, top_left);
    fill(image, x, y + height - 1, width, 1, bottom_right);
    fill(image, x + width - 1, y, 1, height, bottom_right);
}

StartupFailure no_window(const std::string& why) {
    return StartupFailure{"Vurorudeva Rov!!: cannot open a window: " + why};
}

template <typename T>
T* checked(T* created, const char* what) {
    if (!created) {
        throw no_window(std::string(what) + " (" + SDL_GetError() + ")");
    }
    return created;
}

// Starts SDL with its video; says why there is no display, or nothing. SDL
// falls back on windows nobody sees when there is none: such a driver may
// stand in only when asked for by name, as the tests do.
std::string start_video() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        return SDL_GetError();
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((!asked || !*asked) && (driver == "offscreen" || driver == "dummy")) {
        return "only SDL's " + driver + " driver";
    }
    return {};
}

// The window's connection to the X server, or none when it is not on X11.
Display* x_display_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

// The socket that brings the window its events on X11, else -1.
int x_connection_of(SDL_Window* window) {
    Display* display = x_display_of(window);
    return display ? ConnectionNumber(display) : -1;
}

// Sizes the window, then moves it: SDL measures a centred place by the size.
void place(SDL_Window* window, SDL_Rect where) {
    SDL_SetWindowSize(window, where.w, where.h);
    SDL_SetWindowPosition(window, where.x, where.y);
}

// The few calls of the X library the host makes itself, taken from the
// library SDL loaded at run time, as the game links no X library of its own.
class XLibrary {
public:
    XLibrary() : library_(SDL_LoadObject("libX11.so.6")) {
        if (library_) {
            intern_atom_ = function<decltype(XInternAtom)>("XInternAtom");
            get_property_ = function<decltype(XGetWindowProperty)>("XGetWindowProperty");
            query_tree_ = function<decltype(XQueryTree)>("XQueryTree");
            free_ = function<decltype(XFree)>("XFree");
        }
    }
    ~XLibrary() { SDL_UnloadObject(library_); }
    XLibrary(const XLibrary&) = delete;
    XLibrary& operator=(const XLibrary&) = delete;

    explicit operator bool() const { return intern_atom_ && get_property_ && query_tree_ && free_; }

    Atom atom(Display* display, const char* name) const { return intern_atom_(display, name, False); }

    // The 32-bit items (atoms, windows) a property of the root window lists.
    std::vector<unsigned long> root_list(Display* display, const char* name) const {
        Atom type;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> items;
        if (get_property_(display, DefaultRootWindow(display), atom(display, name), 0, 1024, False, AnyPropertyType,
                          &type, &format, &count, &left, &data) == Success &&
            data && format == 32) {
            const auto* first = reinterpret_cast<const unsigned long*>(data);
            items.assign(first, first + count);
        }
        if (data) free_(data);
        return items;
    }

    bool is_root_child(Display* display, unsigned long window) const {
        Window root;
        Window parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!query_tree_(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            return false;
        }
        const bool found = std::find(children, children + count, window) != children + count;
        if (children) free_(children);
        return found;
    }

private:
    template <typename F>
    F* function(const char* name) const {
        return reinterpret_cast<F*>(SDL_LoadFunction(library_, name));
    }

    void* library_;
    decltype(XInternAtom)* intern_atom_ = nullptr;
    decltype(XGetWindowProperty)* get_property_ = nullptr;
    decltype(XQueryTree)* query_tree_ = nullptr;
    decltype(XFree)* free_ = nullptr;
};

// Whether a window manager runs that puts a window in full screen when asked
// (_NET_WM_STATE_FULLSCREEN, SDL 2.26's one way of going full screen on X11).
// SDL takes the window to be the display's size at once either way; with no
// one to do it, the window would keep its size and place and show the
// corner of a picture laid out for the whole display. A window manager that
// has gone leaves its check window's number behind, but not the window.
bool window_manager_does_full_screen(SDL_Window* window) {
    Display* display = x_display_of(window);
    if (!display) {
        return true;  // elsewhere SDL goes full screen on its own
    }
    const XLibrary x;
    if (!x) {
        return true;
    }
    const std::vector<unsigned long> check = x.root_list(display, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> supported = x.root_list(display, "_NET_SUPPORTED");
    return !check.empty() && x.is_root_child(display, check.front()) &&
           std::ranges::find(supported, x.atom(display, "_NET_WM_STATE_FULLSCREEN")) != supported.end();
}

Uint32 black_in(const SDL_Surface& surface) {
    return SDL_MapRGB(surface.format, 0, 0, 0);
}

// Where the screen's `part` lies in the client area, with the screen at
// `screen_left`: inside the sunken box's two-pixel edge.
SDL_Rect in_client(SDL_Rect part, int screen_left) {
    return {screen_left + 2 + part.x, screen_top + 2 + part.y, part.w, part.h};
}

}  // namespace

void paint_client_area(const Image& screen, int screen_left, Image& client) {
    std::ranges::fill(client.pixels, window_grey);
    const int width = screen.width + 4;
    const int height = screen.height + 4;
    edge_ring(client, screen_left, screen_top, width, height, shadow, highlight);
    edge_ring(client, screen_left + 1, screen_top + 1, width - 2, height - 2, dark_shadow, window_grey);
    copy_screen_part(screen, screen_left, client, {0, 0, screen.width, screen.height});
}

void copy_screen_part(const Image& screen, int screen_left, Image& client, SDL_Rect part) {
    const SDL_Rect to = in_client(part, screen_left);
    for (int row = 0; row < part.h; ++row) {
        std::copy_n(screen.from(part.x, part.y + row), part.w, client.from(to.x, to.y + row));
    }
}

SDL_Rect changed_part(const Image& screen, int screen_left, const Image& client) {
    int left = screen.width;
    int right = 0;
    int top = screen.height;
    int bottom = 0;
    const SDL_Rect shown = in_client({0, 0, screen.width, screen.height}, screen_left);
    for (int y = 0; y < screen.height; ++y) {
        const Colour* row = screen.from(0, y);
        const Colour* was = client.from(shown.x, shown.y + y);
        // Whole rows first: most are as they were, and that test is a memcmp.
        if (std::equal(row, row + screen.width, was)) {
            continue;
        }
        int first = 0;
        while (row[first] == was[first]) {
            ++first;
        }
        int end = screen.width;
        while (row[end - 1] == was[end - 1]) {
            --end;
        }
        left = std::min(left, first);
        right = std::max(right, end);
        top = std::min(top, y);
        bottom = y + 1;
    }
    return top < bottom ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{};
}

SdlHost::SdlLibrary::SdlLibrary() {
    // A small window has no business switching the desktop's compositing off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL 2 stops sleeping while a controller is plugged in and polls every
    // millisecond instead: the host looks at the controllers itself, each
    // time it takes the desktop's news.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (const std::string trouble = start_video(); !trouble.empty()) {
        SDL_Quit();  // a constructor that throws gets no destructor
        throw no_window("no display (" + trouble + ")");
    }
    // The X server's shared-memory images beat a GL texture for a window
    // this small, and they never wait for the display's refresh.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Best effort: the keyboard alone plays the whole game.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Best effort too: a frame that wakes on its tick while the machine is
    // busy gets the processor first, so the frames keep their 50 ms.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

SdlHost::SdlLibrary::~SdlLibrary() {
    SDL_Quit();
}

SdlHost::SdlHost(std::string data_folder) : data_folder_(std::move(data_folder)) {}

void SdlHost::log_presents(const std::string& path) {
    present_log_.open(path);
    if (!present_log_) {
        std::fprintf(stderr, "Vurorudeva Rov!!: cannot write %s\n", path.c_str());
    }
}

void SdlHost::show_window(const Image& screen) {
    window_.reset(checked(SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, client_width,
                                           client_height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI),
                          "no window"));
    fit_window_to_display();
    set_icon();
    // Keys go straight to the game, not through an input method.
    SDL_StopTextInput();
    SDL_ShowWindow(window_.get());
    x_connection_ = x_connection_of(window_.get());
    screen_ = &screen;
    present();
}

// The window grows by the largest whole-number scale at which it still fits
// the display's usable area, counted in physical pixels: on a high-DPI
// display a window of the client area's size in points has more pixels.
void SdlHost::fit_window_to_display() {
    SDL_Window* window = window_.get();
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        return;  // stays at 1x
    }
    int pixel_width = 0;
    int pixel_height = 0;
    SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
    const int pixels_per_point = std::max(1, pixel_width / client_width);
    const int scale = window_scale({client_width, client_height},
                                   {usable.w * pixels_per_point, usable.h * pixels_per_point}, pixels_per_point);
    const auto points = [&](int pixels) { return (pixels * scale + pixels_per_point - 1) / pixels_per_point; };
    const int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    place(window, {centred, centred, points(client_width), points(client_height)});
}

// A missing icon leaves the window with the desktop's default one.
// Read through the game's own loader, which refuses a damaged file at once.
void SdlHost::set_icon() {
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

bool SdlHost::is_full_screen() const {
    return windowed_place_ ||
           (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// The window's size and place come back when full screen ends. The pointer
// would only hide a corner of the picture.
void SdlHost::toggle_full_screen() {
    if (!window_) {
        return;
    }
    const bool full = !is_full_screen();
    if (windowed_place_ || (full && !window_manager_does_full_screen(window_.get()))) {
        cover_display(full);
    } else {
        SDL_SetWindowFullscreen(window_.get(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    whole_window_due_ = true;
}

// Full screen where no window manager does it: the window moves to the
// display's corner at the display's size, and back to where it stood.
void SdlHost::cover_display(bool cover) {
    SDL_Window* window = window_.get();
    if (!cover) {
        place(window, *windowed_place_);
        windowed_place_.reset();
        return;
    }
    SDL_Rect display;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) {
        return;
    }
    SDL_Rect stood;
    SDL_GetWindowPosition(window, &stood.x, &stood.y);
    SDL_GetWindowSize(window, &stood.w, &stood.h);
    windowed_place_ = stood;
    place(window, display);
}

// Only what changed goes to the window: the loading screen adds one dot
// at a time, and a frame of a round seldom changes every row.
void SdlHost::present() {
    if (!screen_) {
        return;
    }
    log_present();
    // Asked for each time: the window's surface goes when the window changes.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_.get())) {
        const bool whole_window = whole_window_due_ || surface != painted_surface_;
        const bool whole_picture = whole_window || whole_picture_due_;
        if (whole_window) {
            SDL_FillRect(surface, nullptr, black_in(*surface));
        }
        SDL_Rect part{0, 0, screen_->width, screen_->height};
        if (whole_picture) {
            paint_client_area(*screen_, screen_left_, client_);
        } else {
            part = changed_part(*screen_, screen_left_, client_);
            copy_screen_part(*screen_, screen_left_, client_, part);
        }
        // The sunken border too, when the whole picture is due.
        const SDL_Rect client_part =
            whole_picture ? SDL_Rect{0, 0, client_width, client_height} : in_client(part, screen_left_);
        const SDL_Rect painted =
            is_full_screen() ? paint_full_screen(*surface, part) : paint_window(*surface, client_part);
        if (whole_window) {
            SDL_UpdateWindowSurface(window_.get());
        } else if (!SDL_RectEmpty(&painted)) {
            SDL_UpdateWindowSurfaceRects(window_.get(), &painted, 1);
        }
        whole_window_due_ = false;
        whole_picture_due_ = false;
        painted_surface_ = surface;
    }
    shown_revision_ = screen_->revision;
}

// The client area's `part`, blown up.
SDL_Rect SdlHost::paint_window(SDL_Surface& surface, SDL_Rect part) {
    return painter_.paint(client_, centred({client_width, client_height}, {surface.w, surface.h}), surface, part);
}

// The screen's `part` alone, black around the screen. The shake moves it one
// game pixel right; the game pixel's width beside it on either side turns
// black, so nothing is left behind where it stood.
SDL_Rect SdlHost::paint_full_screen(SDL_Surface& surface, SDL_Rect part) {
    Placement at = full_screen_placement({screen_->width, screen_->height}, {surface.w, surface.h});
    at.left += (screen_left_ - screen_rest_left) * at.scale;
    const SDL_Rect screen = painter_.paint(*screen_, at, surface, part);
    // Beside a part narrower than the screen lies more of the screen.
    if (SDL_RectEmpty(&screen) || part.w < screen_->width) {
        return screen;
    }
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
void SdlHost::log_present() {
    if (present_log_.is_open()) {
        const auto since_start = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
        present_log_ << since_start.count() << std::endl;
    }
}

// The border moves with the screen, so the whole picture is painted again.
void SdlHost::set_screen_left(int left) {
    whole_picture_due_ = whole_picture_due_ || left != screen_left_;
    screen_left_ = left;
    present();
}

void SdlHost::show_if_changed() {
    if (screen_ && screen_->revision != shown_revision_) {
        present();
    }
}

std::uint64_t SdlHost::ticks_since_start() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
}

std::uint32_t SdlHost::tick_count() {
    return static_cast<std::uint32_t>(ticks_since_start());
}

// A block ends the moment the tick count reaches the tick it asks for, so
// that a frame waiting for its tick ends on it.
void SdlHost::pump_events(std::uint32_t block_ms) {
    show_if_changed();
    if (unsent_events_.empty() && block_ms > 0) {
        wait_for_event_until(start_ + std::chrono::milliseconds(ticks_since_start() + block_ms));
    }
    take_news();
}

// SDL's queue is read one event at a time, as the game asks: an event the
// game handles leaves before the game handles it, and the game may pump in
// its turn or end the program meanwhile.
std::optional<WindowEvent> SdlHost::next_event() {
    SDL_Event event;
    while (unsent_events_.empty()) {
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
            return std::nullopt;
        }
        handle(event);
    }
    const WindowEvent next = unsent_events_.front();
    unsent_events_.pop_front();
    return next;
}

// Lets SDL take the controllers' and the desktop's news into its queue. Key
// readings come in bursts of a dozen, all within a millisecond: they share
// one look, which the game's millisecond clock could not tell from many. A
// controller is not looked at while the host sleeps: what it did then
// counts when the sleep ends, at the latest when the frame does.
void SdlHost::take_news() {
    SDL_GameControllerUpdate();
    SDL_PumpEvents();
    news_taken_at_ = ticks_since_start();
}

// SDL waits in whole milliseconds and may overshoot by one or more: it polls
// in naps of a millisecond while a joystick is plugged in. So it is asked to
// wake a little early, and the rest is slept on the precise clock; either
// way the thread sleeps, and an event ends the wait at once.
void SdlHost::wait_for_event_until(Clock::time_point deadline) {
    constexpr auto early = std::chrono::milliseconds(2);
    const auto sdl_wait = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now() - early);
    if (wait_for_event(static_cast<int>(std::max<std::int64_t>(0, sdl_wait.count())))) {
        return;
    }
    std::this_thread::sleep_until(deadline);
}

// True when an event (or a signal) ended the wait. On X11 the host sleeps on
// the X connection itself: SDL 2.26's own wait there queues the events that
// woke it and, for each, sends the window a wake-up message over a second
// connection to the X server. Nothing orders that message after this
// connection's requests, so when the event was the close request the server
// may destroy the window first and fail the message, and Xlib ends the
// program with status 1 as SDL_Quit closes the second connection.
bool SdlHost::wait_for_event(int timeout_ms) {
    if (x_connection_ < 0) {
        return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1;
    }
    // Takes in what the X library has read already, which the socket no
    // longer shows.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        return true;
    }
    pollfd connection{x_connection_, POLLIN, 0};
    return poll(&connection, 1, timeout_ms) != 0;  // an interrupt too: SDL makes it a close request
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        note_input(event);  // its key-downs wait for next_event
        break;
    case SDL_QUIT:  // the close button, Alt+F4, or an interrupt
        unsent_events_.push_back({WindowEvent::Kind::close, 0});
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            whole_window_due_ = true;
            present();
        }
        break;
    default:
        break;
    }
}

bool SdlHost::read_key(int key_code) {
    if (key_code <= 0 || key_code >= static_cast<int>(went_down_.size())) {
        return false;
    }
    take_input_events();
    const bool pressed = went_down_[key_code] || is_down(key_code);
    went_down_[key_code] = false;
    return pressed;
}

// Takes the keyboard's and the controllers' events ahead of the window's
// others, so a game that reads keys without pumping events still sees them.
// Their key-downs still reach the window's handler at the next pump.
void SdlHost::take_input_events() {
    if (ticks_since_start() != news_taken_at_) {
        take_news();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) == 1 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, GamePads::first_event, GamePads::last_event) == 1) {
        note_input(event);
    }
}

void SdlHost::note_input(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        note_key(event.key);
    } else {
        note_pad(event);
    }
}

// Keeps the key's state and remembers a fresh press. A game key going down
// or repeating is sent to the window as a key-down.
void SdlHost::note_key(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    scancode_down_[key.keysym.scancode] = down;
    if (toggles_full_screen(key)) {
        toggle_full_screen();
    }
    const int key_code = key_code_for(key.keysym.scancode);
    if (key_code == 0 || !down) {
        return;
    }
    if (!key.repeat) {
        went_down_[key_code] = true;
    }
    unsent_events_.push_back({WindowEvent::Kind::key_down, key_code});
}

// A controller's presses count as the keyboard's.
void SdlHost::note_pad(const SDL_Event& event) {
    const KeyCodes pressed = pads_.take(event);
    for (std::size_t key_code = 0; key_code < pressed.size(); ++key_code) {
        if (pressed[key_code]) {
            went_down_[key_code] = true;
            unsent_events_.push_back({WindowEvent::Kind::key_down, static_cast<int>(key_code)});
        }
    }
}

bool SdlHost::is_down(int key_code) const {
    return pads_.hold(key_code) || std::ranges::any_of(key_bindings(), [&](const KeyBinding& binding) {
               return binding.key_code == key_code && scancode_down_[binding.scancode];
           });
}

void SdlHost::play_wav(const std::string& path) {
    audio_.play_wav(path);
}

void SdlHost::beep() {
    audio_.beep();
}

bool SdlHost::load_bitmap(const std::string& path, Image& picture, std::string& error) {
    return load_bmp_file(path, picture, error);
}

void SdlHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, message.c_str(), window_.get());
}

}  // namespace vuro
