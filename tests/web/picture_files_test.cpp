// The browser edition's BMP reader, built for the desktop: it reads the
// pictures it knows and refuses a damaged header before reading past the
// file's end.
#include "assets/picture_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace vuro {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kInfoHeaderSizeAt = 14;

// A 2 x 2 picture of 24-bit pixels, rows bottom up, each padded to 8 bytes:
// red and green below, blue and white above.
Bytes small_bmp() {
    Bytes file(54 + 16, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(file, 2, static_cast<std::uint32_t>(file.size()));
    put_u32(file, kPixelOffsetAt, 54);
    put_u32(file, kInfoHeaderSizeAt, 40);
    put_u32(file, 18, 2);  // width
    put_u32(file, 22, 2);  // height
    file[26] = 1;          // planes
    file[28] = 24;         // bits a pixel
    const std::uint8_t bgr_rows[2][6] = {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}};
    for (std::size_t row = 0; row < 2; ++row)
        std::copy(std::begin(bgr_rows[row]), std::end(bgr_rows[row]), file.begin() + 54 + 8 * row);
    return file;
}

struct WebPictureFilesTest : ::testing::Test {
    ~WebPictureFilesTest() override { std::filesystem::remove(path); }

    // Reads `bytes` as a BMP file into a picture already there.
    bool load(const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        error.clear();
        return load_bmp_file(path, picture, error);
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vurorudeva-web-picture-" + std::to_string(getpid()) + ".bmp"))
                                 .string();
    Image picture{3, 1};
    std::string error;
};

TEST_F(WebPictureFilesTest, ASmallPictureReadsTopRowFirst) {
    ASSERT_TRUE(load(small_bmp())) << error;
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(picture.pixels,
              (std::vector<Colour>{rgb(0, 0, 255), rgb(255, 255, 255), rgb(255, 0, 0), rgb(0, 255, 0)}));
}

// Offsets and sizes near 2^32: added to the header's own size or the
// pixels' they pass 2^32, where a 32-bit sum (the browser's size_t) would
// wrap round to a place within the file.
TEST_F(WebPictureFilesTest, AnOffsetOrHeaderSizeNearFourGigabytesIsRefusedUnread) {
    struct Case {
        const char* field;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"pixel offset", kPixelOffsetAt, 0xFFFFFFF0u},  // + the 16 bytes of pixels: 2^32 exactly
        {"pixel offset", kPixelOffsetAt, 0xFFFFFFFFu},
        {"info header size", kInfoHeaderSizeAt, 0xFFFFFFF2u},  // + the 14-byte file header: 2^32
        {"info header size", kInfoHeaderSizeAt, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        Bytes file = small_bmp();
        put_u32(file, c.at, c.value);
        EXPECT_FALSE(load(file));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(picture.width, 3) << "a refused file leaves the picture alone";
    }
}

}  // namespace
}  // namespace vuro
