// Where the program is, as a value: the stage it runs next, the pass of
// that stage's loop, the wait under way. The game keeps no place on the
// stack between two steps, so this and the game's state say everything of
// what it does next.
#pragma once

#include <cstdint>

#include "game/step.h"

namespace vuro {

enum class Stage : std::uint8_t {
    starting,             // the loading screen comes up and the sprite sheet is read
    enlarging_columns,    // a pass per column of the sprite sheet (counter)
    enlarging_rows,       // a pass per row (counter)
    title,                // the title is drawn anew
    title_stretch,        // a pass of the title's stretch (counter)
    title_menu,           // the title's hints and the opponent menu
    match_pass,           // a pass of the match loop begins (match_phase)
    space_press,          // the space key's release, press and release (counter: which)
    opponent_chosen,      // the menu's wait is over: the key loop pumps once more (counter as above)
    match_continue,       // the space key was pressed: a round begins, or the match ends
    round_intro,          // the dial and the displays of a round are drawn
    walk_in,              // a pass of the players' walk from the edges (counter)
    lift_field,           // a pass of the field's rise (counter)
    frame,                // a frame of the round begins, unless the round is over
    frame_end,            // the frame's 50 ms are over: the pause key is read
    pause_release,        // the pause: its opening press released
    pause_wait,           // the pause: a new press, or ESC
    pause_release_again,  // the pause: that press released
    round_over,           // the round's result is shown
    falling,              // a pass of the loser's fall into the drop (counter, fall_y)
    result,               // the result panel
    match_next,           // the match loop moves on
    farewell,             // ESC on the title: the farewell strip is built
    farewell_line,        // a row of the farewell line (counter)
    credit_line,          // a column pair of the credit line (counter)
    farewell_end,         // the farewell's two seconds are over
    ended,                // the program is over (exit)
};

struct ProgramPoint {
    Stage stage = Stage::starting;
    std::int16_t counter = 0;     // the pass of the stage's loop
    std::int16_t fall_y = 0;      // the falling player's height
    std::int32_t frame_tick = 0;  // the tick count at which the frame began
    std::int32_t wait_base = 0;   // a wait: from this tick ...
    std::int32_t wait_ms = 0;     // ... this long; the stage runs after it
    bool waiting = false;
    bool after_pump = false;             // the host pumped: the window's events come first
    bool key_preview = true;             // key presses reach Form_KeyDown while on
    std::int8_t screen_left = 8;         // the screen's left edge: 8, or 9 while it shakes
    ExitReason exit = ExitReason::quit;  // once ended
    bool operator==(const ProgramPoint&) const = default;
};

}  // namespace vuro
