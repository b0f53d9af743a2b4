// Game pixels into a window's surface, each as a sharp scale x scale block
// of window pixels, or at any size of at least their own with the seams
// between them one window pixel wide at most; written straight in the
// surface's own pixel format: SDL's scaled blit, which changes the format on
// the way, took milliseconds a frame.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL_surface.h>

#include "config/scale.h"
#include "screen/image.h"

namespace vuro {

class ScaledPainter {
public:
    // Paints the `part` of `content` (in its own pixels) into `surface` at
    // `at`, all of it when no part is named; game pixels that would land
    // even partly outside the surface are left out. Returns the surface's
    // rectangle painted, empty when nothing was.
    SDL_Rect paint(const Image& content, Placement at, SDL_Surface& surface);
    SDL_Rect paint(const Image& content, Placement at, SDL_Surface& surface, SDL_Rect part);

private:
    std::vector<std::uint8_t> converted_;  // the part painted, in the surface's format, unscaled
};

// Game pixels at a size that need not be a whole multiple of theirs, sharp
// all the same: each window pixel takes the colours of the game pixels it
// covers, in the shares it covers them. A game pixel is a block of its own
// colour as wide as the whole part of the scale or one more, and a window
// pixel that an edge between two game pixels crosses blends the two: a seam
// one window pixel wide at most, never a blur. This is the look of
// enlarging by the largest whole number first and the rest smoothly, in
// one pass. The shares along each side are worked out once per size.
class FitPainter {
public:
    // Paints `content` into `surface` at `at`, whose size is at least the
    // content's own, or only the window pixels that the content's `part`
    // shows in; window pixels outside the surface are left out. Returns the
    // surface's rectangle painted, empty when nothing was.
    SDL_Rect paint(const Image& content, FitPlacement at, SDL_Surface& surface);
    SDL_Rect paint(const Image& content, FitPlacement at, SDL_Surface& surface, SDL_Rect part);

private:
    // The window pixels [first, end) of a row or column.
    struct Span {
        int first;
        int end;
        int count() const { return end - first; }
    };
    // The game pixels under one window pixel along a side, and the share of
    // the first out of 256; `second` is `first` when the first covers it whole.
    struct Tap {
        int first;
        int second;
        std::uint32_t share;
    };
    // The taps of every window pixel along a side, for `content` game pixels
    // drawn `size` window pixels long.
    struct Axis {
        int content = 0;
        int size = 0;
        std::vector<Tap> taps;
        void fit(int content_length, int drawn_length);
        // The window pixels that show any of the game pixels [first, first +
        // count), within [from, to).
        Span showing(int first, int count, int from, int to) const;
    };
    // A game row drawn across the columns painted.
    struct DrawnRow {
        int row = -1;
        std::vector<std::uint32_t> pixels;
    };

    void convert_source(const Image& content, Span columns, Span rows, Uint32 format);
    const std::uint32_t* drawn_row(int row, Span columns);
    void paint_line(Tap tap, Span columns, std::uint32_t* line);

    Axis columns_;
    Axis rows_;
    // The game pixels under the window pixels painted, in the format blended in.
    std::vector<std::uint32_t> source_;
    int source_left_ = 0;
    int source_top_ = 0;
    int source_width_ = 0;
    DrawnRow drawn_[2];                // two game rows, each in the slot of its parity
    std::vector<std::uint32_t> line_;  // a window line, when the surface's format is not the one blended in
};

}  // namespace vuro
