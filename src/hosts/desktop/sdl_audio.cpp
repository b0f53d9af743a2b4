#include "hosts/desktop/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

#include <SDL.h>

#include "hosts/desktop/sound_system.h"

namespace vuro {

namespace {

// Short enough to keep sounds in step with the action, long enough not to starve.
constexpr Uint16 kBufferFrames = 512;

struct WavDeleter {
    void operator()(Uint8* data) const { SDL_FreeWAV(data); }
};

// A sine of `hz` whose loudness follows `envelope(t)` (0 to 1) over `seconds`.
template <typename Envelope>
Samples tone(int rate, double hz, double seconds, Envelope envelope) {
    Samples samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double wave = std::sin(2 * std::numbers::pi * hz * t);
        samples[i] = static_cast<std::int16_t>(8000 * envelope(t) * wave);
    }
    return samples;
}

// Far longer than any sound of the game: a longer one comes from a damaged
// header (a rate of a few hertz, say), and converting it would hold the game
// up for seconds and take gigabytes.
constexpr Uint64 kLongestSeconds = 60;

// Says why the sound SDL read cannot be one of the game's, or nothing.
std::string implausible(const SDL_AudioSpec& source, Uint32 length) {
    if (length == 0) return "the file holds no sound";  // and SDL hands back no buffer
    const Uint64 frame_bytes = SDL_AUDIO_BITSIZE(source.format) / 8 * source.channels;
    const Uint64 bytes_per_second = frame_bytes * static_cast<Uint32>(source.freq);
    if (bytes_per_second == 0 || length / bytes_per_second > kLongestSeconds)
        return "the file claims a sound of over a minute";
    return {};
}

void report_no_sound() {
    std::fprintf(stderr, "vurorudeva: playing without sound (%s)\n", SDL_GetError());
}

}  // namespace

// SDL_AudioCVT rather than SDL_AudioStream: SDL 2.26's stream keeps back the
// last few hundredths of a second even when flushed.
bool load_wav(const std::string& path, int rate, Samples& samples, std::string& error) {
    SDL_AudioSpec source;
    Uint8* raw = nullptr;
    Uint32 length = 0;
    // A cut-off sound is a damaged file too: the alert plays in its place
    // rather than the part that is left (SDL's own default).
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    if (!SDL_LoadWAV(path.c_str(), &source, &raw, &length)) {
        error = SDL_GetError();
        return false;
    }
    const std::unique_ptr<Uint8, WavDeleter> data(raw);
    if (const std::string why = implausible(source, length); !why.empty()) {
        error = why;
        return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_S16SYS, 1, rate) < 0) {
        error = SDL_GetError();
        return false;
    }
    // Converted in place, in a buffer big enough for every step on the way.
    samples.resize((static_cast<std::size_t>(length) * cvt.len_mult + 1) / sizeof(std::int16_t));
    cvt.buf = reinterpret_cast<Uint8*>(samples.data());
    cvt.len = static_cast<int>(length);
    std::memcpy(cvt.buf, data.get(), length);
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    samples.resize(cvt.len_cvt / sizeof(std::int16_t));
    return true;
}

// A bell-like ding: a quick strike dying away, with its octave for brightness.
Samples alert_chime(int rate) {
    Samples ding = tone(rate, 880, 0.2, [](double t) { return std::exp(-t / 0.05); });
    const Samples octave = tone(rate, 1760, 0.2, [](double t) { return 0.5 * std::exp(-t / 0.03); });
    std::ranges::transform(ding, octave, ding.begin(), [](int a, int b) { return a + b; });
    return ding;
}

// A steady 1 kHz tone, faded in and out so it starts and stops without a click.
Samples beep_tone(int rate) {
    constexpr double kLength = 0.1;
    constexpr double kFade = 0.005;
    return tone(rate, 1000, kLength, [](double t) {
        return std::min({1.0, t / kFade, (kLength - t) / kFade});
    });
}

int VoiceMixer::Voice::take() {
    if (!sound || next >= sound->size()) return 0;
    return (*sound)[next++];
}

void VoiceMixer::mix(std::span<std::int16_t> out) {
    constexpr int kLowest = std::numeric_limits<std::int16_t>::min();
    constexpr int kHighest = std::numeric_limits<std::int16_t>::max();
    for (std::int16_t& sample : out)
        sample = static_cast<std::int16_t>(std::clamp(wav_.take() + beep_.take(), kLowest, kHighest));
}

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_no_sound();
        return;
    }
    quiet_sound_system_reports();
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = fill_buffer;
    wanted.userdata = this;
    // No changes allowed: SDL converts to whatever the card wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        report_no_sound();
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback: the sounds outlive it
}

void SDLCALL SdlAudio::fill_buffer(void* self, Uint8* stream, int length) {
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    static_cast<SdlAudio*>(self)->mixer_.mix({samples, length / sizeof(std::int16_t)});
}

void SdlAudio::play_wav(const std::string& path) {
    if (device_ == 0) return;
    const Samples& sound = sound_of(path);
    SDL_LockAudioDevice(device_);
    mixer_.start_wav(sound);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::beep() {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.start_beep(beep_);
    SDL_UnlockAudioDevice(device_);
}

// An empty entry stands for a file that cannot be played: the alert sounds instead.
const Samples& SdlAudio::sound_of(const std::string& path) {
    auto [entry, is_new] = wavs_.try_emplace(path);
    std::string error;
    if (is_new && !load_wav(path, kSampleRate, entry->second, error)) {
        std::fprintf(stderr, "vurorudeva: cannot play %s: %s\n", path.c_str(), error.c_str());
        entry->second.clear();
    }
    return entry->second.empty() ? alert_ : entry->second;
}

}  // namespace vuro
