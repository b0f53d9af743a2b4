/*
 * Draws into a retained picture. Every pixel goes through plot, which clips to the picture and
 * applies exclusive-or when DrawMode is 7. Each drawing call then widens the image's touched area,
 * so a refresh resends only what changed. Line and Print leave CurrentX and CurrentY where they
 * ended, and LineStep and the next Print start from there. Cls brings back the picture given to
 * load_picture rather than plain black, and holds and restore treat the settings, the image and
 * that loaded picture as one state.
 */
#include "screen/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "screen/font.h"

namespace vuro {

// Font is abstract, so fonts_ refers to the caller's font, which must outlive the surface.
Surface::Surface(const Font& fonts) : fonts_(fonts) {}

void Surface::set_size(int width, int height) {
    // Keeps the overlapping top-left part and leaves the rest black: 640x400 resized to 320x480
    // keeps 320x400, and rows 400 to 479 start black.
    Image resized(width, height);
    for (int y = 0; y < std::min(height, image_.height); ++y)
        for (int x = 0; x < std::min(width, image_.width); ++x) resized.at(x, y) = image_.at(x, y);
    resized.touch_all();
    image_ = std::move(resized);
}

void Surface::load_picture(const Image& picture) {
    loaded_ = picture;
    image_ = picture;
    image_.touch_all();
}

void Surface::plot(int x, int y, Colour c) {
    if (!image_.contains(x, y)) return;
    Colour& pixel = image_.at(x, y);
    // In exclusive-or mode, drawing the same pixel twice gives back its old colour.
    pixel = DrawMode == 7 ? pixel ^ c : c;
}

void Surface::fill_rows(int x0, int x1, int y, Colour c) {
    if (y < 0 || y >= image_.height) return;
    for (int x = std::max(x0, 0); x <= std::min(x1, image_.width - 1); ++x) plot(x, y, c);
}

void Surface::fill_box(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y) fill_rows(x0, x1, y, c);
}

void Surface::draw_segment(int x0, int y0, int x1, int y1, Colour c) {
    // Bresenham, both end points included.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // For (0,0) to (3,1): dx=3, dy=-1, err=2, so the pixels plotted are (0,0), (1,0), (2,1) and
    // (3,1).
    for (int err = dx + dy;;) {
        plot(x0, y0, c);
        if (x0 == x1 && y0 == y1) return;
        const int twice = 2 * err;
        if (twice >= dy) err += dy, x0 += sx;
        if (twice <= dx) err += dx, y0 += sy;
    }
}

void Surface::Line(int x, int y, int w, int h, Colour c, LineShape shape) {
    // w and h may be negative. Line(10, 10, -4, 0) covers columns 6 to 10, but the segment is
    // still drawn from (10, 10).
    const int x0 = std::min(x, x + w), x1 = std::max(x, x + w);
    const int y0 = std::min(y, y + h), y1 = std::max(y, y + h);
    switch (shape) {
        case LineShape::segment:
            draw_segment(x, y, x + w, y + h, c);
            break;
        case LineShape::box_fill:
            fill_box(x0, y0, x1, y1, c);
            break;
        case LineShape::box:
            // Each border pixel once, so an exclusive-or outline stays exact.
            fill_rows(x0, x1, y0, c);
            // With h = 0 the box is one row, drawn once rather than twice.
            if (y1 > y0) fill_rows(x0, x1, y1, c);
            for (int row = y0 + 1; row < y1; ++row) {
                plot(x0, row, c);
                if (x1 > x0) plot(x1, row, c);
            }
            break;
    }
    // The far corner becomes the pen. This is how panel's LineStep(-Sx, 0) runs from (Ix+Sx,
    // Iy+Sy) back to (Ix, Iy+Sy).
    CurrentX = x + w;
    CurrentY = y + h;
    // Every shape lies within the box of its two corners.
    image_.touch(area_between(x, y, x + w, y + h));
}

void Surface::LineStep(int dx, int dy, Colour c) {
    Line(CurrentX, CurrentY, dx, dy, c);
}

namespace {

// Calls visit(dx, dy) for every pixel of a one-pixel circle outline of radius r
// around the origin (midpoint algorithm); pixels may come more than once.
template <typename Visit>
void circle_outline(int r, Visit visit) {
    // Walks one octant from (r, 0) while x >= y and mirrors it into all eight. A radius of 0 gives
    // the centre alone; a negative radius draws nothing, and circle_square is then empty too.
    for (int x = r, y = 0, err = 1 - r; x >= y; ++y) {
        for (auto [px, py] : {std::pair{x, y}, {y, x}})
            visit(px, py), visit(-px, py), visit(px, -py), visit(-px, -py);
        if (err < 0) {
            err += 2 * y + 3;
        } else {
            --x;
            err += 2 * (y - x) + 3;
        }
    }
}

// The square a circle of radius r around (x, y) lies in; none for a negative radius.
Area circle_square(int x, int y, int r) {
    return {x - r, y - r, 2 * r + 1, 2 * r + 1};
}

}  // namespace

void Surface::Circle(int x, int y, int r, Colour c) {
    // The inside: on every row, the pixels between the outline's two ends.
    if (FillStyle == 0)
        circle_outline(r, [&](int dx, int dy) { fill_rows(x - dx, x + dx, y + dy, FillColor); });
    // The outline is plotted after the fill, so it lies over it.
    circle_outline(r, [&](int dx, int dy) { plot(x + dx, y + dy, c); });
    image_.touch(circle_square(x, y, r));
}

void Surface::Circle(int x, int y, int r, Colour c, double a1, double a2) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const auto normal = [&](double a) { return a - kTurn * std::floor(a / kTurn); };
    // Both the span and each pixel's offset from a1 are taken in [0, 2π). For a1 = 0 and a2 = π/2
    // this keeps the quarter from (x+r, y) up to (x, y-r).
    const double span = normal(a2 - a1);
    circle_outline(r, [&](int dx, int dy) {
        // Screen y grows downward; angles grow counter-clockwise as seen.
        const double angle = std::atan2(-double(dy), double(dx));
        if (normal(angle - a1) <= span) plot(x + dx, y + dy, c);
    });
    image_.touch(circle_square(x, y, r));
}

void Surface::Print(std::string_view text, bool end_line) {
    const int half = half_cell_width(FontSize);
    int pen = CurrentX;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t ch = next_char(text, pos);
        const Glyph& glyph = fonts_.glyph(ch, FontSize, FontBold != 0);
        const int left = pen + glyph.left, top = CurrentY + glyph.top;
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (glyph.ink[static_cast<std::size_t>(gy) * glyph.width + gx])
                    plot(left + gx, top + gy, ForeColor);
        image_.touch({left, top, glyph.width, glyph.height});
        // The pen advances by the cell, not by the ink: at 9 points a cell is 12 rows high and a
        // half cell 6 wide, so "AB" advances 12 pixels.
        pen += is_half_width(ch) ? half : 2 * half;
    }
    if (end_line) {
        // Ending the line returns to column 0, not to where the print began.
        CurrentX = 0;
        CurrentY += cell_height(FontSize);
    } else {
        CurrentX = pen;
    }
}

void Surface::Cls() {
    std::fill(image_.pixels.begin(), image_.pixels.end(), 0);
    for (int y = 0; y < std::min(loaded_.height, image_.height); ++y)
        for (int x = 0; x < std::min(loaded_.width, image_.width); ++x) image_.at(x, y) = loaded_.at(x, y);
    CurrentX = 0;
    CurrentY = 0;
    image_.touch_all();
}

Colour Surface::Point(int x, int y) const {
    // Outside the picture it reads as black.
    return image_.contains(x, y) ? image_.at(x, y) : 0;
}

bool Surface::holds(const SurfaceState& state) const {
    const auto same = [](const Image& a, const Image& b) {
        return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
    };
    // Only the DrawingSettings part of the surface is compared, together with the pixels of both
    // pictures.
    return static_cast<const DrawingSettings&>(*this) == state.settings && same(image_, state.image) &&
           same(loaded_, state.loaded);
}

void Surface::restore(const SurfaceState& state) {
    static_cast<DrawingSettings&>(*this) = state.settings;
    image_ = state.image;
    loaded_ = state.loaded;
    image_.touch_all();
}

void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op) {
    const Image& from = src.image_;
    Image& to = dst.image_;
    // Walk away from the overlap so that every source pixel is read before
    // it is overwritten: the block behaves as if taken whole.
    const bool rows_up = &from == &to && dy > sy;
    const bool columns_left = &from == &to && dy == sy && dx > sx;
    for (int j = 0; j < h; ++j) {
        const int row = rows_up ? h - 1 - j : j;
        for (int i = 0; i < w; ++i) {
            const int column = columns_left ? w - 1 - i : i;
            const int tx = dx + column, ty = dy + row;
            const int fx = sx + column, fy = sy + row;
            if (!to.contains(tx, ty) || !from.contains(fx, fy)) continue;
            const Colour pixel = from.at(fx, fy);
            // Any other op ORs the source into what is there.
            to.at(tx, ty) = op == RasterOp::SRCCOPY ? pixel : to.at(tx, ty) | pixel;
        }
    }
    // The whole destination block is touched, even where clipping skipped pixels; touch keeps only
    // the part inside the picture.
    to.touch({dx, dy, w, h});
}

}  // namespace vuro
