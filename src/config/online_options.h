// Where to play online, as the player asks for it: host on a port, or join
// a friend's address; the command line, the replay runner and the network
// all take it as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vuro {

// The port a host waits on unless told another.
constexpr std::uint16_t kDefaultPort = 29170;

struct OnlineOptions {
    std::optional<std::uint16_t> host_port;   // --host [PORT]: wait for a friend to play online
    std::optional<std::string> join_address;  // --join HOST[:PORT]: play online at a friend's game
    std::optional<std::uint16_t>
        delay_ms;  // --delay MS: the input delay, instead of the one the round trip asks for
    bool asked() const { return host_port || join_address; }
};

}  // namespace vuro
