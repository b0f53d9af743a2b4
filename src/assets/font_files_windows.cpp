/*
 * Finds the game's font files in a fonts folder beside the program, which the Windows edition
 * brings in its zip. The outline file and the six bitmap files are each checked, and the first one
 * missing throws missing_font(), so the files after it are never checked.
 */
#include <filesystem>

#include "assets/font_files.h"
#include "assets/program_folder.h"

namespace vuro {

namespace {

constexpr const char* kFontFolder = "fonts";
// IPAGothic's file, as Debian's fonts-ipafont-gothic names it.
constexpr const char* kOutlineFile = "ipag.ttf";

}  // namespace

// The game's zip brings its fonts in a folder beside the program.
FontFiles find_font_files() {
    const std::filesystem::path folder = std::filesystem::path(program_folder("")) / kFontFolder;
    // With the error_code form, is_regular_file does not throw, so a path that cannot be inspected
    // counts as missing.
    const auto existing = [&folder](const char* name) {
        std::error_code error;
        const std::filesystem::path path = folder / name;
        if (!std::filesystem::is_regular_file(path, error)) throw missing_font();
        return path.string();
    };
    // The outline file is checked first, then the bitmap files in [set][bold] order.
    FontFiles files{existing(kOutlineFile), {}};
    for (int set = 0; set < dot_set_count; ++set)
        for (int bold = 0; bold < 2; ++bold) files.dots[set][bold] = existing(kDotFiles[set][bold]);
    return files;
}

StartupFailure missing_font(const std::string& detail) {
    // The backslash is the Windows path separator; `detail`, when given, is added in parentheses.
    std::string message = std::string("no Japanese font found. The game's folder should hold ") +
                          kFontFolder + "\\" + kOutlineFile +
                          " and the 12-dot font's files beside it, as its zip has them.";
    if (!detail.empty()) message += " (" + detail + ")";
    return StartupFailure{message};
}

}  // namespace vuro
