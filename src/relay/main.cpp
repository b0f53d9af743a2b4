// vurorudeva-relay: pairs two games by a room code and hands each one's
// frames to the other, for friends whose games cannot reach each other
// (each behind a home router that opens no port): desktop games over UDP
// (ENet), browsers over WebSocket on the same TCP port, which with --web
// also serves the browser edition's files.
//
//   vurorudeva-relay [--port PORT] [--web DIR] [--log-addresses]
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <sys/resource.h>

#include "config/online_options.h"
#include "net/relay_messages.h"
#include "relay/enet_relay.h"
#include "relay/room_registry.h"
#include "relay/web_files.h"
#include "relay/websocket_relay.h"

namespace {

constexpr int kBadUsage = 2;

const char* const kUsage =
    "Usage: vurorudeva-relay [OPTION]...\n"
    "Pairs two games of Vurorudeva Rov!! by a room code and passes their messages\n"
    "between them, for friends whose games cannot reach each other.\n"
    "\n"
    "  --port PORT      listen on UDP port PORT for desktop games and on TCP port\n"
    "                   PORT for browsers (WebSocket, path /relay); 29171 unless\n"
    "                   given, 0 for any free port, which the first line names\n"
    "  --web DIR        serve the files of DIR over HTTP on the same TCP port: the\n"
    "                   browser edition (build-web/site/), index.html at /\n"
    "  --log-addresses  name the players' addresses in the log\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and the relay protocol, and exit\n"
    "\n"
    "Standard error has a line for each room opened, paired and closed. SIGINT or\n"
    "SIGTERM stops the relay, which then prints what it did in one line.\n";

struct Options {
    std::uint16_t port = vuro::kDefaultRelayPort;
    std::optional<std::string> web;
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
        if ((option == "--help" || option == "-h" || option == "--version") && !joined) {
            if (argc > 2) {
                error = std::string(option) + " stands alone";
                return std::nullopt;
            }
            (option == "--version" ? options.version : options.help) = true;
        } else if (option == "--log-addresses" && !joined) {
            options.log_addresses = true;
        } else if (option == "--web" && (joined || i + 1 < argc)) {
            options.web = joined ? argument.substr(equals + 1) : argv[++i];
            if (options.web->empty()) {
                error = "--web needs a folder";
                return std::nullopt;
            }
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

// Room for every WebSocket connection the relay takes, and its own files.
void raise_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Both transports in one loop: the WebSocket side waits on its connections
// and on ENet's socket, and services ENet when a datagram comes and on its
// tick.
int serve(const Options& options, std::optional<vuro::relay::WebFiles> web) {
    raise_file_limit();
    vuro::relay::RoomRegistry registry({.log = say, .log_addresses = options.log_addresses});
    vuro::relay::EnetRelay games(registry);
    vuro::relay::WebSocketRelay browsers(registry, std::move(web));
    std::string error = games.listen(options.port);
    if (error.empty()) error = browsers.listen(games.port());
    if (!error.empty()) {
        say("vurorudeva-relay: " + error);
        return 1;
    }
    browsers.serve_beside(games.socket(), [&] { games.service(0); });
    say("listening on UDP port " + std::to_string(games.port()) + " and TCP port " +
        std::to_string(browsers.port()) + (options.web ? ", serving " + *options.web : ""));
    while (!stopping) browsers.service();
    browsers.stop();
    games.stop();
    say("stopped: " + describe(registry.counters()));
    return 0;
}

int bad_usage(const std::string& error) {
    std::fprintf(stderr, "vurorudeva-relay: %s\nTry 'vurorudeva-relay --help'.\n", error.c_str());
    return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = parse_options(argc, argv, error);
    if (!options) return bad_usage(error);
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
    std::signal(SIGPIPE, SIG_IGN);  // a browser gone mid-write is an error to handle, not the end
    std::optional<vuro::relay::WebFiles> web;
    if (options->web && !(web = vuro::relay::WebFiles::open(*options->web, error))) return bad_usage(error);
    try {
        return serve(*options, std::move(web));
    } catch (const std::exception& failure) {
        say(std::string("vurorudeva-relay: ") + failure.what());
        return 1;
    }
}
