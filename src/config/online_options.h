// Where to play online, as the player asks for it: host on a port, or join
// a friend's address; the command line, the replay runner and the network
// all take it as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuro {

// The port a host waits on unless told another.
constexpr std::uint16_t kDefaultPort = 29170;

// A friend's game: a host name or IPv4 address, and a port.
struct JoinAddress {
    std::string host;
    std::uint16_t port = kDefaultPort;
    bool operator==(const JoinAddress&) const = default;
};

struct OnlineOptions {
    std::optional<std::uint16_t> host_port;  // --host [PORT]: wait for a friend to play online
    std::optional<JoinAddress> join;         // --join HOST[:PORT]: play online at a friend's game
    std::optional<std::uint16_t>
        delay_ms;  // --delay MS: the input delay, instead of the one the round trip asks for
    bool asked() const { return host_port || join; }
};

// HOST or HOST:PORT (port 1 to 65535) as --join takes it. Nothing when it is
// none, and why in `error`: an IPv6 address is refused by name, as the game
// plays over IPv4 only.
std::optional<JoinAddress> parse_join_address(std::string_view text, std::string& error);

}  // namespace vuro
