// The system layer: everything the game needs from the machine it runs on.
//
// The game talks to nothing else. Two hosts implement it: the SDL host (a real
// window, keyboard, clock and sound card) and the scripted host (a virtual clock
// and keys played from a script, no window), which makes every frame of the
// game reproducible in tests and replays.
#pragma once

#include <cstdint>
#include <string>

#include "screen/image.h"

namespace vuro {

// The window's events that reach the game only while it pumps events.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void Form_KeyDown(int key_code) = 0;  // a key went down (ESC is the one that matters)
    virtual void Form_QueryUnload() = 0;          // the window's close button
};

// Why the program ended. Thrown from deep inside the game (a key handler runs
// nested in whatever was waiting) and caught by the program's main function.
enum class ExitReason { quit, close, script_end };
struct ProgramEnd {
    ExitReason why;
};

class Host {
public:
    virtual ~Host() = default;

    // Shows the window, centred, with `screen` as the game screen's retained
    // image; the window keeps referring to it for refreshes and repaints.
    virtual void show_window(const Image& screen) = 0;
    // Makes the window show the game screen's retained image as it is now.
    virtual void present() = 0;
    // The game screen's left edge in window pixels: 8, or 9 while the screen shakes.
    virtual void set_screen_left(int left) = 0;

    // Milliseconds since an arbitrary start, wrapping around at 2^32.
    virtual std::uint32_t tick_count() = 0;

    // Lets the window handle all its pending events: repaints (showing the
    // latest retained image), key-downs and the close request go to `handler`.
    // When nothing is pending it may block up to `block_ms` for an event.
    virtual void pump_events(WindowEvents& handler, std::uint32_t block_ms) = 0;

    // True when the key with this virtual-key code is down now or went down
    // since the previous reading of the same code; the reading forgets it.
    // Unknown codes (0 among them) never read pressed.
    virtual bool read_key(int key_code) = 0;

    // Starts a WAV at once, cutting the one playing; a file that cannot be
    // played sounds the alert instead.
    virtual void play_wav(const std::string& path) = 0;
    // The short alert tone, played beside any WAV without cutting it.
    virtual void beep() = 0;

    // Reads a bitmap file into `picture`; on failure says why in `error`.
    virtual bool load_bitmap(const std::string& path, Image& picture, std::string& error) = 0;

    // Tells the player why the game cannot go on (standard error, and a
    // message box where there is a display).
    virtual void report_fatal(const std::string& message) = 0;
};

}  // namespace vuro
