// Where the game's font files lie on this machine, found through fontconfig.
#pragma once

#include <array>
#include <string>

#include "assets/startup_failure.h"

namespace vuro {

// The 12-dot bitmap font comes in three character sets, each a regular and
// a bold file: full-width characters by their JIS X 0208 code, ASCII, and
// half-width katakana by their JIS X 0201 code.
enum DotSet { full_width, ascii, katakana, dot_set_count };

struct FontFiles {
    std::string outline;                                         // IPAGothic, or another Japanese face
    std::array<std::array<std::string, 2>, dot_set_count> dots;  // [set][bold]
};

// Finds the outline face (IPAGothic, through fontconfig) and the 12-dot
// bitmap faces (Shinonome, in fontconfig's font folders); throws
// missing_font() when any is not there.
FontFiles find_font_files();

// A start-up without the game's fonts: the message names the packages to
// install, then `detail` when there is one.
StartupFailure missing_font(const std::string& detail = "");

}  // namespace vuro
