// The system layer: what a host gives the session that steps the game.
//
// The game never calls a host. The session (session_loop.h) is ticked by
// the host's own turn: each tick runs the game until it needs time that has
// not come yet, shows and plays what the steps report through the host, and
// has the host pump: one millisecond of the game clock. Between its turns
// the host sleeps until real time comes to the next millisecond or news
// comes; the session never waits. The hosts: the SDL window (a real window,
// keyboard, clock and sound card), the scripted host of tests and replays
// (keys played from a script, no window) and the browser's.
//
// From a key press to msxstick: the host turns the desktop's news (SDL's
// keyboard and controller events, or the script's lines) into the session's
// events, each at the game millisecond it was taken. After a pump the
// session hands the game the events due, one at a time (Game::take_event):
// a key going down, up or tapped changes the game's own key memory
// (KeyMemory), and a key-down or close request goes to its handler
// (Form_KeyDown, Form_QueryUnload), which sets what happens next. msxstick
// and msxstrig read the key memory through the key tables, each reading
// forgetting the press it saw.
//
// From Refresh to the window's pixels: the game draws on its surfaces'
// retained images. Every drawing operation widens the image's touched area
// (Image::touched) by the pixels it may have changed, clipped to the
// picture. A step that refreshed has the session call present at once, and
// every pump shows what was touched since (the title's hints appear so).
// The SDL host then takes the touched area, which starts afresh, and paints
// only those pixels into the window at its whole-number scale; the whole
// picture instead when the window is new, uncovered, resized or switched to
// or from full screen, or when the screen moved (the shake). The scripted
// host only counts the refreshes.
//
// From a pump to the game's next step: the host lets one game millisecond
// pass once real time has come to it (a replay does not wait), and takes
// the news that came meanwhile; when it has not come yet, the tick ends
// and the host's turn sleeps, up to the step's block_ms while nothing
// happens.
//
// Rules for hosts:
// - A host never calls into the game; it only answers the session.
// - Only the host's own turn sleeps; the game keeps the time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/step.h"
#include "screen/image.h"

namespace vuro {

// What a pump came to: a millisecond of the game clock passed, or not yet
// (real time has not come to it, or a friend's keys are awaited), or the
// session is over at the millisecond reached.
enum class Pump { played, not_yet, over };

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

    // Lets one millisecond of the game clock pass when its time has come,
    // the window take the desktop's news and handle its own events
    // (repaints, showing what the game drew, full screen); the key events
    // wait for next_event. Never waits: when it says not yet, the host's
    // turn sleeps (wait_turn), for up to `block_ms` while nothing happens.
    virtual Pump try_pump(std::uint32_t block_ms) = 0;
    // The host's own turn between two ticks of the session: sleeps until
    // the game clock's next millisecond is due or news comes (a key, a
    // friend's message). The page has no such turn: the browser calls it back.
    virtual void wait_turn() = 0;
    // The events due at the game clock's millisecond, one at a time, as the
    // session hands them to the game after a pump.
    virtual std::optional<InputEvent> next_event() = 0;
    // The host cannot go on (a screen shot it could not write): the session
    // ends as failed, and the host says why.
    virtual bool failed() const { return false; }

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
