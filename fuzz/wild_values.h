// Header fields for the file fuzzers: mostly values a real file could hold,
// now and then any value at all, all drawn from the fuzzer's input.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace vuro::fuzz {

class WildValues {
public:
    explicit WildValues(FuzzedDataProvider& input) : input_(input) {}

    // One of the usual values, or any value one time in eight.
    template <std::size_t N>
    std::uint32_t one_of(const std::array<std::uint32_t, N>& usual) {
        return wild() ? any() : input_.PickValueInArray(usual);
    }
    // `right`, or any value one time in eight.
    std::uint32_t maybe(std::uint32_t right) { return wild() ? any() : right; }
    // A count or size as small files have them.
    std::uint32_t small() { return wild() ? any() : input_.ConsumeIntegralInRange<std::uint32_t>(0, 300); }
    // A picture's width or height: small, zero, negative (top-down) or wild.
    std::uint32_t dimension() {
        return wild() ? any() : static_cast<std::uint32_t>(input_.ConsumeIntegralInRange<int>(-300, 300));
    }
    // A colour channel's bit mask.
    std::uint32_t mask() {
        constexpr std::array<std::uint32_t, 8> kMasks = {0,          0xFF, 0xFF00, 0xFF0000,
                                                         0xFF000000, 0x1F, 0x7E0,  0xF800};
        return one_of(kMasks);
    }

    // Appends the low `count` bytes of `value`, little-endian.
    static void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

private:
    bool wild() { return input_.ConsumeIntegralInRange<int>(0, 7) == 7; }
    std::uint32_t any() { return input_.ConsumeIntegral<std::uint32_t>(); }

    FuzzedDataProvider& input_;
};

}  // namespace vuro::fuzz
