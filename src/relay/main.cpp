// vurorudeva-relay: pairs two games by a room code and hands each one's
// frames to the other, for friends whose games cannot reach each other
// (each behind a home router that opens no port).
//
//   vurorudeva-relay [--port PORT] [--log-addresses]
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "config/online_options.h"
#include "net/relay_messages.h"
#include "relay/enet_relay.h"
#include "relay/room_registry.h"

namespace {

constexpr int kBadUsage = 2;
constexpr std::uint32_t kServiceSliceMs = 100;  // how soon a signal is noticed

const char* const kUsage =
    "Usage: vurorudeva-relay [OPTION]...\n"
    "Pairs two games of Vurorudeva Rov!! by a room code and passes their messages\n"
    "between them, for friends whose games cannot reach each other.\n"
    "\n"
    "  --port PORT      listen on UDP port PORT (29171 unless given; 0 for any\n"
    "                   free port, which the first line names)\n"
    "  --log-addresses  name the players' addresses in the log\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and the relay protocol, and exit\n"
    "\n"
    "Standard error has a line for each room opened, paired and closed. SIGINT or\n"
    "SIGTERM stops the relay, which then prints what it did in one line.\n";

struct Options {
    std::uint16_t port = vuro::kDefaultRelayPort;
    bool log_addresses = false;
    bool help = false;
    bool version = false;
};

volatile std::sig_atomic_t stopping = 0;

void stop_on_signal(int) {
    stopping = 1;
}

// The options, or nothing when they are wrong (with a sentence on why).
std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string_view option = argument.substr(0, equals);
        const bool joined = equals != std::string_view::npos;
        if ((option == "--help" || option == "--version") && !joined) {
            if (argc > 2) {
                error = std::string(option) + " stands alone";
                return std::nullopt;
            }
            (option == "--help" ? options.help : options.version) = true;
        } else if (option == "--log-addresses" && !joined) {
            options.log_addresses = true;
        } else if (option == "--port" && (joined || i + 1 < argc)) {
            const std::string_view value = joined ? argument.substr(equals + 1) : argv[++i];
            const auto [end, failure] =
                std::from_chars(value.data(), value.data() + value.size(), options.port);
            if (failure != std::errc{} || end != value.data() + value.size() || value.empty()) {
                error = "--port needs a port: 0 to 65535";
                return std::nullopt;
            }
        } else {
            error = "unexpected argument '" + std::string(argument) + "'";
            return std::nullopt;
        }
    }
    return options;
}

void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

int serve(const Options& options) {
    vuro::relay::RoomRegistry registry({.log = say, .log_addresses = options.log_addresses});
    vuro::relay::EnetRelay relay(registry);
    if (const std::string error = relay.listen(options.port); !error.empty()) {
        say("vurorudeva-relay: " + error);
        return 1;
    }
    say("listening on UDP port " + std::to_string(relay.port()));
    while (!stopping) relay.service(kServiceSliceMs);
    relay.stop();
    say("stopped: " + describe(registry.counters()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = parse_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vurorudeva-relay: %s\nTry 'vurorudeva-relay --help'.\n", error.c_str());
        return kBadUsage;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("vurorudeva-relay %s\nrelay protocol %u\n", VURO_VERSION,
                    unsigned{vuro::net::kRelayProtocol});
        return 0;
    }
    struct sigaction action {};
    action.sa_handler = stop_on_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        say(std::string("vurorudeva-relay: ") + failure.what());
        return 1;
    }
}
