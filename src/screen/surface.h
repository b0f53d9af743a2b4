// A picture surface of the window: a retained image and its drawing state,
// with the drawing operations the game uses.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/image.h"

namespace vuro {

class Font;

// The shapes of the Line operation.
enum class LineShape { segment, box, box_fill };

// Block transfer operations: replace, or OR the source into the destination.
enum class RasterOp { SRCCOPY, SRCPAINT };

// A surface's drawing settings, as the drawing operations read them.
struct DrawingSettings {
    int CurrentX = 0;
    int CurrentY = 0;
    Colour ForeColor = 0;
    Colour FillColor = 0;
    int FillStyle = 1;  // 0 solid, 1 transparent
    int DrawMode = 13;  // 13 replace, 7 exclusive-or
    int FontSize = 9;   // 9, 18 or 21 points
    int FontBold = 0;   // -1 on, 0 off
    bool operator==(const DrawingSettings&) const = default;
};

// Everything of a surface that decides what its drawing does next: a
// game's snapshot holds one for each surface.
struct SurfaceState {
    DrawingSettings settings;
    Image image;
    Image loaded;
};

class Surface : public DrawingSettings {
public:
    explicit Surface(const Font& fonts);

    // Sets the drawing area's size; the retained image keeps what fits and
    // is black elsewhere.
    void set_size(int width, int height);
    // Takes `picture` as the loaded picture: the surface fits itself to it,
    // and Cls comes back to it from then on.
    void load_picture(const Image& picture);
    // The settings and pictures as they are, and back again (restore). A
    // picture put back is touched all over: the window shows it whole.
    // Saves into `state`, reusing its pictures' memory: a game online keeps
    // a snapshot every frame.
    void save_to(SurfaceState& state) const {
        state.settings = *this;
        state.image = image_;
        state.loaded = loaded_;
    }
    void restore(const SurfaceState& state);
    // Whether `state` is this surface's as it is now.
    bool holds(const SurfaceState& state) const;

    // Line with a start point: a segment to (x + w, y + h), or the box with
    // these corners (outline, or filled with c whatever the fill settings).
    void Line(int x, int y, int w, int h, Colour c, LineShape shape = LineShape::segment);
    // Line from the current point, by (dx, dy).
    void LineStep(int dx, int dy, Colour c);
    // Circle outline of radius r, its inside filled with FillColor while FillStyle is 0.
    void Circle(int x, int y, int r, Colour c);
    // The part of the outline from angle a1 counter-clockwise to a2 (radians,
    // 0 to the right, pi/2 up as seen on the screen). Never filled.
    void Circle(int x, int y, int r, Colour c, double a1, double a2);
    // Prints UTF-8 text at the current position, transparent; either ends the
    // line (back to x 0, one line down) or stays on it (x moves on).
    void Print(std::string_view text, bool end_line = true);
    void Cls();
    Colour Point(int x, int y) const;
    // Asks for the retained image to be shown at once; the game reports the
    // refreshes of each of its steps to the host.
    void Refresh() { ++refreshes_; }
    std::int64_t refreshes() const { return refreshes_; }

    const Image& image() const { return image_; }
    // Direct access for msxcopy's pixel-by-pixel copies, which stand for
    // single-pixel transfers within the surface, into `destination`.
    Image& pixels_for_copy(Area destination) {
        image_.touch(destination);
        return image_;
    }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

private:
    friend void BitBlt(Surface&, int, int, int, int, const Surface&, int, int, RasterOp);

    void plot(int x, int y, Colour c);
    void fill_rows(int x0, int x1, int y, Colour c);  // x0 <= x1, clipped
    void fill_box(int x0, int y0, int x1, int y1, Colour c);
    void draw_segment(int x0, int y0, int x1, int y1, Colour c);

    const Font& fonts_;
    Image image_;
    Image loaded_;
    std::int64_t refreshes_ = 0;  // what the surface asked of the window, not a state of its own
};

// A surface holds its font, its state (SurfaceState) and the count of its
// refreshes, nothing else: a member added here must go into SurfaceState
// too. Checked where pointers are 64 bits wide, which leaves no padding.
static_assert(sizeof(void*) != 8 || sizeof(Surface) == sizeof(DrawingSettings) + sizeof(const Font*) +
                                                           2 * sizeof(Image) + sizeof(std::int64_t));

// Copies a w x h block from (sx, sy) of `src` to (dx, dy) of `dst`. The
// block is taken whole before it is written, so overlapping copies within
// one surface are exact; destination pixels outside `dst` are dropped.
void BitBlt(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

}  // namespace vuro
