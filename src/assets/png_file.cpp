/*
 * Writes an Image to a PNG file as 8-bit RGB rows through libpng, giving a short message on
 * failure. The PngWriter guard frees libpng's structures when its block ends, including after an
 * error, when libpng jumps back to the setjmp point. The file is closed only after that.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "assets/picture_files.h"

namespace vuro {

namespace {

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Frees both structures when the block that holds the writer ends, whether writing finished or
    // not.
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

bool write_png_file(const std::string& path, const Image& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    // One row of three bytes per pixel, reused for every row; the width is widened before the
    // multiplication.
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    bool written = false;
    {
        PngWriter writer;
        writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (writer.png) writer.info = png_create_info_struct(writer.png);
        // setjmp gives 0 now; on a libpng error it returns here again, nonzero, and the branch is
        // left with written still false.
        if (writer.info && setjmp(png_jmpbuf(writer.png)) == 0) {
            png_init_io(writer.png, file);
            png_set_IHDR(writer.png, writer.info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(writer.png, writer.info);
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const Colour c = image.at(x, y);
                    // The Colour keeps red in its lowest byte, green next and blue above, so
                    // 0x00336699 puts 0x99, 0x66, 0x33 in the row.
                    row[3 * x] = c & 0xFF;
                    row[3 * x + 1] = (c >> 8) & 0xFF;
                    row[3 * x + 2] = (c >> 16) & 0xFF;
                }
                png_write_row(writer.png, row.data());
            }
            png_write_end(writer.png, nullptr);
            written = true;
        }
    }
    // A failing close can lose buffered data, so it fails the write as well.
    if (std::fclose(file) != 0) written = false;
    // Every libpng failure gives this one message, since errno says nothing about it.
    if (!written) error = "cannot write the PNG data";
    return written;
}

}  // namespace vuro
