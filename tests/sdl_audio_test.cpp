// The sound: WAVs read and converted, two voices mixed, and what the card
// plays.
#include "hosts/desktop/sdl_audio.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdl_host_fixture.h"
#include "test_support.h"

namespace vuro {
namespace {

using namespace test;

// A mono 8-bit WAV file of `count` samples, all of `value` (128 is silence).
void write_wav(const std::string& path, int rate, int count, std::uint8_t value) {
    std::ofstream file(path, std::ios::binary);
    const auto put = [&](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) file.put(static_cast<char>(number >> (8 * i)));
    };
    file << "RIFF";
    put(36 + count, 4);
    file << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate, 4);  // bytes per second
    put(1, 2);     // block size
    put(8, 2);     // bits per sample
    file << "data";
    put(count, 4);
    file << std::string(count, static_cast<char>(value));
}

// A file that cannot be played, missing or broken, sounds the alert in its
// place, the first time and every time after; a good one its own sound. A
// beep between sounds beside them and leaves the WAV voice alone.
TEST(SoundTest, AFileThatCannotBePlayedSoundsTheAlertInstead) {
    test::TempFolder folder;
    std::ofstream(folder.file("broken.wav")) << "RIFF, but not really";
    write_wav(folder.file("steady.wav"), 11025, 1102, 192);
    Samples steady;
    std::string error;
    ASSERT_TRUE(load_wav(folder.file("steady.wav"), kSampleRate, steady, error)) << error;
    const Samples alert = alert_chime(kSampleRate);
    const struct {
        const char* name;
        const Samples& sound;
    } plays[] = {{"missing.wav", alert},
                 {"broken.wav", alert},
                 {"steady.wav", steady},
                 {"missing.wav", alert},
                 {"broken.wav", alert}};
    set_drivers("dummy", "dummy");
    {
        SdlAudio audio;
        for (const auto& play : plays) {
            audio.play_wav(folder.file(play.name));
            audio.beep();
            ASSERT_NE(audio.wav_sound(), nullptr) << play.name;
            EXPECT_EQ(*audio.wav_sound(), play.sound) << play.name;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(SoundTest, AWavIsConvertedToTheDevicesRateAndFormat) {
    test::TempFolder folder;
    write_wav(folder.file("tone.wav"), 11025, 1102, 192);  // a tenth of a second, half way up
    Samples samples;
    std::string error;
    ASSERT_TRUE(load_wav(folder.file("tone.wav"), 44100, samples, error)) << error;
    EXPECT_NEAR(static_cast<double>(samples.size()), 4408, 20);
    EXPECT_NEAR(samples[samples.size() / 2], 16384, 200);
}

TEST(SoundTest, AFileThatIsNoWavSaysWhy) {
    test::TempFolder folder;
    std::ofstream(folder.file("broken.wav")) << "RIFF, but not really";
    for (const char* name : {"broken.wav", "missing.wav"}) {
        Samples samples;
        std::string error;
        EXPECT_FALSE(load_wav(folder.file(name), 44100, samples, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(SoundTest, TheBeepSoundsBesideTheWavAndANewWavCutsTheOld) {
    const Samples first(4, 1000), second(4, 2000), beep{30000, 30000, -30000, 5, 5, 5};
    VoiceMixer mixer;
    std::vector<std::int16_t> out(3);
    mixer.start_wav(first);
    mixer.start_beep(beep);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{31000, 31000, -29000}));
    mixer.start_wav(second);
    out.resize(6);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{2005, 2005, 2005, 2000, 0, 0}));
}

TEST(SoundTest, LoudVoicesTogetherClipInsteadOfWrapping) {
    const Samples loud{30000, -30000}, beep{30000, -30000};
    VoiceMixer mixer;
    std::vector<std::int16_t> out(2);
    mixer.start_wav(loud);
    mixer.start_beep(beep);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32768}));
}

// What the sound card plays after play_wav(path): SDL's disk driver writes it
// down, in the device's format (mono 16-bit), a buffer every millisecond so
// that a busy machine still gets the whole sound out in time.
std::vector<std::int16_t> played_on_the_card(const test::TempFolder& folder, const std::string& path) {
    const std::string output = folder.file("played.raw");
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    set_drivers("dummy", "disk");
    {
        SdlHost host(folder.path);
        host.play_wav(path);
        SDL_Delay(300);
    }
    std::ifstream file(output, std::ios::binary);
    std::vector<std::int16_t> played;
    for (std::int16_t sample; file.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        played.push_back(sample);
    return played;
}

TEST(SoundTest, TheCardPlaysTheWavOrTheAlertInItsPlace) {
    test::TempFolder folder;
    write_wav(folder.file("steady.wav"), 11025, 2205, 192);  // a fifth of a second, half way up
    const auto steady = played_on_the_card(folder, folder.file("steady.wav"));
    const auto at_half =
        std::ranges::count_if(steady, [](std::int16_t s) { return std::abs(s - 16384) < 200; });
    EXPECT_GT(at_half, 8000) << "of " << steady.size() << " samples played";

    const auto alert = played_on_the_card(folder, folder.file("missing.wav"));
    const auto loud = std::ranges::count_if(alert, [](std::int16_t s) { return std::abs(s) > 1000; });
    EXPECT_GT(loud, 2000) << "of " << alert.size() << " samples played";
}

}  // namespace
}  // namespace vuro
