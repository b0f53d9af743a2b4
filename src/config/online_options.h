// Where to play online, as the player asks for it: host on a port, or join
// a friend's address; the command line, the replay runner and the network
// all take it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuro {

// The port a host waits on unless told another, and a relay's.
constexpr std::uint16_t kDefaultPort = 29170;
constexpr std::uint16_t kDefaultRelayPort = 29171;

// A room's code at a relay: ten characters of an alphabet with nothing that
// looks like something else (no 0 or O, no 1, I or L), about 49 bits, shown
// in groups as 7K3M-Q9XF-R2.
constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr std::size_t kCodeLength = 10;

// The code a player typed, as kept: case ignored, dashes and spaces
// dropped. Nothing when what is left is not kCodeLength characters of the
// alphabet.
std::optional<std::string> typed_code(std::string_view typed);

// A friend's game or a relay: a host name or IPv4 address, and a port.
struct NetAddress {
    std::string host;
    std::uint16_t port = kDefaultPort;
    bool operator==(const NetAddress&) const = default;
};

struct OnlineOptions {
    std::optional<std::uint16_t> host_port;  // --host [PORT]: wait for a friend to play online
    bool port_given = false;                 // --host PORT: on that port, directly, even with a relay
    std::optional<std::string> join;         // --join HOST[:PORT] or a room's CODE, as typed
    std::optional<NetAddress> relay;         // --relay HOST[:PORT], or the settings' [online] relay
    bool relay_only = false;                 // the friend is never told this machine's address
    std::optional<std::uint16_t> delay_ms;   // --delay MS: an input delay, instead of none
    bool asked() const { return host_port || join; }
};

// What online play the options ask for, once the relay (if any) is known:
// with a relay, --host opens a room and --join enters one by its code;
// --host PORT and --join HOST[:PORT] play directly.
struct OnlinePlan {
    enum class Way { host, join, open_room, join_room } way = Way::host;
    NetAddress place;  // the port to host on, the friend's game to join, or the relay
    std::string code;  // join_room: as typed
};

// HOST or HOST:PORT (port 1 to 65535) as `option` takes it, `default_port`
// when none is given. Nothing when it is none, and why in `error`: an IPv6
// address is refused by name, as the game plays over IPv4 only.
std::optional<NetAddress> parse_net_address(std::string_view text, std::uint16_t default_port,
                                            std::string_view option, std::string& error);

// An address as a player would type it: HOST alone when the port is
// `default_port`, else HOST:PORT; parse_net_address reads it back.
std::string address_text(const NetAddress& address, std::uint16_t default_port);

// --join's value, a room's code or an address (checked now), and --relay's:
// false, and why in `error`, when it is none.
bool set_join(OnlineOptions& options, std::string_view text, std::string& error);
bool set_relay(OnlineOptions& options, std::string_view text, std::string& error);

// Nothing, and why in `error`, when --join is neither an address nor, with a
// relay, a room's code.
std::optional<OnlinePlan> plan_online(const OnlineOptions& options, std::string& error);

}  // namespace vuro
