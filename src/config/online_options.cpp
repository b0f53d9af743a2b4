#include "config/online_options.h"

#include <charconv>

namespace vuro {

std::optional<JoinAddress> parse_join_address(std::string_view text, std::string& error) {
    const std::string quoted = "'" + std::string(text) + "'";
    if (text.starts_with('[') || text.find(':') != text.rfind(':')) {
        error = "IPv6 addresses such as " + quoted +
                " cannot be joined: the game plays over IPv4 (give an "
                "IPv4 address or a host name)";
        return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    JoinAddress address{std::string(text.substr(0, colon))};
    bool good = !address.host.empty();
    if (colon != std::string_view::npos) {
        const std::string_view port_text = text.substr(colon + 1);
        unsigned port = 0;
        const auto [end, failure] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        good = good && failure == std::errc{} && end == port_text.data() + port_text.size() && port >= 1 &&
               port <= 65535;
        address.port = static_cast<std::uint16_t>(port);
    }
    if (!good) {
        error = "bad address " + quoted + " for --join (HOST or HOST:PORT, the port 1 to 65535)";
        return std::nullopt;
    }
    return address;
}

}  // namespace vuro
