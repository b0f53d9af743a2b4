// The desktop's glyphs: FreeType renders them, monochrome, from the files
// that find_font_files() found. The 9-point texts come from a hand-tuned
// 12-dot bitmap font made for exactly their 6 × 12 and 12 × 12 cells, with a
// bold face of its own; the 18- and 21-point texts, and any character the
// bitmap font lacks, come from outlines.
#pragma once

#include <memory>

#include "assets/font_files.h"
#include "screen/font.h"

namespace vuro {

// The characters the bitmap font draws in place of others it lacks: the
// full-width tilde "～" is drawn as the JIS wave dash "〜".
char32_t bitmap_stand_in(char32_t ch);

class FreeTypeFont : public Font {
public:
    // Opens the faces; throws missing_font() naming a file it cannot read.
    explicit FreeTypeFont(const FontFiles& files);
    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    // Whether the 9-point glyph of `ch` comes from the bitmap font (false:
    // from the outlines, for a character the bitmap font lacks).
    bool from_bitmap_font(char32_t ch, bool bold) const;

protected:
    Glyph draw(char32_t ch, int points, bool bold) const override;

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
};

}  // namespace vuro
