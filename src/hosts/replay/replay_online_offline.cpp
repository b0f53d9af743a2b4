// The runner's online play in a build without a network (the runner built
// for node): asked for online play, it says so.
#include <cstdio>

#include "hosts/replay/replay_online.h"

namespace vuro {

std::unique_ptr<OnlinePlay> play_online(const OnlineOptions&, std::optional<std::int64_t>, ScriptedHost&,
                                        std::vector<ScriptEvent>) {
    std::fprintf(stderr, "vurorudeva-replay: online play needs the desktop runner\n");
    return nullptr;
}

}  // namespace vuro
