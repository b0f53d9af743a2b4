// The state's hash: 64-bit FNV-1a over every field, each written as its
// bytes from the lowest up, so neither padding nor the machine's byte order
// can change it.
#include <concepts>
#include <type_traits>

#include "game/state.h"

namespace vuro {

namespace {

class Fnv1a {
public:
    template <std::integral Number>
    void add(Number value) {
        auto bits = static_cast<std::make_unsigned_t<Number>>(value);
        for (std::size_t i = 0; i < sizeof(Number); ++i) {
            hash_ = (hash_ ^ (bits & 0xFFu)) * 0x100000001B3u;
            bits = static_cast<decltype(bits)>(bits >> 8);
        }
    }
    template <typename Element, std::size_t n>
    void add(const std::array<Element, n>& values) {
        for (const Element& value : values) add(value);
    }
    void add(const Player& p) {
        add(p.x), add(p.anim), add(p.throw_timer), add(p.knockback), add(p.make_progress);
        add(p.melt_timer), add(p.stock), add(p.slots), add(p.ball_x), add(p.ball_y);
        add(p.ball_step), add(p.bladder), add(p.wins);
    }
    void add(const RoundLocals& r) {
        add(r.day), add(r.sun_low), add(r.make_key_prev), add(r.drawn), add(r.active);
        add(r.bladder_period);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

}  // namespace

std::uint64_t state_hash(const GameState& s) {
    Fnv1a hash;
    hash.add(s.players), hash.add(s.cpu_level), hash.add(s.in_game), hash.add(s.round_result);
    hash.add(s.winner), hash.add(s.cpu_pace), hash.add(s.border_x), hash.add(s.stick_dir);
    hash.add(s.frame_count), hash.add(s.pause_flag), hash.add(s.match_phase), hash.add(s.locals);
    hash.add(s.cpu_action), hash.add(s.cpu_mode), hash.add(s.ball_prev_x), hash.add(s.ball_prev_y);
    return hash.value();
}

std::uint64_t state_and_screen_hash(const GameState& state, const Image& screen) {
    Fnv1a hash;
    hash.add(state_hash(state));
    hash.add(screen.width), hash.add(screen.height);
    for (const Colour pixel : screen.pixels) hash.add(pixel);
    return hash.value();
}

}  // namespace vuro
