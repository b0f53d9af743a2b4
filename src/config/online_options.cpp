/*
 * Checks the player's online choices and turns them into a plan. parse_net_address and typed_code
 * read what was typed, and set_join and set_relay store it as options. plan_online then picks the
 * way to play from those options once they are all known.
 */
#include "config/online_options.h"

#include <charconv>

namespace vuro {

std::optional<NetAddress> parse_net_address(std::string_view text, std::uint16_t default_port,
                                            std::string_view option, std::string& error) {
    const std::string quoted = "'" + std::string(text) + "'";
    // Two or more colons, or a leading '[', mark IPv6: "::1" has its first colon at 0 and its last
    // at 1, "host:80" has one, and text with none gives npos both ways.
    if (text.starts_with('[') || text.find(':') != text.rfind(':')) {
        error = "IPv6 addresses such as " + quoted +
                " cannot be joined: the game plays over IPv4 (give an "
                "IPv4 address or a host name)";
        return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    NetAddress address{std::string(text.substr(0, colon)), default_port};
    bool good = !address.host.empty();
    if (colon != std::string_view::npos) {
        const std::string_view port_text = text.substr(colon + 1);
        unsigned port = 0;
        // The port must use all the text after the colon and lie in 1 to 65535: "host:",
        // "host:80x", "host:0" and "host:70000" each fail.
        const auto [end, failure] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        good = good && failure == std::errc{} && end == port_text.data() + port_text.size() && port >= 1 &&
               port <= 65535;
        address.port = static_cast<std::uint16_t>(port);
    }
    if (!good) {
        error = "bad address " + quoted + " for " + std::string(option) +
                " (HOST or HOST:PORT, the port 1 to 65535)";
        return std::nullopt;
    }
    return address;
}

std::string address_text(const NetAddress& address, std::uint16_t default_port) {
    return address.port == default_port ? address.host : address.host + ":" + std::to_string(address.port);
}

std::optional<std::string> typed_code(std::string_view typed) {
    std::string code;
    for (const char c : typed) {
        if (c == '-' || c == ' ') continue;
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (kCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
        code += upper;
        if (code.size() > kCodeLength) return std::nullopt;
    }
    if (code.size() != kCodeLength) return std::nullopt;
    return code;
}

bool set_join(OnlineOptions& options, std::string_view text, std::string& error) {
    // A code is tried first and leaves `error` untouched; the text is kept as typed for
    // plan_online to read again.
    if (!typed_code(text) && !parse_net_address(text, kDefaultPort, "--join", error)) return false;
    options.join = std::string(text);
    return true;
}

bool set_relay(OnlineOptions& options, std::string_view text, std::string& error) {
    // A failed parse also clears any relay set before.
    options.relay = parse_net_address(text, kDefaultRelayPort, "--relay", error);
    return options.relay.has_value();
}

std::optional<OnlinePlan> plan_online(const OnlineOptions& options, std::string& error) {
    using Way = OnlinePlan::Way;
    // --host wins over --join. It opens a room at the relay only when no port was given, and
    // otherwise hosts directly with an empty host name.
    if (options.host_port) {
        if (options.relay && !options.port_given) return OnlinePlan{Way::open_room, *options.relay, {}};
        return OnlinePlan{Way::host, {"", *options.host_port}, {}};
    }
    const std::string& join = options.join.value_or("");
    if (typed_code(join)) {
        if (options.relay) return OnlinePlan{Way::join_room, *options.relay, join};
        error = "'" + join +
                "' is a room's code: say where its relay is, with --relay HOST[:PORT] or the "
                "settings' [online] relay";
        return std::nullopt;
    }
    const std::optional<NetAddress> address = parse_net_address(join, kDefaultPort, "--join", error);
    if (!address) return std::nullopt;
    return OnlinePlan{Way::join, *address, {}};
}

}  // namespace vuro
