#include "platform/sdl_paint.h"

#include <algorithm>
#include <cstring>

#include <SDL_pixels.h>

namespace vuro {

namespace {

// Image pixels are the packed value 0x00BBGGRR, whatever the byte order.
constexpr Uint32 kImageFormat = SDL_PIXELFORMAT_XBGR8888;

// The game pixels [first, end) of a row or column of `count` that land whole
// in [0, limit) when the first starts at `start` and each is `scale` wide.
struct Span {
    int first;
    int end;
    int count() const { return end - first; }
};

Span inside(int start, int count, int scale, int limit) {
    const int first = start >= 0 ? 0 : (scale - 1 - start) / scale;
    const int end = limit > start ? std::min(count, (limit - start) / scale) : 0;
    return {first, std::max(first, end)};
}

// Those of `span` within [first, first + count).
Span within(Span span, int first, int count) {
    const int from = std::max(span.first, first);
    return {from, std::max(from, std::min(span.end, first + count))};
}

// Writes `count` pixels of N bytes each `scale` times over, side by side.
template <int N>
void widen_row(const std::uint8_t* from, int count, int scale, std::uint8_t* to) {
    for (int i = 0; i < count; ++i, from += N)
        for (int k = 0; k < scale; ++k, to += N) std::memcpy(to, from, N);
}

using RowWidener = void (*)(const std::uint8_t*, int, int, std::uint8_t*);

// A widener with the pixel size fixed, so each pixel's copy is a single move.
RowWidener widener_for(int bytes_per_pixel) {
    switch (bytes_per_pixel) {
        case 1:
            return widen_row<1>;
        case 2:
            return widen_row<2>;
        case 3:
            return widen_row<3>;
        default:
            return widen_row<4>;
    }
}

}  // namespace

SDL_Rect ScaledPainter::paint(const Image& content, Placement at, SDL_Surface& surface) {
    return paint(content, at, surface, {0, 0, content.width, content.height});
}

SDL_Rect ScaledPainter::paint(const Image& content, Placement at, SDL_Surface& surface, SDL_Rect part) {
    const Span columns = within(inside(at.left, content.width, at.scale, surface.w), part.x, part.w);
    const Span rows = within(inside(at.top, content.height, at.scale, surface.h), part.y, part.h);
    if (rows.count() == 0 || columns.count() == 0) return {};
    // Only the part painted changes format: a refresh of one dot of text
    // costs one dot's work.
    const int bytes = surface.format->BytesPerPixel;
    const int converted_pitch = columns.count() * bytes;
    converted_.resize(static_cast<std::size_t>(converted_pitch) * rows.count());
    if (SDL_ConvertPixels(columns.count(), rows.count(), kImageFormat,
                          content.from(columns.first, rows.first),
                          content.width * static_cast<int>(sizeof(Colour)), surface.format->format,
                          converted_.data(), converted_pitch) != 0)
        return {};
    const RowWidener widen = widener_for(bytes);
    const int left = at.left + columns.first * at.scale;
    const int line_bytes = columns.count() * at.scale * bytes;
    auto* window_pixels = static_cast<std::uint8_t*>(surface.pixels);
    for (int row = rows.first; row < rows.end; ++row) {
        std::uint8_t* line = window_pixels +
                             static_cast<std::ptrdiff_t>(at.top + row * at.scale) * surface.pitch +
                             left * bytes;
        widen(&converted_[static_cast<std::size_t>(row - rows.first) * converted_pitch], columns.count(),
              at.scale, line);
        // The block's other lines repeat its first.
        for (int k = 1; k < at.scale; ++k) std::memcpy(line + k * surface.pitch, line, line_bytes);
    }
    return {left, at.top + rows.first * at.scale, columns.count() * at.scale, rows.count() * at.scale};
}

}  // namespace vuro
