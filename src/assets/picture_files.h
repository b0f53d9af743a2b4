// Reading the sprite sheet and writing screen shots: the picture files the
// hosts exchange with the disk.
#pragma once

#include <string>

#include "screen/image.h"

namespace vuro {

// Reads a BMP file; on failure leaves `picture` alone and says why in `error`.
bool load_bmp_file(const std::string& path, Image& picture, std::string& error);

// Writes `image` as a 24-bit PNG; on failure says why in `error`.
bool write_png_file(const std::string& path, const Image& image, std::string& error);

}  // namespace vuro
