/*
 * Gives the browser build of the runner no online play: asked for it, it prints that the desktop
 * runner is needed and returns null.
 */
#include <cstdio>

#include "hosts/replay/replay_online.h"

namespace vuro {

std::unique_ptr<OnlinePlay> play_online(const OnlineOptions&, std::optional<std::int64_t>, ScriptedHost&,
                                        std::vector<ScriptEvent>) {
    std::fprintf(stderr, "vurorudeva-replay: online play needs the desktop runner\n");
    return nullptr;
}

}  // namespace vuro
