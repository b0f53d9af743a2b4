#include "assets/program_folder.h"

#include <cstdlib>
#include <filesystem>

#ifndef __EMSCRIPTEN__
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#endif

namespace vuro {

namespace {

std::string without_trailing_separator(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

// The browser edition's replay runner has no SDL; under node its name is
// the path of its script, so the search below finds its folder.
std::string program_folder(std::string_view argv0) {
#ifndef __EMSCRIPTEN__
    if (char* base = SDL_GetBasePath()) {
        std::string folder = base;
        SDL_free(base);
        return without_trailing_separator(folder);
    }
#endif
    const char* search_path = std::getenv("PATH");
    return folder_of_program(argv0, search_path ? search_path : "");
}

// A name with a separator was started by its path; a bare name was found
// the way the shell finds programs, along the search path.
std::string folder_of_program(std::string_view argv0, std::string_view search_path) {
    if (const auto slash = argv0.rfind('/'); slash != std::string_view::npos)
        return slash == 0 ? "/" : std::string(argv0.substr(0, slash));
    while (!search_path.empty()) {
        const auto colon = search_path.find(':');
        const std::string folder(search_path.substr(0, colon));
        search_path = colon == std::string_view::npos ? std::string_view{} : search_path.substr(colon + 1);
        std::error_code error;
        if (!folder.empty() && !argv0.empty() &&
            std::filesystem::is_regular_file(std::filesystem::path(folder) / argv0, error))
            return without_trailing_separator(folder);
    }
    return ".";
}

std::string data_folder(std::string_view program_folder) {
    return data_folder(program_folder, VURO_INSTALLED_DATA_PATH);
}

// The sprite sheet beside the program tells a build tree, even a damaged
// one; without it, the installed folder where there is one. Otherwise the
// program's own folder still, so that the message about the missing sheet
// names the file beside the program. The installed folder's path is tidied
// ("/usr/games/../share/games/…" to "/usr/share/games/…") so that a message
// about one of its files names it plainly.
std::string data_folder(std::string_view program_folder, std::string_view installed_data_path) {
    const std::filesystem::path beside(program_folder);
    const std::filesystem::path installed = (beside / installed_data_path).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(beside / "tundra.bmp", error) ||
        !std::filesystem::is_directory(installed, error))
        return std::string(program_folder);
    return without_trailing_separator(installed.string());
}

std::optional<std::string> user_folder(const char* xdg_home, const char* home, std::string_view under_home) {
    const auto is_absolute = [](const char* folder) { return folder && folder[0] == '/'; };
    std::filesystem::path folder;
    if (is_absolute(xdg_home))
        folder = xdg_home;
    else if (is_absolute(home))
        folder = std::filesystem::path(home) / under_home;
    else
        return std::nullopt;
    return (folder / "vurorudeva").string();
}

}  // namespace vuro
