// Where the game's font files lie on this machine: found through fontconfig
// on Linux, in the fonts folder beside the program on Windows.
#pragma once

#include <array>
#include <string>

#include "assets/startup_failure.h"

namespace vuro {

// The 12-dot bitmap font comes in three character sets, each a regular and
// a bold file: full-width characters by their JIS X 0208 code, ASCII, and
// half-width katakana by their JIS X 0201 code.
enum DotSet { full_width, ascii, katakana, dot_set_count };

// The 12-dot font's files, by [set][bold], as Shinonome names them.
inline constexpr std::array<std::array<const char*, 2>, dot_set_count> kDotFiles = {{
    {"shnmk12.pcf.gz", "shnmk12b.pcf.gz"},
    {"shnm6x12a.pcf.gz", "shnm6x12ab.pcf.gz"},
    {"shnm6x12r.pcf.gz", "shnm6x12rb.pcf.gz"},
}};

struct FontFiles {
    std::string outline;                                         // IPAGothic, or another Japanese face
    std::array<std::array<std::string, 2>, dot_set_count> dots;  // [set][bold]
};

// Finds the outline face (IPAGothic, through fontconfig) and the 12-dot
// bitmap faces (Shinonome, in fontconfig's font folders), or on Windows
// both in the program's own fonts folder; throws missing_font() when any
// is not there.
FontFiles find_font_files();

// A start-up without the game's fonts: the message names the packages to
// install (on Windows, the files that belong beside the program), then
// `detail` when there is one.
StartupFailure missing_font(const std::string& detail = "");

}  // namespace vuro
