// The system layer: everything the game needs from the machine it runs on.
//
// The game talks to nothing else. The hosts implement it: the SDL host (a
// real window, keyboard, clock and sound card), the scripted host (keys
// played from a script, no window) and the browser's. The SDL and scripted
// hosts run the game on the same virtual clock (a millisecond per pump) and
// play its keys through the same ScriptPlayer, so every session of the
// window is a script, and every frame reproducible in tests and replays.
//
// From a key press to msxstick: the host turns the desktop's news (SDL's
// keyboard and controller events, or the script's lines) into the session's
// events, each at the game millisecond it was taken; the ScriptPlayer lets
// them happen as the game asks for its next event after a pump, and
// read_key answers from the keys they left, with the memory of a press
// since the last reading of that key; msxstick and msxstrig read the keys
// their tables name. A key going down is also an event of the window:
// next_event hands each key-down and close request in turn and the game
// handles it itself (Form_KeyDown, Form_QueryUnload), inside the wait that
// pumped.
//
// From Refresh to the window's pixels: the game draws on its surfaces'
// retained images. Every drawing operation widens the image's touched area
// (Image::touched) by the pixels it may have changed, clipped to the picture.
// Refresh hands the screen's image to the host at once, and every pump does
// while its touched area is not empty (the title's hints appear so). The SDL
// host then takes the touched area, which starts afresh, and paints only
// those pixels into the window at its whole-number scale; the whole picture
// instead when the window is new, uncovered, resized or switched to or from
// full screen, or when the screen moved (the shake). The scripted host only
// counts the refreshes.
//
// Rules for hosts:
// - A host never calls into the game: it only answers the game's calls.
// - ProgramEnd is thrown by the game (its close and quit handlers) and by a
//   host only where a script of its own ends (the scripted host's `end`).
// - pump_events and next_event may block only as long as they say; the game
//   keeps the time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen/image.h"

namespace vuro {

// An event of the window that the game handles itself.
struct WindowEvent {
    enum class Kind { key_down, close };
    Kind kind = Kind::key_down;
    int key_code = 0;  // key_down: the virtual-key code of the key that went down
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

    // Lets the window take the desktop's news and handle its own events
    // (repaints, showing the latest retained image; full screen); the key-downs
    // and the close request wait for next_event. When nothing is pending it
    // may block up to `block_ms` for an event.
    virtual void pump_events(std::uint32_t block_ms) = 0;
    // The next key-down or close request taken so far, in order, or nothing.
    virtual std::optional<WindowEvent> next_event() = 0;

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
