#include "hosts/desktop/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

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

SdlHost::SdlHost(std::string data_folder, DisplayOptions display, KeyTable keys,
                 std::vector<ScriptEvent> script)
    : SessionHost(std::move(script), 0, true),
      input_(std::move(keys), [this] { window_.toggle_full_screen(); }),
      window_(std::move(data_folder), *real_clock(), std::move(display)) {}

// On X11 the clock sleeps on the window's own connection to the X server.
void SdlHost::show_window(const Image& screen) {
    window_.show(screen);
    x_connection_ = window_.x_connection();
}

bool SdlHost::take_news(std::int64_t ms) {
    input_.take_news();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
    for (ScriptEvent& taken : input_.take_events())
        if (!hand_to_session(std::move(taken), ms)) return false;
    return true;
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
            input_.note(event);
            break;
        case SDL_QUIT:  // the close button, Alt+F4, or an interrupt
            input_.note_close_request();
            break;
        case SDL_WINDOWEVENT:
            window_.handle(event.window);
            break;
        default:
            break;
    }
}

// The keys pressed meanwhile are not the game's: they are dropped, but for
// ESC. A controller plugged in is the game's all the same.
bool SdlHost::asked_to_stop_waiting() {
    input_.take_news();
    bool stop = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        stop = stop || event.type == SDL_QUIT ||
               (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
        if (event.type == SDL_WINDOWEVENT) window_.handle(event.window);
        if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
            input_.note(event);
    }
    return stop;
}

void SdlHost::hold_with_note(const std::string& note, std::chrono::milliseconds longest) {
    window_.set_caption_note(note);
    const auto until = std::chrono::steady_clock::now() + longest;
    SDL_Event event;
    for (auto left = longest; left.count() > 0; left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    until - std::chrono::steady_clock::now())) {
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(left.count()))) continue;
        if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN || event.type == SDL_CONTROLLERBUTTONDOWN)
            return;
        if (event.type == SDL_WINDOWEVENT) window_.handle(event.window);
    }
}

void SdlHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "vurorudeva: %s\n", message.c_str());
    window_.show_error(message);
}

}  // namespace vuro
