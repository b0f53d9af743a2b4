// The game's sound effects as the player hears them. Each is short enough to
// keep in step with the action, leaves headroom so it never clips, and puts
// most of its energy between 250 Hz and 5 kHz: laptop and phone speakers
// play next to nothing below that, and a sound that lives down there is
// silence on them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/desktop/sdl_audio.h"

namespace vuro {
namespace {

using Spectrum = std::vector<std::complex<double>>;

// Radix-2 transform in place; the size is a power of two.
void transform(Spectrum& values) {
    const std::size_t n = values.size();
    if (n == 1) return;
    Spectrum even(n / 2), odd(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i) {
        even[i] = values[2 * i];
        odd[i] = values[2 * i + 1];
    }
    transform(even);
    transform(odd);
    for (std::size_t k = 0; k < n / 2; ++k) {
        const auto turned = std::polar(1.0, -2 * std::numbers::pi * k / n) * odd[k];
        values[k] = even[k] + turned;
        values[k + n / 2] = even[k] - turned;
    }
}

constexpr double kBandLow = 250, kBandHigh = 5000;  // Hz

// The energy of a sound below, inside and above the band small speakers play.
struct BandEnergy {
    double below = 0, inside = 0, above = 0;
    double total() const { return below + inside + above; }
};

BandEnergy band_energy(const Samples& samples, int rate) {
    Spectrum values(samples.begin(), samples.end());
    values.resize(std::bit_ceil(values.size()));
    transform(values);
    const std::size_t size = values.size();
    BandEnergy energy;
    for (std::size_t k = 0; k < size; ++k) {
        const double hz = static_cast<double>(std::min(k, size - k)) * rate / size;
        const double power = std::norm(values[k]) / size;  // per sample, as in the time domain
        (hz < kBandLow ? energy.below : hz <= kBandHigh ? energy.inside : energy.above) += power;
    }
    return energy;
}

double decibels(double amplitude) {
    return 20 * std::log10(amplitude / 32768);
}

TEST(SoundFilesTest, EachSoundIsShortUnclippedAndCarriesOnSmallSpeakers) {
    for (const char* name : {"tundra_hit.wav", "tundra_fall.wav"}) {
        SCOPED_TRACE(name);
        // Read as the game plays it: through its own loader, at the device's rate.
        Samples samples;
        std::string error;
        ASSERT_TRUE(load_wav(std::string(VURO_DATA_DIR) + "/" + name, kSampleRate, samples, error)) << error;
        ASSERT_FALSE(samples.empty());

        EXPECT_LT(static_cast<double>(samples.size()) / kSampleRate, 0.4) << "seconds";

        const int peak = std::ranges::max(samples, {}, [](int s) { return std::abs(s); });
        EXPECT_LE(decibels(std::abs(peak)), -1.0) << "peak, dBFS";

        const BandEnergy energy = band_energy(samples, kSampleRate);
        EXPECT_GE(energy.inside / energy.total(), 0.65)
            << "share of the energy in 250 Hz-5 kHz; below: " << energy.below / energy.total()
            << ", above: " << energy.above / energy.total();
        // Loud enough in that band to be heard over the game, not merely shaped right.
        EXPECT_GE(decibels(std::sqrt(energy.inside / samples.size())), -24.0)
            << "level in 250 Hz-5 kHz, dBFS";
    }
}

}  // namespace
}  // namespace vuro
