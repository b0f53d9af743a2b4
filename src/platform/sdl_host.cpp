#include "platform/sdl_host.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/startup_failure.h"
#include "platform/bitmap_file.h"
#include "platform/sdl_keys.h"

namespace vuro {

namespace {

constexpr const char* caption = "Vurorudeva Rov!! [雪合戦]";

// Image pixels are the packed value 0x00BBGGRR, whatever the byte order.
constexpr Uint32 screen_format = SDL_PIXELFORMAT_XBGR8888;

// Window pixels per client-area pixel, both ways: the client area is blown
// up whole, nearest neighbour, so the game keeps its crisp pixels.
constexpr int pixel_scale = 1;

constexpr Colour window_grey = rgb(212, 208, 200);
constexpr Colour shadow = rgb(128, 128, 128);
constexpr Colour dark_shadow = rgb(64, 64, 64);
constexpr Colour highlight = rgb(255, 255, 255);

void fill(Image& image, int x, int y, int width, int height, Colour colour) {
    for (int row = y; row < y + height; ++row) {
        auto* start = &image.at(x, row);
        std::fill(start, start + width, colour);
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

}  // namespace

void paint_client_area(const Image& screen, int screen_left, Image& client) {
    std::ranges::fill(client.pixels, window_grey);
    const int width = screen.width + 4;
    const int height = screen.height + 4;
    edge_ring(client, screen_left, screen_top, width, height, shadow, highlight);
    edge_ring(client, screen_left + 1, screen_top + 1, width - 2, height - 2, dark_shadow, window_grey);
    for (int y = 0; y < screen.height; ++y) {
        const auto* row = &screen.pixels[static_cast<std::size_t>(y) * screen.width];
        std::copy(row, row + screen.width, &client.at(screen_left + 2, screen_top + 2 + y));
    }
}

SdlHost::SdlLibrary::SdlLibrary() {
    // A small window has no business switching the desktop's compositing off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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
}

SdlHost::SdlLibrary::~SdlLibrary() {
    SDL_Quit();
}

SdlHost::SdlHost(std::string data_folder) : data_folder_(std::move(data_folder)) {}

// Without its trailing separator, as the game adds one before each file name.
std::string SdlHost::program_folder() {
    char* base = SDL_GetBasePath();
    if (!base) {
        return ".";
    }
    std::string folder = base;
    SDL_free(base);
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

void SdlHost::show_window(const Image& screen) {
    window_.reset(checked(SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           client_width * pixel_scale, client_height * pixel_scale,
                                           SDL_WINDOW_HIDDEN),
                          "no window"));
    set_icon();
    client_surface_.reset(checked(SDL_CreateRGBSurfaceWithFormatFrom(client_.pixels.data(), client_width,
                                                                     client_height, 32,
                                                                     client_width * sizeof(Colour),
                                                                     screen_format),
                                  "no surface"));
    // Keys go straight to the game, not through an input method.
    SDL_StopTextInput();
    SDL_ShowWindow(window_.get());
    screen_ = &screen;
    present();
}

// A missing icon leaves the window with the desktop's default one.
void SdlHost::set_icon() {
    const std::string path = (std::filesystem::path(data_folder_) / "icon.bmp").string();
    if (SDL_Surface* icon = SDL_LoadBMP(path.c_str())) {
        SDL_SetWindowIcon(window_.get(), icon);
        SDL_FreeSurface(icon);
    }
}

void SdlHost::present() {
    if (!screen_) {
        return;
    }
    paint_client_area(*screen_, screen_left_, client_);
    // Asked for each time: the window's surface goes when the window changes.
    if (SDL_Surface* window_surface = SDL_GetWindowSurface(window_.get())) {
        SDL_BlitScaled(client_surface_.get(), nullptr, window_surface, nullptr);
        SDL_UpdateWindowSurface(window_.get());
    }
    shown_revision_ = screen_->revision;
}

void SdlHost::set_screen_left(int left) {
    screen_left_ = left;
    present();
}

void SdlHost::show_if_changed() {
    if (screen_ && screen_->revision != shown_revision_) {
        present();
    }
}

std::uint32_t SdlHost::tick_count() {
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void SdlHost::pump_events(WindowEvents& handler, std::uint32_t block_ms) {
    show_if_changed();
    if (unsent_key_downs_.empty() && block_ms > 0) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(block_ms, INT_MAX)));
    }
    SDL_PumpEvents();
    // Each event leaves the queues before it is handled: a handler may pump
    // events itself, or end the program by throwing.
    SDL_Event event;
    for (;;) {
        if (!unsent_key_downs_.empty()) {
            const int key_code = unsent_key_downs_.front();
            unsent_key_downs_.pop_front();
            handler.Form_KeyDown(key_code);
        } else if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            handle(event, handler);
        } else {
            return;
        }
    }
}

void SdlHost::handle(const SDL_Event& event, WindowEvents& handler) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const int key_code = note_key(event.key)) {
            handler.Form_KeyDown(key_code);
        }
        break;
    case SDL_QUIT:  // the close button, Alt+F4, or an interrupt
        handler.Form_QueryUnload();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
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
    take_key_events();
    const bool pressed = went_down_[key_code] || is_down(key_code);
    went_down_[key_code] = false;
    return pressed;
}

// Takes the keyboard's events ahead of the window's others, so a game that
// reads keys without pumping events still sees them. The key-downs still
// reach the window's handler at the next pump.
void SdlHost::take_key_events() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) == 1) {
        if (const int key_code = note_key(event.key)) {
            unsent_key_downs_.push_back(key_code);
        }
    }
}

// Keeps the key's state and remembers a fresh press. Returns the key code
// when a game key goes down or repeats, as the window hears of it; else 0.
int SdlHost::note_key(const SDL_KeyboardEvent& key) {
    const bool down = key.state == SDL_PRESSED;
    scancode_down_[key.keysym.scancode] = down;
    const int key_code = key_code_for(key.keysym.scancode);
    if (key_code == 0 || !down) {
        return 0;
    }
    if (!key.repeat) {
        went_down_[key_code] = true;
    }
    return key_code;
}

bool SdlHost::is_down(int key_code) const {
    return std::ranges::any_of(key_bindings(), [&](const KeyBinding& binding) {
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
