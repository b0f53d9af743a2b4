// The game's state as one plain value: the players, the match and round
// counters, the round's own variables and the computer's memory. It can be
// copied, compared and hashed, so tests set situations through it and two
// machines playing one match can tell that they agree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/image.h"

namespace vuro {

// A 16-bit flag as the trigger keys read it and as FontBold holds it.
struct Flag {
    enum : std::int16_t { off = 0, on = -1 };
};

// Joystick directions, the result of msxstick and the value of stick_dir.
struct Direction {
    enum : std::uint8_t {
        none = 0,
        up = 1,
        up_right = 2,
        right = 3,
        down_right = 4,
        down = 5,
        down_left = 6,
        left = 7,
        up_left = 8
    };
};

// How a round ended (round_result); `playing` while it goes on.
struct RoundResult {
    enum : std::uint8_t {
        playing = 0,
        occupation = 1,
        ring_out = 2,
        time_up = 3,
        double_ring_out = 4,
        aborted = 10
    };
};

// Who won the round (winner): a player number, or nobody in a draw.
constexpr std::uint8_t kNobody = 2;

// What the computer does in a frame in which it is free to act (cpu_action).
struct CpuAction {
    enum : std::uint8_t { stand = 0, make = 1, relieve = 2, step_back = 3, step_forward = 4, throw_ball = 5 };
};

// What the computer is busy with over many frames (cpu_mode).
struct CpuMode {
    enum : std::uint8_t { fighting = 0, stocking_up = 1, relieving = 2 };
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

    std::string_view slots_text() const { return {slots.data(), 3}; }
    bool operator==(const Player&) const = default;
};

// The frame loop's own variables, which live for one round.
struct RoundLocals {
    std::uint8_t day = 0;
    std::int16_t sun_low = 0;
    std::array<std::int16_t, 2> make_key_prev{};
    std::uint8_t drawn = 0;
    std::int16_t active = 0;
    std::uint8_t bladder_period = 0;

    bool operator==(const RoundLocals&) const = default;
};

struct GameState {
    std::array<Player, 2> players{};
    std::uint8_t cpu_level = 0;
    std::uint8_t in_game = 0;
    std::uint8_t round_result = RoundResult::playing;
    std::uint8_t winner = 0;
    std::array<std::uint8_t, 2> cpu_pace{};
    std::int16_t border_x = 0;
    std::uint8_t stick_dir = Direction::none;
    std::int16_t frame_count = 0;
    std::int16_t pause_flag = Flag::off;
    std::uint8_t match_phase = 0;
    RoundLocals locals;

    // Kept by cpu_thinking and snowball_fly from call to call, never reset.
    std::uint8_t cpu_action = CpuAction::stand;
    std::uint8_t cpu_mode = CpuMode::fighting;
    std::array<std::array<std::int16_t, 2>, 3> ball_prev_x{};  // (ball, player)
    std::array<std::array<std::int16_t, 2>, 3> ball_prev_y{};

    bool operator==(const GameState&) const = default;
};

// A hash of every value of the state, field by field in a fixed order and
// byte order, so it is the same on every machine and every build.
std::uint64_t state_hash(const GameState& state);

}  // namespace vuro
