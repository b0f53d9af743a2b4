// The one game object: every piece of the game's state, and the procedures
// that act on it. The procedures are spread over the subsystem folders:
// screen/ (drawing procedures), devices/ (keys, waiting, sound), game/ (state
// and round), flow/ (start-up, title, arena, round end, quit).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/startup_failure.h"
#include "platform/host.h"
#include "screen/surface.h"

namespace vuro {

class FontCache;

// What the game reports to an onlooker (the replay's trace); the real game
// leaves it silent.
class GameObserver {
public:
    virtual ~GameObserver() = default;
    virtual void sound_started(int /*number*/) {}
    virtual void beeped() {}
};

struct Player {
    std::int16_t x = 0;
    std::uint8_t anim = 0;
    std::uint8_t throw_timer = 0;
    std::uint8_t knockback = 0;
    std::uint8_t make_progress = 0;
    std::uint8_t melt_timer = 0;
    std::uint8_t stock = 0;
    std::array<char, 4> slots{};  // three "0"/"1" characters; empty before the first round
    std::array<std::int16_t, 3> ball_x{};
    std::array<std::int16_t, 3> ball_y{};
    std::array<std::uint8_t, 3> ball_step{};
    std::uint8_t bladder = 0;
    std::uint8_t wins = 0;
};

// Palette colour n of the game's 16-colour table.
Colour palette(int n);

class Game : public WindowEvents {
public:
    Game(Host& host, const FontCache& fonts, std::string data_folder,
         GameObserver* observer = nullptr);

    // ---- Start-up (flow/startup.cpp) ----
    void Form_Load();  // never returns: ends by ProgramEnd or StartupFailure
    void circle_point();

    // ---- The window's events (flow/events.cpp) ----
    void Form_KeyDown(int key_code) override;
    void Form_QueryUnload() override;

    // ---- Drawing procedures (screen/procedures.cpp) ----
    void msxcopy(const float& Sx, const float& Sy, const float& Ex, const float& Ey, Surface& Ob1,
                 const float& Ox, const float& Oy);
    void lprint(const std::int16_t& Ix, const std::int16_t& Iy, std::string_view Lpl);
    void panel(const std::int16_t& Ix, const std::int16_t& Iy, const std::int16_t& Sx,
               const std::int16_t& Sy);

    // ---- Keys, waiting, sound (devices/) ----
    std::uint8_t msxstick(const std::uint8_t& dn);
    std::int16_t msxstrig(const std::uint8_t& Tn);
    void keybuffer_clear();
    void wait(const std::int32_t& Bt, const std::int32_t& Wt);
    void sound(const std::uint8_t& Sn);
    void beep();
    std::int32_t GetTickCount();
    void pump_events();  // lets the window handle its pending events, without blocking

    // ---- State (game/state.cpp) ----
    void msxstick_strig_prepare();

    // ---- The window and its two surfaces ----
    Host& host;
    Surface PicScreen;
    Surface PicGrp;
    bool key_preview = true;  // key presses reach Form_KeyDown while on

    // ---- Game state ----
    std::array<Player, 2> players{};
    std::array<std::array<std::int16_t, 3>, 4> stick_keys{};  // (direction key, key set)
    std::array<std::int16_t, 5> strig_keys{};
    std::array<std::array<std::int16_t, 2>, 60> sun_path{};  // (position, 0 = x / 1 = y)
    float pi = 0;
    std::uint8_t cpu_level = 0;
    std::uint8_t in_game = 0;
    std::uint8_t round_result = 0;
    std::uint8_t winner = 0;
    std::array<std::uint8_t, 2> cpu_pace{};
    std::int16_t border_x = 0;
    std::uint8_t stick_dir = 0;
    std::int16_t frame_count = 0;
    std::int16_t pause_flag = 0;

    // Kept by cpu_thinking and snowball_fly from call to call, never reset.
    std::uint8_t cpu_action = 0;
    std::uint8_t cpu_mode = 0;
    std::array<std::array<std::int16_t, 2>, 3> ball_prev_x{};  // (ball, player)
    std::array<std::array<std::int16_t, 2>, 3> ball_prev_y{};

private:
    void load_sprite_sheet();
    void enlarge_sprite_sheet();
    void idle_until_closed();

    std::string data_folder_;
    GameObserver* observer_;
};

}  // namespace vuro
