/*
 * Opens the desktop's font, which is FreeType over the files that find_font_files() locates;
 * either step can throw missing_font().
 */
#include "assets/font_files.h"
#include "assets/freetype_font.h"
#include "assets/game_font.h"

namespace vuro {

std::unique_ptr<const Font> open_game_font() {
    return std::make_unique<const FreeTypeFont>(find_font_files());
}

}  // namespace vuro
