/*
 * Refuses online play: it prints that the desktop runner is needed and returns no session.
 */
#include <cstdio>

#include "platform/replay_online.h"

namespace vuro {

std::unique_ptr<OnlinePlay> play_online(const OnlineOptions&, ScriptedHost&, std::vector<ScriptEvent>) {
    std::fprintf(stderr, "vurorudeva-replay: online play needs the desktop runner\n");
    return nullptr;
}

}  // namespace vuro
