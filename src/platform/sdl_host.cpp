#include "platform/sdl_host.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/bitmap_file.h"

namespace vuro {

namespace {

// Starts SDL with its video; says why there is no display, or nothing. SDL
// falls back on windows nobody sees when there is none: such a driver may
// stand in only when asked for by name, as the tests do.
std::string start_video() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return SDL_GetError();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((!asked || !*asked) && (driver == "offscreen" || driver == "dummy"))
        return "only SDL's " + driver + " driver";
    return {};
}

}  // namespace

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
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Best effort: the keyboard alone plays the whole game.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Best effort too: a frame that wakes on its tick while the machine is
    // busy gets the processor first, so the frames keep their 50 ms.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

SdlHost::SdlLibrary::~SdlLibrary() {
    SDL_Quit();
}

SdlHost::SdlHost(std::string data_folder, DisplayOptions display, KeyTable keys)
    : input_(clock_, std::move(keys), [this] { window_.toggle_full_screen(); }),
      window_(std::move(data_folder), clock_, std::move(display)) {}

// On X11 the clock sleeps on the window's own connection to the X server.
void SdlHost::show_window(const Image& screen) {
    window_.show(screen);
    clock_.sleep_on_x_connection(window_.x_connection());
}

// What was drawn since the last refresh shows first; a wait for an event
// only while the game has none to take.
void SdlHost::pump_events(std::uint32_t block_ms) {
    window_.present_if_changed();
    if (!input_.has_unsent_events() && block_ms > 0) clock_.wait_for_event(block_ms);
    input_.take_news();
}

// SDL's queue is read one event at a time, as the game asks: an event the
// game handles leaves before the game handles it, and the game may pump in
// its turn or end the program meanwhile.
std::optional<WindowEvent> SdlHost::next_event() {
    SDL_Event event;
    while (!input_.has_unsent_events()) {
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return std::nullopt;
        handle(event);
    }
    return input_.take_unsent_event();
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
            input_.note(event);  // its key-downs wait for next_event
            break;
        case SDL_QUIT:  // the close button, Alt+F4, or an interrupt
            input_.queue_close_request();
            break;
        case SDL_WINDOWEVENT:
            window_.handle(event.window);
            break;
        default:
            break;
    }
}

bool SdlHost::load_bitmap(const std::string& path, Image& picture, std::string& error) {
    return load_bmp_file(path, picture, error);
}

void SdlHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    window_.show_error(message);
}

}  // namespace vuro
