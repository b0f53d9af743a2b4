// What a BMP reader promises of the picture it hands back or leaves alone,
// for the fuzzers of the desktop's reader and the browser edition's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input_file.h"
#include "screen/image.h"

namespace vuro::fuzz {

// A loaded picture is whole, of 24-bit colours and of a reasonable size.
inline void check_loaded(const Image& picture) {
    require(picture.width > 0 && picture.height > 0, "a loaded picture has pixels");
    require(static_cast<std::int64_t>(picture.width) * picture.height <= 1024 * 1024,
            "a loaded picture is of a reasonable size");
    require(picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height,
            "every pixel is there");
    for (Colour pixel : picture.pixels) require(pixel <= 0xFFFFFFu, "pixels are 24-bit colours");
}

// A refusal says why and leaves the 3 x 2 picture that was there before.
inline void check_refused(const Image& picture, const std::string& error) {
    require(!error.empty(), "a failure says why");
    require(picture.width == 3 && picture.height == 2 && picture.pixels.size() == 6,
            "a failure leaves the picture alone");
}

}  // namespace vuro::fuzz
