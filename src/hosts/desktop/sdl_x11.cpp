#include "hosts/desktop/sdl_x11.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include <SDL_loadso.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

namespace vuro {

namespace {

// Where Linux lists the processes the main thread forked, made before a
// signal can come: the handler may only make calls that are safe there.
char children_list[64];

// Sends `signal` to every process listed in `text` (numbers apart).
void pass_on(int signal, const char* text, ssize_t length) {
    pid_t child = 0;
    for (ssize_t i = 0; i <= length; ++i) {
        if (i < length && text[i] >= '0' && text[i] <= '9') {
            child = child * 10 + (text[i] - '0');
            continue;
        }
        if (child > 0) ::kill(child, signal);
        child = 0;
    }
}

void end_with_children(int signal) {
    const int list = ::open(children_list, O_RDONLY | O_CLOEXEC);
    if (list >= 0) {
        char text[256];
        const ssize_t length = ::read(list, text, sizeof text);
        ::close(list);
        if (length > 0) pass_on(signal, text, length);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The window's connection to the X server, or none when it is not on X11.
Display* x_display_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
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
        if (get_property_(display, DefaultRootWindow(display), atom(display, name), 0, 1024, False,
                          AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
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
        if (!query_tree_(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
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

}  // namespace

int x_connection_of(SDL_Window* window) {
    Display* display = x_display_of(window);
    return display ? ConnectionNumber(display) : -1;
}

// SDL takes the window to be the display's size at once either way; with no
// one to do it, the window would keep its size and place and show the
// corner of a picture laid out for the whole display. A window manager that
// has gone leaves its check window's number behind, but not the window.
bool window_manager_does_full_screen(SDL_Window* window) {
    Display* display = x_display_of(window);
    if (!display) return true;
    const XLibrary x;
    if (!x) return true;
    const std::vector<unsigned long> check = x.root_list(display, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> supported = x.root_list(display, "_NET_SUPPORTED");
    return !check.empty() && x.is_root_child(display, check.front()) &&
           std::ranges::find(supported, x.atom(display, "_NET_WM_STATE_FULLSCREEN")) != supported.end();
}

void let_signals_end_message_boxes() {
    const int self = static_cast<int>(::getpid());
    std::snprintf(children_list, sizeof children_list, "/proc/%d/task/%d/children", self, self);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, end_with_children);
}

}  // namespace vuro
