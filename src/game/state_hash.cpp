// The state's hash: 64-bit FNV-1a over every field, each written as its
// bytes from the lowest up, so neither padding, the machine's byte order nor
// its word size can change it.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "game/fields.h"
#include "game/game.h"

namespace vuro {

namespace {

class Fnv1a {
public:
    explicit Fnv1a(bool with_pixels = true) : with_pixels_(with_pixels) {}

    // A count (std::size_t) is written as 64 bits on every machine: it is 32
    // in the browser's WebAssembly, whose game must hash as the desktop's.
    template <std::integral Number>
    void add(Number value) {
        using Written = std::conditional_t<std::same_as<Number, std::size_t>, std::uint64_t, Number>;
        auto bits = static_cast<std::make_unsigned_t<Written>>(value);
        for (std::size_t i = 0; i < sizeof(Written); ++i) {
            hash_ = (hash_ ^ (bits & 0xFFu)) * 0x100000001B3u;
            bits = static_cast<decltype(bits)>(bits >> 8);
        }
    }
    template <typename Element, std::size_t n>
    void add(const std::array<Element, n>& values) {
        for (const Element& value : values) add(value);
    }
    template <typename Element>
    void add(const std::vector<Element>& values) {
        add(values.size());
        for (const Element& value : values) add(value);
    }
    void add(bool value) { add(static_cast<std::uint8_t>(value)); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void add(Enum value) { add(static_cast<std::underlying_type_t<Enum>>(value)); }
    void add(float value) {
        std::uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        add(bits);
    }
    // A picture by its size and pixels; which of them the window has yet
    // to take is the window's business.
    void add(const Image& image) { add(image.width), add(image.height), add(image.pixels); }
    // A surface: its drawn picture's pixels may be left out, as though it
    // had none (the words on the screens are in each player's language).
    void add(const SurfaceState& surface) {
        add(surface.settings);
        if (with_pixels_)
            add(surface.image);
        else
            add(surface.image.width), add(surface.image.height), add(std::size_t{0});
        add(surface.loaded);
    }
    // A part shared between snapshots, as if it were the snapshot's own.
    template <typename Part>
    void add(const std::shared_ptr<const Part>& part) {
        add(*part);
    }
    // Any other struct member by member, in their declared order.
    template <typename Struct>
    requires std::is_class_v<Struct>
    void add(const Struct& value) {
        fields::for_each(value, [&](const auto& field) { add(field); });
    }
    std::uint64_t value() const { return hash_; }

private:
    bool with_pixels_;
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

}  // namespace

std::uint64_t state_hash(const GameState& state) {
    Fnv1a hash;
    hash.add(state);
    return hash.value();
}

std::uint64_t snapshot_hash(const GameSnapshot& snapshot) {
    Fnv1a hash;
    hash.add(snapshot);
    return hash.value();
}

// The drawn pictures' pixels are left out.
std::uint64_t Game::hash() const {
    Fnv1a hash(false);
    hash.add(snapshot());
    return hash.value();
}

}  // namespace vuro
