// The system layer: what a host gives the session loop that steps the game.
//
// The game never calls a host. The session loop (session_loop.h) owns the
// loop: it asks the game to run until the game needs time (Game::advance),
// shows and plays what the step reports through the host, and has the host
// pump: one millisecond of the game clock. The hosts: the SDL window (a real
// window, keyboard, clock and sound card), the scripted host of tests and
// replays (keys played from a script, no window) and the browser's.
//
// From a key press to msxstick: the host turns the desktop's news (SDL's
// keyboard and controller events, or the script's lines) into the session's
// events, each at the game millisecond it was taken. After a pump the game
// asks the host for the events due (next_event), one at a time: a key going
// down, up or tapped changes the game's own key memory (KeyMemory), and a
// key-down or close request goes to its handler (Form_KeyDown,
// Form_QueryUnload), which sets what happens next. msxstick and msxstrig
// read the key memory through the key tables, each reading forgetting the
// press it saw.
//
// From Refresh to the window's pixels: the game draws on its surfaces'
// retained images. Every drawing operation widens the image's touched area
// (Image::touched) by the pixels it may have changed, clipped to the
// picture. A step that refreshed has the loop call present at once, and
// every pump shows what was touched since (the title's hints appear so).
// The SDL host then takes the touched area, which starts afresh, and paints
// only those pixels into the window at its whole-number scale; the whole
// picture instead when the window is new, uncovered, resized or switched to
// or from full screen, or when the screen moved (the shake). The scripted
// host only counts the refreshes.
//
// From a pump to the game's next step: the host lets one game millisecond
// pass (the window holds it back until real time has come to it, sleeping
// up to the step's block_ms while nothing happens; a replay does not wait),
// takes the news that came meanwhile, and says whether the session goes on.
//
// Rules for hosts:
// - A host never calls into the game; it only answers the session loop.
// - pump_events may block only as long as it says; the game keeps the time.
#pragma once

#include <cstdint>
#include <string>

#include "game/step.h"
#include "screen/image.h"

namespace vuro {

class Host : public InputSource {
public:
    // Shows the window, centred, with `screen` as the game screen's retained
    // image; the window keeps referring to it for refreshes and repaints.
    virtual void show_window(const Image& screen) = 0;
    // Makes the window show the game screen's retained image as it is now.
    virtual void present() = 0;
    // The game screen's left edge in window pixels: 8, or 9 while the screen shakes.
    virtual void set_screen_left(int left) = 0;

    // Milliseconds since an arbitrary start, wrapping around at 2^32.
    virtual std::uint32_t tick_count() = 0;

    // Lets one millisecond of the game clock pass, the window take the
    // desktop's news and handle its own events (repaints, showing what the
    // game drew, full screen); the key events wait for next_event. When
    // nothing is pending it may block up to `block_ms` for an event. False
    // when the session is over at the millisecond it reached.
    virtual bool pump_events(std::uint32_t block_ms) = 0;

    // Starts a WAV at once, cutting the one playing; a file that cannot be
    // played sounds the alert instead.
    virtual void play_wav(const std::string& path) = 0;
    // The short alert tone, played beside any WAV without cutting it.
    virtual void beep() = 0;

    // Tells the player why the game cannot go on (standard error, and a
    // message box where there is a display).
    virtual void report_fatal(const std::string& message) = 0;
};

}  // namespace vuro
