#include "platform/bitmap_file.h"

#include <SDL.h>

namespace vuro {

bool load_bmp_file(const std::string& path, Image& picture, std::string& error) {
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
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
