/*
 * Builds the browser's font over the embedded glyph table and its bits, which the build generates.
 */
#include "assets/game_font.h"
#include "assets/glyph_table_font.h"

namespace vuro {

std::unique_ptr<const Font> open_game_font() {
    return std::make_unique<const GlyphTableFont>(std::span(kGlyphTable, kGlyphTableSize), kGlyphBits);
}

}  // namespace vuro
