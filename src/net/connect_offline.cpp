#include "net/connect.h"

namespace vuro::net {

// Finding a friend in a build without ENet's library (the Windows edition
// where Debian's archive gave no ENet source): it says there is no online play.
std::optional<OnlineGame> connect(const OnlineOptions&, const Finding&, LinkOptions) {
    say("this build of the game has no online play: ENet was not built with it");
    return std::nullopt;
}

}  // namespace vuro::net
