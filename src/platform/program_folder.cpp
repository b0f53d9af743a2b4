/*
 * Asks SDL where the running program lies, and answers "." when SDL cannot tell.
 */
#include "platform/program_folder.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

namespace vuro {

std::string program_folder() {
    char* base = SDL_GetBasePath();
    if (!base) return ".";
    std::string folder = base;
    SDL_free(base);
    // Only one trailing slash goes, and a lone "/" stays whole.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace vuro
