#include <filesystem>

#include <fontconfig/fontconfig.h>

#include "assets/font_files.h"

namespace vuro {

namespace {

// The characters a face must have to print the game's texts.
bool covers_japanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    for (FcChar32 ch : {0x3061u, 0x96EAu, 0x6226u, 0x2605u, 0xFF5Eu})  // ち 雪 戦 ★ ～
        if (!FcCharSetHasChar(chars, ch)) return false;
    return true;
}

// IPAGothic if it is there, else any Japanese fixed-pitch face.
std::string match_outline_file() {
    std::string file;
    for (const char* query : {"IPAGothic", ":lang=ja:spacing=mono", ":lang=ja"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcChar8* path = nullptr;
        if (font && covers_japanese(font) && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        if (font) FcPatternDestroy(font);
        FcPatternDestroy(pattern);
        if (!file.empty()) break;
    }
    return file;
}

// Fontconfig leaves bitmap fonts out of its matches on many systems, but
// still knows the folders that hold them: the file is looked for there.
std::string find_in_font_folders(const char* name) {
    FcStrList* folders = FcConfigGetFontDirs(nullptr);
    std::string found;
    while (FcChar8* folder = FcStrListNext(folders)) {
        std::error_code error;
        const auto path = std::filesystem::path(reinterpret_cast<const char*>(folder)) / name;
        if (std::filesystem::is_regular_file(path, error)) {
            found = path.string();
            break;
        }
    }
    FcStrListDone(folders);
    return found;
}

}  // namespace

// Fontconfig is needed only to find the files: it is let go right after.
FontFiles find_font_files() {
    if (!FcInit()) throw missing_font();
    FontFiles files{match_outline_file(), {}};
    bool complete = !files.outline.empty();
    for (int set = 0; set < dot_set_count; ++set)
        for (int bold = 0; bold < 2; ++bold) {
            files.dots[set][bold] = find_in_font_folders(kDotFiles[set][bold]);
            complete = complete && !files.dots[set][bold].empty();
        }
    FcFini();
    if (!complete) throw missing_font();
    return files;
}

StartupFailure missing_font(const std::string& detail) {
    std::string message =
        "no Japanese font found. Install the packages fonts-ipafont-gothic and "
        "xfonts-shinonome (sudo apt-get install fonts-ipafont-gothic xfonts-shinonome).";
    if (!detail.empty()) message += " (" + detail + ")";
    return StartupFailure{message};
}

}  // namespace vuro
