// The sprite sheet's loader on damaged files: it never crashes, never takes
// long, and either hands back a whole picture or says why it cannot.
//
// SDL, which reads the file, is not instrumented, so the fuzzer gets no
// guidance inside it. An input starting with 'B' is taken as a whole file
// (mutations of the game's own pictures); any other input is read as the
// fields of a BMP header followed by the rest of the file, so every field
// SDL checks gets tried with odd values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "assets/picture_files.h"
#include "input_file.h"
#include "loaded_picture.h"
#include "wild_values.h"

namespace {

using vuro::fuzz::WildValues;

constexpr std::array<std::uint32_t, 7> kHeaderSizes = {12, 16, 40, 52, 56, 108, 124};
constexpr std::array<std::uint32_t, 8> kBitDepths = {1, 2, 4, 8, 16, 24, 32, 0};
constexpr std::array<std::uint32_t, 7> kCompressions = {0, 1, 2, 3, 4, 5, 6};

// The info header: the fields SDL reads, then whatever the fuzzer adds.
std::vector<std::uint8_t> info_header(WildValues& wild) {
    const std::uint32_t header_size = wild.one_of(kHeaderSizes);
    std::vector<std::uint8_t> header;
    wild.put(header, header_size, 4);
    const bool os2 = header_size == 12;
    wild.put(header, wild.dimension(), os2 ? 2 : 4);  // width
    wild.put(header, wild.dimension(), os2 ? 2 : 4);  // height
    wild.put(header, wild.small(), 2);                // planes
    wild.put(header, wild.one_of(kBitDepths), 2);
    if (!os2) {
        wild.put(header, wild.one_of(kCompressions), 4);
        for (int field = 0; field < 5; ++field)  // image size, resolution, colours used and important
            wild.put(header, wild.small(), 4);
        for (int mask = 0; mask < 4; ++mask) wild.put(header, wild.mask(), 4);
    }
    header.resize(std::min<std::uint32_t>(header_size, 124), 0);  // SDL reads up to 124 bytes
    return header;
}

// A BMP file from the fuzzer's fields: the file header, whose pixel offset
// is right or wild, the info header, then the palette and pixels.
std::vector<std::uint8_t> built_file(FuzzedDataProvider& input) {
    WildValues wild(input);
    const std::vector<std::uint8_t> info = info_header(wild);
    std::vector<std::uint8_t> file = {'B', 'M'};
    const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
    wild.put(file, wild.maybe(static_cast<std::uint32_t>(offset + rest.size())), 4);  // file size
    wild.put(file, 0, 4);                                                             // reserved
    wild.put(file, wild.maybe(offset), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vuro::fuzz::InputFile file(".bmp");
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size == 0 || data[0] != 'B') {
        FuzzedDataProvider input(data, size);
        bytes = built_file(input);
    }
    vuro::Image picture(3, 2);  // a picture already there, to be left alone on failure
    std::string error;
    if (vuro::load_bmp_file(file.holding(bytes.data(), bytes.size()), picture, error))
        vuro::fuzz::check_loaded(picture);
    else
        vuro::fuzz::check_refused(picture, error);
    return 0;
}
