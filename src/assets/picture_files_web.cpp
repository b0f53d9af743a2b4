// The picture files of the browser edition, which has neither SDL nor
// libpng: the sprite sheet read from an uncompressed BMP, and screen shots
// written as PNG files whose image data is stored uncompressed (no zlib
// either). The pixels are the desktop's; only the PNG's bytes differ.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/picture_files.h"

namespace vuro {

namespace {

// Far more than any picture of the game (the sprite sheet has 2560 pixels).
constexpr std::int64_t kMostPixels = 1024 * 1024;
// The info header's size field starts right after the 14-byte file header.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2's: 16-bit sizes, 3-byte palette entries
constexpr std::uint32_t kUncompressed = 0;

using Bytes = std::vector<std::uint8_t>;

// Reads `count` bytes from `at` as an unsigned number, the byte at `at` lowest: 0x34 then 0x12
// give 0x1234. The caller must make sure all `count` bytes lie inside `bytes`.
std::uint32_t little_endian(const Bytes& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// The error_code form keeps is_directory from throwing, so a path it cannot inspect goes on to the
// open below.
bool read_whole_file(const std::string& path, Bytes& bytes, std::string& error) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = "it is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    // Reaching the end of the file is expected here, so only a bad stream counts as a failed read.
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) error = "cannot read it";
    return !in.bad();
}

// Whether the file's bytes reach `end`. A header's sizes and offsets go up
// to 2^32 - 1, so the places they add up to are counted in 64 bits: in the
// browser's 32-bit size_t a damaged one would wrap round to a small place
// within the file and let the reader past its end.
bool holds(const Bytes& file, std::uint64_t end) {
    return end <= file.size();
}

// The header's facts about the pixels.
struct BmpLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for rows top down
    int bits = 0;
    std::uint32_t compression = kUncompressed;
    std::uint64_t palette_at = 0;
    // A palette entry takes 4 bytes after the longer headers and 3 after the 12-byte core header.
    std::uint64_t palette_entry = 4;
    std::uint64_t palette_count = 0;
    std::uint64_t pixels_at = 0;
};

// Checks the headers and fills `bmp`; it returns false with `error` set for any picture
// load_bmp_file cannot draw. Only the header fields are checked against the file's length here;
// the palette and the pixel data are checked by their readers.
bool read_layout(const Bytes& file, BmpLayout& bmp, std::string& error) {
    // These 18 bytes cover the file header and the info header's size field, which is the last
    // field read before header_end is known.
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const std::uint32_t header_size = little_endian(file, kFileHeaderSize, 4);
    const bool core = header_size == kCoreHeaderSize;
    const std::uint64_t header_end = kFileHeaderSize + std::uint64_t{header_size};
    // A header other than the core one must be at least 40 bytes, so every field read below, up to
    // offset 49, lies within header_end.
    if ((!core && header_size < 40) || !holds(file, header_end)) {
        error = "the BMP header is cut short or damaged";
        return false;
    }
    if (core) {
        // The core header's sizes are unsigned 16-bit numbers, so its height is never negative and
        // its rows are always stored bottom up.
        bmp.width = little_endian(file, 18, 2);
        bmp.height = little_endian(file, 20, 2);
        bmp.bits = static_cast<int>(little_endian(file, 24, 2));
        bmp.palette_entry = 3;
    } else {
        bmp.width = static_cast<std::int32_t>(little_endian(file, 18, 4));
        bmp.height = static_cast<std::int32_t>(little_endian(file, 22, 4));
        bmp.bits = static_cast<int>(little_endian(file, 28, 2));
        bmp.compression = little_endian(file, 30, 4);
        bmp.palette_count = little_endian(file, 46, 4);
    }
    bmp.palette_at = header_end;
    // A 4-bit picture with no count given gets 16 entries. Above 8 bits the count stays as read,
    // which is zero for the core header.
    if (bmp.bits <= 8 && bmp.palette_count == 0) bmp.palette_count = std::uint64_t{1} << bmp.bits;
    bmp.pixels_at = little_endian(file, 10, 4);
    // Width and height are 64-bit, so their product cannot overflow before it is compared with
    // kMostPixels.
    if (bmp.width <= 0 || bmp.height == 0 || std::abs(bmp.width * bmp.height) > kMostPixels) {
        error = "the picture's size is damaged";
        return false;
    }
    if (bmp.compression != kUncompressed ||
        (bmp.bits != 1 && bmp.bits != 4 && bmp.bits != 8 && bmp.bits != 24 && bmp.bits != 32)) {
        error = "a BMP of a kind the game does not read";
        return false;
    }
    return true;
}

// An index past the palette, or an entry past the end of the file, gives colour 0.
Colour palette_colour(const Bytes& file, const BmpLayout& bmp, std::uint32_t index) {
    const std::uint64_t at = bmp.palette_at + index * bmp.palette_entry;
    if (index >= bmp.palette_count || !holds(file, at + 3)) return 0;
    const auto entry = static_cast<std::size_t>(at);
    return rgb(file[entry + 2], file[entry + 1], file[entry]);
}

// load_bmp_file has already checked that every row lies within the file. Pixels of 24 and 32 bits
// are stored blue, green, red.
Colour pixel_of(const Bytes& file, const BmpLayout& bmp, std::size_t row_at, std::int64_t x) {
    const auto bits = static_cast<std::size_t>(x) * static_cast<std::size_t>(bmp.bits);
    const std::uint8_t* at = &file[row_at + bits / 8];
    if (bmp.bits >= 24) return rgb(at[2], at[1], at[0]);
    // Pixels narrower than a byte are packed from the top bit down. For 4 bits, x = 3 is at bit
    // 12, which is byte 1 with shift 8 - 4 - 4 = 0, the low nibble.
    const int shift = 8 - bmp.bits - static_cast<int>(bits % 8);
    return palette_colour(file, bmp, (at[0] >> shift) & ((1u << bmp.bits) - 1));
}

}  // namespace

// The whole pixel area is checked to fit before any pixel is read. `picture` is replaced only at
// the end, so every failure leaves it as it was.
bool load_bmp_file(const std::string& path, Image& picture, std::string& error) {
    Bytes file;
    BmpLayout bmp;
    if (!read_whole_file(path, file, error) || !read_layout(file, bmp, error)) return false;
    const std::int64_t rows = std::abs(bmp.height);
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits take (240 + 31) / 32 * 4 = 32
    // bytes.
    const auto stride = static_cast<std::uint64_t>((bmp.width * bmp.bits + 31) / 32 * 4);
    if (!holds(file, bmp.pixels_at + stride * static_cast<std::uint64_t>(rows))) {
        error = "the file is cut short";
        return false;
    }
    Image result(static_cast<int>(bmp.width), static_cast<int>(rows));
    for (std::int64_t y = 0; y < rows; ++y) {
        // A positive height means the bottom row is stored first, so row y is read from the other
        // end.
        const std::int64_t stored_row = bmp.height < 0 ? y : rows - 1 - y;
        const auto row_at =
            static_cast<std::size_t>(bmp.pixels_at + stride * static_cast<std::uint64_t>(stored_row));
        for (std::int64_t x = 0; x < bmp.width; ++x)
            result.at(static_cast<int>(x), static_cast<int>(y)) = pixel_of(file, bmp, row_at, x);
    }
    picture = std::move(result);
    return true;
}

namespace {

// This is the largest length a stored block's 16-bit length field can hold.
constexpr std::size_t kMostStoredBlock = 65535;

// The byte table for the CRC-32 that ends each PNG chunk; each entry is its byte run through eight
// shift-and-xor steps.
std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void put_big_endian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC covers the type and the data but not the length, which is why it starts at type_at. The
// table is built once, on first use.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    static const std::array<std::uint32_t, 256> kCrc = crc_table();
    put_big_endian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = type_at; i < out.size(); ++i) crc = kCrc[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    put_big_endian(out, crc ^ 0xFFFFFFFFu);
}

// The rows, each after its filter byte (none), in a zlib stream of stored blocks.
Bytes stored_zlib(const Image& image) {
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + 3 * static_cast<std::size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        // Each pixel adds the colour's three low bytes, lowest byte first.
        for (int x = 0; x < image.width; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                raw.push_back(static_cast<std::uint8_t>(image.at(x, y) >> shift));
    }
    Bytes out{0x78, 0x01};
    // The `at == 0` test gives an empty image one empty final block. For example, 70000 bytes of
    // rows become blocks of 65535 and 4465, and only the last is flagged final.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += kMostStoredBlock) {
        const std::size_t size = std::min(kMostStoredBlock, raw.size() - at);
        out.push_back(at + size == raw.size() ? 1 : 0);
        // Each block's length, then its ones' complement, both as 16-bit little-endian numbers.
        for (const std::uint32_t half :
             {static_cast<std::uint32_t>(size), ~static_cast<std::uint32_t>(size)}) {
            out.push_back(static_cast<std::uint8_t>(half));
            out.push_back(static_cast<std::uint8_t>(half >> 8));
        }
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    // zlib's Adler-32 checksum of the uncompressed rows, written big-endian after the last block.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_big_endian(out, b << 16 | a);
    return out;
}

}  // namespace

// The whole PNG is built in memory and then written at once.
bool write_png_file(const std::string& path, const Image& image, std::string& error) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_big_endian(header, static_cast<std::uint32_t>(image.width));
    put_big_endian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", stored_zlib(image));
    put_chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the stream, so a failed write shows in the state checked below.
    out.close();
    if (!out) error = "cannot write the PNG data";
    return static_cast<bool>(out);
}

}  // namespace vuro
