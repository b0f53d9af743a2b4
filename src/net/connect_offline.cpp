#include "net/connect.h"

namespace vuro::net {

// A build made where ENet's library could not be built for its system.
std::optional<OnlineGame> connect(const OnlineOptions&, const Finding&, LinkOptions) {
    say("this build of the game has no online play: ENet was not built with it");
    return std::nullopt;
}

}  // namespace vuro::net
