// The sound loader on damaged files: it never crashes, never takes long,
// and either hands back the sound or says why it cannot, which is when the
// game plays its alert in the sound's place.
//
// SDL, which reads the file, is not instrumented, so the fuzzer gets no
// guidance inside it. An input starting with 'R' is taken as a whole file
// (mutations of the game's own sounds); any other input is read as the
// fields of a RIFF WAVE file with its format, fact and data chunks, so every
// field SDL checks gets tried with odd values.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "hosts/desktop/sdl_audio.h"
#include "input_file.h"
#include "wild_values.h"

namespace {

using vuro::fuzz::require;
using vuro::fuzz::WildValues;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kExtensible = 0xFFFE;
constexpr std::array<std::uint32_t, 8> kFormats = {1, 2, 3, 6, 7, 0x11, kExtensible, 0x55};
constexpr std::array<std::uint32_t, 5> kChannels = {1, 2, 0, 3, 8};
constexpr std::array<std::uint32_t, 8> kRates = {22050, 11025, 8000, 44100, 48000, 96000, 1, 0};
constexpr std::array<std::uint32_t, 7> kBlockSizes = {2, 1, 4, 256, 512, 1024, 0};
constexpr std::array<std::uint32_t, 6> kSampleBits = {16, 8, 24, 32, 4, 0};
// The tail every format's identifier shares in an extensible format chunk.
constexpr std::string_view kGuidTail{"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14};

void append(Bytes& bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void put_text(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A chunk: its name, its length (right or wild) and its body.
Bytes chunk(WildValues& wild, std::string_view name, const Bytes& body) {
    Bytes bytes;
    put_text(bytes, name);
    WildValues::put(bytes, wild.maybe(static_cast<std::uint32_t>(body.size())), 4);
    append(bytes, body);
    return bytes;
}

// An extensible format's extension: valid bits, speaker mask and the
// identifier of the format it stands for.
Bytes extensible_extension(WildValues& wild) {
    Bytes extension;
    WildValues::put(extension, wild.one_of(kSampleBits), 2);
    WildValues::put(extension, wild.small(), 4);
    WildValues::put(extension, wild.one_of(kFormats), 2);
    put_text(extension, kGuidTail);
    return extension;
}

Bytes format_body(WildValues& wild, FuzzedDataProvider& input) {
    Bytes body;
    const std::uint32_t format = wild.one_of(kFormats);
    WildValues::put(body, format, 2);
    WildValues::put(body, wild.one_of(kChannels), 2);
    WildValues::put(body, wild.one_of(kRates), 4);
    WildValues::put(body, wild.small() * 100, 4);  // bytes per second, which SDL ignores
    WildValues::put(body, wild.one_of(kBlockSizes), 2);
    WildValues::put(body, wild.one_of(kSampleBits), 2);
    if (input.ConsumeBool()) {  // an extension: ADPCM's block layout and coefficients, or any bytes
        const Bytes extension = format == kExtensible && input.ConsumeBool()
                                    ? extensible_extension(wild)
                                    : input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 80));
        WildValues::put(body, wild.maybe(static_cast<std::uint32_t>(extension.size())), 2);
        append(body, extension);
    }
    return body;
}

Bytes built_file(FuzzedDataProvider& input) {
    WildValues wild(input);
    Bytes chunks = chunk(wild, "fmt ", format_body(wild, input));
    if (input.ConsumeBool()) {
        Bytes frames;
        WildValues::put(frames, wild.small() * 100, 4);
        append(chunks, chunk(wild, "fact", frames));
    }
    append(chunks, chunk(wild, "data", input.ConsumeRemainingBytes<std::uint8_t>()));
    Bytes file;
    put_text(file, "RIFF");
    WildValues::put(file, wild.maybe(static_cast<std::uint32_t>(chunks.size() + 4)), 4);
    put_text(file, "WAVE");
    append(file, chunks);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vuro::fuzz::InputFile file(".wav");
    Bytes bytes(data, data + size);
    if (size == 0 || data[0] != 'R') {
        FuzzedDataProvider input(data, size);
        bytes = built_file(input);
    }
    vuro::Samples samples;
    std::string error;
    if (!vuro::load_wav(file.holding(bytes.data(), bytes.size()), vuro::kSampleRate, samples, error))
        require(!error.empty(), "a failure says why");
    return 0;
}
