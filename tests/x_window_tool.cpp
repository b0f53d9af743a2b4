// What the real-window tests ask of a window that xdotool cannot do: ask it
// to close as a window manager's close button does (a WM_DELETE_WINDOW
// message to the window itself), and read one of its pixels.
//
//   x_window_tool close WINDOW
//   x_window_tool pixel WINDOW X Y    prints the colour as r,g,b (0..255)
//
// WINDOW is a window id, decimal or 0x hexadecimal; DISPLAY names the X
// server. Status 1 when the window is gone or not shown, or there is no X
// server; 2 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool x_error = false;

int note_error(Display*, XErrorEvent*) {
    x_error = true;
    return 0;
}

bool ask_to_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return !x_error;
}

// A channel of a true-colour pixel, scaled to 0..255.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        pixel >>= 1;
    }
    return static_cast<int>((pixel & mask) * 255 / mask);
}

bool print_pixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    std::printf("%d,%d,%d\n", channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                channel(pixel, image->blue_mask));
    XDestroyImage(image);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: x_window_tool close WINDOW | pixel WINDOW X Y\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "close" && argc == 3) || (command == "pixel" && argc == 5))) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window_tool: no X server\n");
        return 1;
    }
    XSetErrorHandler(note_error);
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const bool done = command == "close"
                          ? ask_to_close(display, window)
                          : print_pixel(display, window, std::atoi(argv[3]), std::atoi(argv[4]));
    XCloseDisplay(display);
    if (!done) std::fprintf(stderr, "x_window_tool: no window 0x%lx to %s\n", window, command.c_str());
    return done ? 0 : 1;
}
