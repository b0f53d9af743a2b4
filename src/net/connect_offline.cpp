#include "net/connect.h"

namespace vuro::net {

// Finding a friend in a build without ENet's library (the Windows edition
// where Debian's archive gave no ENet source): it says there is no online play.
struct FriendFinder::Search {};

FriendFinder::FriendFinder(const OnlineOptions&, LinkOptions) {}

FriendFinder::~FriendFinder() = default;

std::optional<Found> FriendFinder::advance() {
    say("this build of the game has no online play: ENet was not built with it");
    return Found{};
}

void FriendFinder::give_up() {}

void FriendFinder::wait(std::uint32_t) {}

const std::string& FriendFinder::room_code() const {
    static const std::string kNone;
    return kNone;
}

bool FriendFinder::room_just_opened() const {
    return false;
}

}  // namespace vuro::net
