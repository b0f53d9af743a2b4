// The game as a machine its host steps. The host owns the loop: it asks the
// game to run until the game next needs time, shows and plays what the step
// reports, lets a millisecond of the game clock pass (a pump) and asks again.
// What the game takes in is values: the tick counter at the step, and the
// window's events of the millisecond the host let pass, handed to it one by
// one before the step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuro {

// Why the program ended.
enum class ExitReason : std::uint8_t {
    quit,        // the farewell after ESC on the title
    close,       // the window's close request
    script_end,  // a script's `end`
    // The session ended before the game did: its player stopped watching a
    // recording, this side's script online ended, the friend left or the
    // two games went apart. Its recording ends there with the script's
    // `end`, so that a replay of it ends alike.
    session_over,
    failed,  // start-up could not go on (no sprite sheet)
};

// What happens to the window, in the order it happened: a game key going
// down (or a tap: down and up at once) or up, the close request, or the
// session's end.
struct InputEvent {
    enum class Kind : std::uint8_t { down, up, tap, close, end };
    Kind kind = Kind::down;
    int key_code = 0;  // down, up and tap: the virtual-key code
};

// The sound effects the game plays; the beep plays beside a WAV.
enum class Cue : std::uint8_t { hit, fall, beep };

// What one step of the game did, and what it needs next.
struct GameStep {
    bool window_opened = false;  // the window is to show from now on
    int refreshes = 0;           // the screen was refreshed: show it at once
    std::vector<Cue> cues;       // the sounds started, in order
    int screen_left = 8;         // the screen's left edge in window pixels: 8, or 9 while it shakes
    // The game needs time: a millisecond of the game clock before the next
    // step. Nothing changes for it meanwhile unless an event comes, for up
    // to `block_ms` milliseconds. False after a refresh that needs no time
    // (the loading screen's dots, the farewell's lines): step again at once.
    bool needs_time = false;
    std::uint32_t block_ms = 0;
    bool at_break = false;          // stopped before the stage asked for (Game::break_at)
    std::optional<ExitReason> end;  // the program is over
    std::string failure;            // why, when it failed
};

}  // namespace vuro
