// The one game object: every piece of the game's state, and the procedures
// that act on it. The procedures are spread over the subsystem folders:
// screen/ (drawing procedures), devices/ (keys, waiting, sound), game/ (state
// and round), flow/ (start-up, title, arena, round end, quit).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/startup_failure.h"
#include "game/state.h"
#include "platform/host.h"
#include "screen/palette.h"
#include "screen/procedures.h"
#include "screen/surface.h"

namespace vuro {

class Font;

// What the game reports to an onlooker (the replay's trace); the real game
// leaves it silent.
class Game;
class GameObserver {
public:
    virtual ~GameObserver() = default;
    virtual void title_started(const Game&) {}
    virtual void round_started(const Game&) {}
    virtual void frame_ended(const Game&, std::int32_t /*base_tick*/) {}
    virtual void round_ended(const Game&) {}
    virtual void sound_started(int /*number*/) {}
    virtual void beeped() {}
};

// How far right of Player1's the panel of player `Pn` (0 or 1) lies.
constexpr int hud(int Pn) {
    return 355 * Pn;
}

// The game object: its state (a plain value, GameState) and the procedures
// that act on it, which read and write that state directly.
class Game : public GameState {
public:
    Game(Host& host, const Font& fonts, std::string data_folder, GameObserver* observer = nullptr);

    // ---- Start-up (flow/startup.cpp) ----
    void Form_Load();  // never returns: ends by ProgramEnd or StartupFailure
    void circle_point();

    // ---- The window's events (flow/events.cpp) and the farewell (flow/quit.cpp) ----
    void Form_KeyDown(int key_code);
    void Form_QueryUnload();
    void quit_sequence();

    // ---- Title screen and match loop (flow/title.cpp) ----
    void title();
    void match_loop();

    // ---- Arena and introduction (flow/arena.cpp), round end (flow/round_end.cpp) ----
    void ground_draw();
    void game_start();
    void gameset();

    // ---- The round (game/) ----
    void game_main();
    void player_move(std::uint8_t Pn);
    void snowball_make(std::uint8_t Pn);
    void snowball_throw(std::uint8_t Pn);
    void snowball_fly(std::uint8_t Pn);
    void snowball_melt(std::uint8_t Pn);
    void urine_increase(std::uint8_t Pn);
    void WC_time(std::uint8_t Pn);
    std::uint8_t cpu_thinking();
    void cpu_pace_set();

    // ---- Drawing procedures (screen/procedures.cpp; msxcopy names its surface) ----
    void lprint(std::int16_t Ix, std::int16_t Iy, std::string_view Lpl) {
        vuro::lprint(PicScreen, Ix, Iy, Lpl);
    }
    void panel(std::int16_t Ix, std::int16_t Iy, std::int16_t Sx, std::int16_t Sy) {
        vuro::panel(PicScreen, Ix, Iy, Sx, Sy);
    }

    // ---- Keys, waiting, sound (devices/) ----
    std::uint8_t msxstick(std::uint8_t dn);
    std::int16_t msxstrig(std::uint8_t Tn);
    void keybuffer_clear();
    void wait(std::int32_t Bt, std::int32_t Wt);
    void sound(std::uint8_t Sn);
    void beep();
    std::int32_t GetTickCount();
    void pump_events();  // lets the window handle its pending events
    void handle_window_events();

    // ---- State (game/state.cpp) ----
    void msxstick_strig_prepare();

    // ---- The window and its two surfaces ----
    Host& host;
    Surface PicScreen;
    Surface PicGrp;
    bool key_preview = true;  // key presses reach Form_KeyDown while on

    // ---- Fixed tables, filled at start-up ----
    std::array<std::array<std::int16_t, 3>, 4> stick_keys{};  // (direction key, key set)
    std::array<std::int16_t, 5> strig_keys{};
    std::array<std::array<std::int16_t, 2>, 60> sun_path{};  // (position, 0 = x / 1 = y)
    float pi = 0;

    // ---- The state, as one value ----
    GameState& state() { return *this; }
    const GameState& state() const { return *this; }

private:
    void load_sprite_sheet();
    void enlarge_sprite_sheet();
    void draw_title_glyphs();
    void stretch_title();
    void space_press();
    void choose_opponent();
    void draw_sun_dial();
    void draw_hud();
    void draw_stars(int i);
    void walk_in();
    void lift_field();
    void draw_territory_bar();
    void round_clock();
    void player_turn(std::uint8_t i);
    void input_turn(std::uint8_t i);
    void pause();
    void fly_ball(std::uint8_t Pn, std::size_t k);
    void count_win();
    void fall_into_drop();
    void reveal_farewell_line();
    void reveal_credit_line();

    std::string data_folder_;
    GameObserver* observer_;
};

}  // namespace vuro
