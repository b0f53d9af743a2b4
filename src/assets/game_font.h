// The font the game's texts are drawn with: on the desktop FreeType over the
// machine's font files, in the browser the glyph table drawn from them at
// build time. Either draws the same pixels.
#pragma once

#include <memory>

#include "screen/font.h"

namespace vuro {

// Throws missing_font() where the desktop's font files are not there.
std::unique_ptr<const Font> open_game_font();

}  // namespace vuro
