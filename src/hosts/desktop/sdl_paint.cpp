#include "hosts/desktop/sdl_paint.h"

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

// Shares are counted out of this many.
constexpr std::uint32_t kWhole = 256;

// Two pixels of four one-byte channels mixed, `share` of `a` out of kWhole
// and the rest of `b`: the even and the odd bytes each in 16-bit lanes,
// which the largest sum, 255 x 256, does not overflow. Equal pixels stay exact.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t share) {
    const std::uint32_t rest = kWhole - share;
    const std::uint32_t even = ((a & 0x00FF00FFu) * share + (b & 0x00FF00FFu) * rest) >> 8 & 0x00FF00FFu;
    const std::uint32_t odd = ((a >> 8 & 0x00FF00FFu) * share + (b >> 8 & 0x00FF00FFu) * rest) & 0xFF00FF00u;
    return even | odd;
}

// Two lines of one-byte channels mixed byte by byte, as blend() mixes two
// pixels, in a loop the compiler does many bytes at a time.
void blend_bytes(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, std::uint32_t share,
                 std::size_t count, std::uint8_t* __restrict to) {
    const auto share_of_a = static_cast<std::uint16_t>(share);
    const auto share_of_b = static_cast<std::uint16_t>(kWhole - share);
    for (std::size_t i = 0; i < count; ++i)
        to[i] =
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * share_of_a + b[i] * share_of_b) >> 8);
}

// Surfaces of four bytes a pixel with one byte for each channel are blended
// in their own format; any other in the game's, converted line by line.
bool blends_in_own_format(const SDL_PixelFormat& format) {
    return format.BytesPerPixel == 4 && SDL_PIXELTYPE(format.format) == SDL_PIXELTYPE_PACKED32 &&
           SDL_PIXELLAYOUT(format.format) == SDL_PACKEDLAYOUT_8888;
}

std::uint8_t* surface_pixel(SDL_Surface& surface, int x, int y) {
    return static_cast<std::uint8_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch +
           x * surface.format->BytesPerPixel;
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

// Window pixel x covers [x, x + 1) of the drawn length, which is [x * content
// / size, (x + 1) * content / size) in game pixels: never more than two of
// them, as the drawn length is at least the content's. The first game pixel's
// share is how much of the window pixel lies before its end.
void FitPainter::Axis::fit(int content_length, int drawn_length) {
    if (content == content_length && size == drawn_length) return;
    content = content_length;
    size = drawn_length;
    taps.resize(static_cast<std::size_t>(size));
    for (int x = 0; x < size; ++x) {
        const long long first = static_cast<long long>(x) * content / size;
        const long long first_end = (first + 1) * size;  // in window pixels times the content's length
        Tap& tap = taps[static_cast<std::size_t>(x)];
        tap.first = static_cast<int>(first);
        if (static_cast<long long>(x + 1) * content <= first_end || first + 1 >= content) {
            tap.second = tap.first;
            tap.share = kWhole;
        } else {
            tap.second = tap.first + 1;
            const long long before_end = first_end - static_cast<long long>(x) * content;
            tap.share = static_cast<std::uint32_t>((before_end * kWhole + content / 2) / content);
        }
    }
}

FitPainter::Span FitPainter::Axis::showing(int first, int count, int from, int to) const {
    const int begin = std::max(first, 0);
    const int end = std::min(first + count, content);
    if (end <= begin) return {0, 0};
    const auto window_first = static_cast<int>(static_cast<long long>(begin) * size / content);
    const auto window_end = static_cast<int>((static_cast<long long>(end) * size + content - 1) / content);
    const int clipped_first = std::max(window_first, from);
    return {clipped_first, std::max(clipped_first, std::min(window_end, to))};
}

SDL_Rect FitPainter::paint(const Image& content, FitPlacement at, SDL_Surface& surface) {
    return paint(content, at, surface, {0, 0, content.width, content.height});
}

SDL_Rect FitPainter::paint(const Image& content, FitPlacement at, SDL_Surface& surface, SDL_Rect part) {
    columns_.fit(content.width, at.size.width);
    rows_.fit(content.height, at.size.height);
    const Span columns = columns_.showing(part.x, part.w, -at.left, surface.w - at.left);
    const Span rows = rows_.showing(part.y, part.h, -at.top, surface.h - at.top);
    if (columns.count() <= 0 || rows.count() <= 0) return {};
    const bool own_format = blends_in_own_format(*surface.format);
    const Uint32 blend_format = own_format ? surface.format->format : kImageFormat;
    convert_source(content, columns, rows, blend_format);
    line_.resize(static_cast<std::size_t>(columns.count()));
    for (int y = rows.first; y < rows.end; ++y) {
        std::uint8_t* to = surface_pixel(surface, at.left + columns.first, at.top + y);
        const Tap tap = rows_.taps[static_cast<std::size_t>(y)];
        if (own_format) {
            paint_line(tap, columns, reinterpret_cast<std::uint32_t*>(to));
            continue;
        }
        paint_line(tap, columns, line_.data());
        SDL_ConvertPixels(columns.count(), 1, blend_format, line_.data(), columns.count() * 4,
                          surface.format->format, to, surface.pitch);
    }
    return {at.left + columns.first, at.top + rows.first, columns.count(), rows.count()};
}

// The game pixels that the window pixels painted take their colours from,
// in the format blended in: the content's part and a game pixel around it.
void FitPainter::convert_source(const Image& content, Span columns, Span rows, Uint32 format) {
    source_left_ = columns_.taps[static_cast<std::size_t>(columns.first)].first;
    source_top_ = rows_.taps[static_cast<std::size_t>(rows.first)].first;
    source_width_ = columns_.taps[static_cast<std::size_t>(columns.end - 1)].second + 1 - source_left_;
    const int height = rows_.taps[static_cast<std::size_t>(rows.end - 1)].second + 1 - source_top_;
    source_.resize(static_cast<std::size_t>(source_width_) * static_cast<std::size_t>(height));
    SDL_ConvertPixels(source_width_, height, kImageFormat, content.from(source_left_, source_top_),
                      content.width * static_cast<int>(sizeof(Colour)), format, source_.data(),
                      source_width_ * 4);
    for (DrawnRow& drawn : drawn_) drawn.row = -1;
}

// Game row `row` across the window columns painted, drawn once per paint
// and kept while the window lines that blend it with its neighbours need it.
const std::uint32_t* FitPainter::drawn_row(int row, Span columns) {
    DrawnRow& drawn = drawn_[row % 2];
    if (drawn.row == row) return drawn.pixels.data();
    drawn.row = row;
    drawn.pixels.resize(static_cast<std::size_t>(columns.count()));
    const std::uint32_t* source =
        &source_[static_cast<std::size_t>(row - source_top_) * static_cast<std::size_t>(source_width_)];
    std::uint32_t* to = drawn.pixels.data();
    for (int x = columns.first; x < columns.end; ++x, ++to) {
        const Tap tap = columns_.taps[static_cast<std::size_t>(x)];
        const std::uint32_t first = source[tap.first - source_left_];
        *to = tap.share == kWhole ? first : blend(first, source[tap.second - source_left_], tap.share);
    }
    return drawn.pixels.data();
}

// One window line: its game row, or the blend of its two.
void FitPainter::paint_line(Tap tap, Span columns, std::uint32_t* line) {
    const std::uint32_t* upper = drawn_row(tap.first, columns);
    if (tap.share == kWhole) {
        std::memcpy(line, upper, static_cast<std::size_t>(columns.count()) * 4);
        return;
    }
    const std::uint32_t* lower = drawn_row(tap.second, columns);
    blend_bytes(reinterpret_cast<const std::uint8_t*>(upper), reinterpret_cast<const std::uint8_t*>(lower),
                tap.share, static_cast<std::size_t>(columns.count()) * 4,
                reinterpret_cast<std::uint8_t*>(line));
}

}  // namespace vuro
