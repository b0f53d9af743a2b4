#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <SDL.h>

#include "assets/picture_files.h"

namespace vuro {

namespace {

// Far more than any picture of the game (the sprite sheet has 2560 pixels).
constexpr std::int64_t kMostPixels = 1024 * 1024;

struct FileCloser {
    void operator()(SDL_RWops* file) const { SDL_RWclose(file); }
};
using File = std::unique_ptr<SDL_RWops, FileCloser>;

Uint32 little_endian(const Uint8* bytes, int count) {
    Uint32 value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The pixel count the file's header claims, when the file starts like a BMP.
// Older OS/2 headers (12 bytes long) hold the size in unsigned 16 bits, all
// others in signed 32 (a negative height stands for rows top down).
std::optional<std::int64_t> claimed_pixels(SDL_RWops* file) {
    Uint8 header[26];
    if (SDL_RWread(file, header, sizeof header, 1) != 1 || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    const bool os2 = little_endian(header + 14, 4) == 12;
    const auto size_field = [&](int os2_at, int at) -> std::int64_t {
        if (os2) return little_endian(header + os2_at, 2);
        return static_cast<Sint32>(little_endian(header + at, 4));
    };
    return std::abs(size_field(18, 18)) * std::abs(size_field(20, 22));
}

// Opens the file for SDL. When it cannot, SDL's error says why in plain
// words (SDL's own would only say it could not open it).
File open_file(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        SDL_SetError("it is a folder, not a file");
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        SDL_SetError("%s", std::strerror(errno));
        return nullptr;
    }
    return File(SDL_RWFromFP(file, SDL_TRUE));
}

// SDL sizes the picture from the header before it reads a pixel, and its
// arithmetic overflows beyond 2 GB: a damaged header of a few dozen bytes
// could have it allocate gigabytes and spend minutes on them. Such a file is
// refused on its header alone.
SDL_Surface* load_reasonable_bmp(const std::string& path) {
    const File file = open_file(path);
    if (!file) return nullptr;
    const auto pixels = claimed_pixels(file.get());
    if (pixels && *pixels > kMostPixels) {
        SDL_SetError("the picture claims %lld pixels, far more than a picture of the game",
                     static_cast<long long>(*pixels));
        return nullptr;
    }
    if (SDL_RWseek(file.get(), 0, RW_SEEK_SET) != 0) return nullptr;
    return SDL_LoadBMP_RW(file.get(), 0);
}

}  // namespace

bool load_bmp_file(const std::string& path, Image& picture, std::string& error) {
    SDL_Surface* loaded = load_reasonable_bmp(path);
    if (!loaded) {
        error = SDL_GetError();
        return false;
    }
    // SDL's ABGR8888 packs a pixel as 0xAABBGGRR: the game's colour number
    // once the alpha byte is masked off.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) {
        error = SDL_GetError();
        return false;
    }
    Image result(rgb->w, rgb->h);
    SDL_LockSurface(rgb);
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) +
                                                          static_cast<std::size_t>(y) * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) result.at(x, y) = row[x] & 0x00FFFFFFu;
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    picture = std::move(result);
    return true;
}

}  // namespace vuro
