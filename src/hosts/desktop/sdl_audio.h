// The game's sound: one device, two voices mixed in its callback.
//
// The WAV voice plays the game's sound effects, each cutting the one before;
// the beep voice plays the alert tone beside it. Without a sound device the
// game runs silent.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <SDL_audio.h>

namespace vuro {

// Mono signed 16-bit samples at the device's rate.
using Samples = std::vector<std::int16_t>;

constexpr int kSampleRate = 44100;

// Reads a WAV file of any format SDL knows and converts it to `rate`,
// mono, 16-bit. On failure says why in `error`.
bool load_wav(const std::string& path, int rate, Samples& samples, std::string& error);

// The generated sounds, at `rate`.
Samples alert_chime(int rate);
Samples beep_tone(int rate);

// Two voices, each playing a sound once from its start.
class VoiceMixer {
public:
    void start_wav(const Samples& sound) { wav_ = Voice{&sound}; }
    void start_beep(const Samples& sound) { beep_ = Voice{&sound}; }
    // The sound the WAV voice was last started on, or none.
    const Samples* wav_sound() const { return wav_.sound; }
    // Fills `out` with the sum of both voices, clipped.
    void mix(std::span<std::int16_t> out);

private:
    struct Voice {
        const Samples* sound = nullptr;
        std::size_t next = 0;
        int take();
    };
    Voice wav_;
    Voice beep_;
};

class SdlAudio {
public:
    // Opens the default sound device; when there is none, says so in one line
    // on standard error and every call is silent.
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play_wav(const std::string& path);
    void beep();
    // The sound the last play_wav started: the alert for a file that cannot
    // be played. None before the first, and none at all without a device.
    // The game's thread alone starts sounds: there it needs no lock.
    const Samples* wav_sound() const { return mixer_.wav_sound(); }

private:
    static void SDLCALL fill_buffer(void* self, Uint8* stream, int length);
    const Samples& sound_of(const std::string& path);

    SDL_AudioDeviceID device_ = 0;
    VoiceMixer mixer_;  // the callback's: change it only with the device locked
    const Samples alert_ = alert_chime(kSampleRate);
    const Samples beep_ = beep_tone(kSampleRate);
    std::map<std::string, Samples> wavs_;  // loaded on first use, kept for good
};

}  // namespace vuro
