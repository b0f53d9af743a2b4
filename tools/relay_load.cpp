// Many rooms at once through vurorudeva-relay on this machine, each member
// forwarding frames as a game does in a busy match (about 15 a second of
// about 30 bytes: its keys as they come, its frontier every tenth of a
// second when no key went with it, a hash of the game every second),
// with what the relay costs: its CPU (from /proc/PID/stat), its memory
// (VmRSS, and what each member adds to it), and the delay it adds to a frame
// (round trips of one frame through the relay and directly, measured on the
// side by a thread of their own while the load runs). The members are ENet
// games, or with --websocket browsers on the relay's WebSocket side (and the
// direct round trips go over TCP).
//
//   relay_load --relay PROGRAM [--rooms N] [--seconds S] [--rate HZ] [--size BYTES] [--websocket] [--check]
//
// Starts the relay on a free port of 127.0.0.1, each room's two members
// from an address of their own in 127.0.0.0/8 (the relay counts rooms by
// address). Every frame carries its number and a pattern, so that every
// member checks that its friend's frames all came, in order and intact.
// With --check, exits 1 when any did not, when the relay's counters differ
// from what was sent, or when its memory grew during the load.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/relay_messages.h"
#include "websocket_client.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

using vuro::tools::WebSocketClient;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace vuro::net;

struct Options {
    std::string relay;
    int rooms = 1000;
    double seconds = 30;
    double rate = 15;
    std::size_t size = 30;
    bool websocket = false;
    bool check = false;
};

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uint32_t ip_of(int network, int number) {
    return htonl(static_cast<std::uint32_t>(127 << 24 | network << 16 | number));
}

// ---- The relay, as a process of its own ----

std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class RelayProcess {
public:
    RelayProcess(const std::string& program, std::uint16_t port) {
        char log_name[] = "/tmp/relay-load-XXXXXX";
        const int log = mkstemp(log_name);
        log_ = log_name;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(log, STDERR_FILENO);
            const std::string port_text = std::to_string(port);
            execl(program.c_str(), program.c_str(), "--port", port_text.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(log);
    }
    ~RelayProcess() {
        if (pid_ > 0) stop();
        unlink(log_.c_str());
    }

    pid_t pid() const { return pid_; }
    std::string said() const {
        std::ifstream file(log_);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    bool listening() const {
        for (int i = 0; i < 100 && said().find("listening on ") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return said().find("listening on ") != std::string::npos;
    }
    // Stops it as systemd would; its exit status.
    int stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The CPU it has used so far, in seconds.
    double cpu_seconds() const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));  // after the name, which may hold spaces
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // How long it has waited for a CPU while it could run, in seconds
    // (the machine's other work takes its turns too).
    double waiting_seconds() const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/schedstat");
        unsigned long long running_ns = 0, waiting_ns = 0;
        file >> running_ns >> waiting_ns;
        return static_cast<double>(waiting_ns) / 1e9;
    }
    // A line of /proc/PID/status, in kB ("VmRSS", "VmHWM").
    long memory_kb(const std::string& name) const {
        std::ifstream file("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(file, line);)
            if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
        return -1;
    }

private:
    pid_t pid_ = 0;
    std::string log_;
};

// ---- A member: one game's ENet host and its connection to the relay, or a browser's WebSocket ----

struct Member {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::unique_ptr<WebSocketClient> browser;
    std::uint32_t ip = 0;
    int friend_index = 0;
    bool opens = false;  // opens the room; its friend joins
    bool connected = false, paired = false, joined = false, closed = false;
    std::string code;
    std::uint32_t sent = 0, received = 0;
    int faults = 0;  // frames missing, out of order or changed, refusals, disconnections
    double next_send_s = 0;
};

void send_frame(ENetPeer* peer, const Bytes& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

std::uint8_t pattern(std::uint32_t number, std::size_t at) {
    return static_cast<std::uint8_t>(number * 31 + at);
}

// A Forward of `size` payload bytes: its number, little-endian, then the pattern.
Bytes numbered_frame(std::uint32_t number, std::size_t size) {
    Bytes frame(1 + size);
    frame[0] = static_cast<std::uint8_t>(RelayKind::forward);
    for (std::size_t i = 0; i < 4; ++i) frame[1 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    for (std::size_t at = 5; at < frame.size(); ++at) frame[at] = pattern(number, at);
    return frame;
}

class Load {
public:
    Load(const Options& options, std::uint16_t relay_port) : options_(options), members_(2 * options.rooms) {
        relay_ = ENetAddress{.host = htonl(INADDR_LOOPBACK), .port = relay_port};
        epoll_ = epoll_create1(0);
        for (int i = 0; i < static_cast<int>(members_.size()); ++i) {
            Member& member = members_[static_cast<std::size_t>(i)];
            // Each room from an address of its own: the relay counts rooms by address.
            member.ip = ip_of(1 + i % 2, i / 2 + 1);
            member.opens = i % 2 == 0;
            member.friend_index = i ^ 1;
            if (options.websocket) continue;  // its connection is made when pairing
            const ENetAddress here{.host = member.ip, .port = 0};
            member.host = enet_host_create(&here, 1, 1, 0, 0);
            if (!member.host) continue;
            member.host->checksum = enet_crc32;
            watch(i, member.host->socket);
        }
    }
    ~Load() {
        for (Member& member : members_)
            if (member.host) enet_host_destroy(member.host);
        close(epoll_);
    }

    bool created() const {
        return options_.websocket ||
               std::all_of(members_.begin(), members_.end(), [](const Member& m) { return m.host; });
    }

    // Connects every member, a batch at a time, and pairs the rooms.
    bool pair(double limit_s) {
        const auto start = Clock::now();
        std::size_t next = 0;
        while (since(start) < limit_s) {
            for (int i = 0; i < 50 && next < members_.size(); ++i, ++next) connect(next);
            serve_all();
            serve_ready(10);
            if (next == members_.size() && everyone([](const Member& m) { return m.paired; })) return true;
        }
        return false;
    }

    // Every member sends its frames at the rate for `seconds`, each at a
    // phase of its own.
    void run(double seconds) {
        const double period = 1 / options_.rate;
        for (std::size_t i = 0; i < members_.size(); ++i)
            members_[i].next_send_s = period * static_cast<double>(i) / static_cast<double>(members_.size());
        const auto start = Clock::now();
        double next_sweep_s = 0;
        while (since(start) < seconds) {
            const double now = since(start);
            for (Member& member : members_) {
                if (now < member.next_send_s || !member.paired) continue;
                send(member, numbered_frame(++member.sent, options_.size));
                member.next_send_s += period;
            }
            if (now >= next_sweep_s) {  // ENet's timers: acknowledgements, pings, resends
                serve_all();
                next_sweep_s = now + 0.05;
            }
            serve_ready(1);
        }
    }

    // Serves until every frame sent has come, or `limit_s` has passed.
    bool drain(double limit_s) {
        const auto start = Clock::now();
        while (since(start) < limit_s) {
            serve_all();
            if (everyone([&](const Member& m) { return m.received == members_[m.friend_index].sent; }))
                return true;
            serve_ready(10);
        }
        return false;
    }

    std::uint64_t frames_sent() const {
        std::uint64_t sent = 0;
        for (const Member& member : members_) sent += member.sent;
        return sent;
    }
    std::uint64_t frames_received() const {
        std::uint64_t received = 0;
        for (const Member& member : members_) received += member.received;
        return received;
    }
    int faults() const {
        int faults = 0;
        for (const Member& member : members_) faults += member.faults;
        return faults;
    }

private:
    template <class Test>
    bool everyone(Test test) const {
        return std::all_of(members_.begin(), members_.end(), test);
    }

    void serve_all() {
        for (std::size_t i = 0; i < members_.size(); ++i) serve(i);
    }

    void serve_ready(int timeout_ms) {
        epoll_event ready[256];
        const int count = epoll_wait(epoll_, ready, 256, timeout_ms);
        for (int i = 0; i < count; ++i) serve(ready[i].data.u32);
    }

    void watch(int index, int socket) {
        epoll_event ready{.events = EPOLLIN, .data = {.u32 = static_cast<std::uint32_t>(index)}};
        epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &ready);
    }

    void connect(std::size_t index) {
        Member& member = members_[index];
        if (options_.websocket) {
            member.browser = std::make_unique<WebSocketClient>(relay_.port, member.ip);
            return watch(static_cast<int>(index), member.browser->socket());
        }
        member.peer = enet_host_connect(member.host, &relay_, 1, 0);
        enet_host_flush(member.host);
    }

    void send(Member& member, const Bytes& frame) {
        if (member.browser) return member.browser->send_binary(frame);
        send_frame(member.peer, frame);
        enet_host_flush(member.host);
    }

    void serve(std::size_t index) {
        Member& member = members_[index];
        if (options_.websocket) return serve_browser(member);
        ENetEvent event;
        while (enet_host_service(member.host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected(member);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) ++member.faults;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            heard(member, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
        }
    }

    void serve_browser(Member& member) {
        if (!member.browser) return;
        member.browser->read();
        if (!member.connected && member.browser->open()) connected(member);
        for (const Bytes& message : member.browser->messages) heard(member, message);
        member.browser->messages.clear();
        if (member.browser->closed() && !std::exchange(member.closed, true)) ++member.faults;
    }

    void connected(Member& member) {
        member.connected = true;
        if (member.opens) send(member, encode_relay_frame(OpenRoom{}));
        join_when_ready(member.opens ? members_[member.friend_index] : member);
    }

    // The friend joins once it is connected and the room has its code.
    void join_when_ready(Member& guest) {
        const Member& host = members_[guest.friend_index];
        if (!guest.connected || host.code.empty() || guest.joined) return;
        guest.joined = true;
        send(guest, encode_relay_frame(JoinRoom{kRelayProtocol, 0, host.code}));
    }

    void heard(Member& member, std::span<const std::uint8_t> bytes) {
        if (!bytes.empty() && bytes[0] == static_cast<std::uint8_t>(RelayKind::forward))
            return check_forward(member, bytes);
        const std::optional<RelayFrame> frame = decode_relay_frame(bytes);
        if (const auto* made = frame ? std::get_if<RoomMade>(&*frame) : nullptr) {
            member.code = made->code;
            join_when_ready(members_[member.friend_index]);
        } else if (frame && std::holds_alternative<Paired>(*frame)) {
            member.paired = true;
        } else {
            ++member.faults;
        }
    }

    void check_forward(Member& member, std::span<const std::uint8_t> bytes) {
        const std::uint32_t expected = ++member.received;
        if (bytes.size() != 1 + options_.size) return void(++member.faults);
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < 4; ++i) number |= std::uint32_t{bytes[1 + i]} << (8 * i);
        bool intact = number == expected;
        for (std::size_t at = 5; at < bytes.size() && intact; ++at) intact = bytes[at] == pattern(number, at);
        if (!intact) ++member.faults;
    }

    Options options_;
    ENetAddress relay_;
    std::vector<Member> members_;
    int epoll_ = -1;
};

// ---- The delay: round trips of one frame, through the relay and directly ----

// Two ENet hosts that bounce a frame back and forth; `a` times each round trip.
class Bounce {
public:
    Bounce(ENetHost* a, ENetHost* b) : a_(a), b_(b) {}

    // Sends from `a`, which `b` sends back; the round trip in microseconds.
    std::optional<double> round_trip(ENetPeer* from_a, const Bytes& frame) {
        const auto sent = Clock::now();
        send_frame(from_a, frame);
        enet_host_flush(a_);
        while (since(sent) < 1) {
            wait_for_either(5);
            if (ENetPeer* peer = arrival(b_)) {
                send_frame(peer, frame);
                enet_host_flush(b_);
            }
            if (arrival(a_)) return since(sent) * 1e6;
        }
        return std::nullopt;
    }

    // Serves both until `done`, for at most `limit_s`.
    template <class Done>
    bool serve_until(Done done, double limit_s) {
        const auto start = Clock::now();
        while (!done() && since(start) < limit_s) {
            wait_for_either(5);
            arrival(a_);
            arrival(b_);
        }
        return done();
    }

    std::vector<Bytes> heard_by_a, heard_by_b;

private:
    void wait_for_either(int timeout_ms) {
        pollfd fds[] = {{a_->socket, POLLIN, 0}, {b_->socket, POLLIN, 0}};
        poll(fds, 2, timeout_ms);
    }
    // The peer a frame came from, or nullptr; what came is kept.
    ENetPeer* arrival(ENetHost* host) {
        ENetEvent event;
        ENetPeer* from = nullptr;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            (host == a_ ? heard_by_a : heard_by_b)
                .emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            from = event.peer;
        }
        return from;
    }

    ENetHost* a_;
    ENetHost* b_;
};

ENetHost* checked_host(std::uint32_t ip) {
    const ENetAddress here{.host = ip, .port = 0};
    ENetHost* host = enet_host_create(&here, 1, 1, 0, 0);
    if (host) host->checksum = enet_crc32;
    return host;
}

struct Delays {
    std::vector<double> relayed_us, direct_us;
    std::size_t relayed_tries = 0;  // a trip that took over a second is tried, not timed
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// Round trips of a game's frame, alternately through a room of the relay
// and directly between two ENet hosts, 20 a second until `stop`.
void measure_delays(std::uint16_t relay_port, std::size_t size, const std::atomic<bool>& stop,
                    Delays& delays) {
    ENetHost* a = checked_host(ip_of(3, 1));
    ENetHost* b = checked_host(ip_of(3, 2));
    ENetHost* listener = checked_host(ip_of(4, 1));
    ENetHost* direct = checked_host(ip_of(4, 2));
    const ENetAddress relay{.host = htonl(INADDR_LOOPBACK), .port = relay_port};
    ENetPeer* a_to_relay = enet_host_connect(a, &relay, 1, 0);
    ENetPeer* b_to_relay = enet_host_connect(b, &relay, 1, 0);
    ENetPeer* to_listener = enet_host_connect(direct, &listener->address, 1, 0);
    Bounce relayed(a, b), straight(direct, listener);

    const auto connected = [](ENetPeer* peer) { return peer->state == ENET_PEER_STATE_CONNECTED; };
    relayed.serve_until([&] { return connected(a_to_relay) && connected(b_to_relay); }, 5);
    send_frame(a_to_relay, encode_relay_frame(OpenRoom{}));
    relayed.serve_until([&] { return !relayed.heard_by_a.empty(); }, 5);
    const auto made = decode_relay_frame(relayed.heard_by_a.back());
    const std::string code =
        made && std::holds_alternative<RoomMade>(*made) ? std::get<RoomMade>(*made).code : "";
    send_frame(b_to_relay, encode_relay_frame(JoinRoom{kRelayProtocol, 0, code}));
    relayed.serve_until([&] { return relayed.heard_by_a.size() == 2 && relayed.heard_by_b.size() == 1; }, 5);
    straight.serve_until([&] { return connected(to_listener); }, 5);

    const Bytes frame = numbered_frame(1, size);
    while (!stop) {
        ++delays.relayed_tries;
        if (const auto us = relayed.round_trip(a_to_relay, frame)) delays.relayed_us.push_back(*us);
        if (const auto us = straight.round_trip(to_listener, frame)) delays.direct_us.push_back(*us);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (ENetHost* host : {a, b, listener, direct}) enet_host_destroy(host);
}

// Round trips of a browser's frame, alternately through a room of the
// relay's WebSocket side and directly over a TCP connection, 20 a second
// until `stop`.
class WebSocketBounce {
public:
    explicit WebSocketBounce(std::uint16_t relay_port)
        : a_(relay_port, ip_of(3, 1)), b_(relay_port, ip_of(3, 2)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        direct_ = std::make_unique<vuro::tools::TcpConnection>(ntohs(address.sin_port), ip_of(4, 2));
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 1000) == 1) echo_ = accept(listener_, nullptr, nullptr);
    }
    ~WebSocketBounce() {
        if (echo_ >= 0) close(echo_);
        close(listener_);
    }

    // Pairs the two browsers in a room.
    bool pair() {
        if (echo_ < 0) return false;
        if (!wait([&] { return a_.open() && b_.open(); })) return false;
        a_.send_binary(encode_relay_frame(OpenRoom{}));
        if (!wait([&] { return !a_.messages.empty(); })) return false;
        const auto made = decode_relay_frame(a_.messages.back());
        if (!made || !std::holds_alternative<RoomMade>(*made)) return false;
        b_.send_binary(encode_relay_frame(JoinRoom{kRelayProtocol, 0, std::get<RoomMade>(*made).code}));
        const bool paired = wait([&] { return a_.messages.size() == 2 && b_.messages.size() == 1; });
        a_.messages.clear();
        b_.messages.clear();
        return paired;
    }

    // From `a` through the room to `b`, which sends it back; in microseconds.
    std::optional<double> relayed(const Bytes& frame) {
        const auto sent = Clock::now();
        a_.send_binary(frame);
        if (!wait([&] { return !b_.messages.empty(); })) return std::nullopt;
        b_.send_binary(b_.messages.front());
        b_.messages.clear();
        if (!wait([&] { return !a_.messages.empty(); })) return std::nullopt;
        a_.messages.clear();
        return since(sent) * 1e6;
    }

    // The same bytes over the direct connection and back.
    std::optional<double> direct(const Bytes& frame) {
        const auto sent = Clock::now();
        direct_->send(frame);
        Bytes echoed(frame.size());
        std::size_t got = 0;
        while (got < echoed.size() && since(sent) < 1) {
            pollfd ready{echo_, POLLIN, 0};
            poll(&ready, 1, 5);
            const ssize_t size = recv(echo_, echoed.data() + got, echoed.size() - got, MSG_DONTWAIT);
            if (size > 0) got += static_cast<std::size_t>(size);
        }
        if (got < echoed.size() || ::send(echo_, echoed.data(), echoed.size(), MSG_NOSIGNAL) < 0)
            return std::nullopt;
        while (direct_->received.size() < frame.size() && since(sent) < 1) {
            pollfd ready{direct_->socket(), POLLIN, 0};
            poll(&ready, 1, 5);
            direct_->read();
        }
        if (direct_->received.size() < frame.size()) return std::nullopt;
        direct_->received.clear();
        return since(sent) * 1e6;
    }

private:
    template <class Done>
    bool wait(Done done) {
        const auto start = Clock::now();
        while (!done() && since(start) < 5) {
            pollfd ready[] = {{a_.socket(), POLLIN, 0}, {b_.socket(), POLLIN, 0}};
            poll(ready, 2, 5);
            a_.read();
            b_.read();
        }
        return done();
    }

    WebSocketClient a_, b_;
    int listener_ = -1, echo_ = -1;
    std::unique_ptr<vuro::tools::TcpConnection> direct_;
};

void measure_websocket_delays(std::uint16_t relay_port, std::size_t size, const std::atomic<bool>& stop,
                              Delays& delays) {
    WebSocketBounce bounce(relay_port);
    const bool paired = bounce.pair();
    const Bytes frame = numbered_frame(1, size);
    while (paired && !stop) {
        ++delays.relayed_tries;
        if (const auto us = bounce.relayed(frame)) delays.relayed_us.push_back(*us);
        if (const auto us = bounce.direct(frame)) delays.direct_us.push_back(*us);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// ---- The run ----

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--check") {
            options.check = true;
        } else if (option == "--websocket") {
            options.websocket = true;
        } else if (option == "--relay" && has_value) {
            options.relay = argv[++i];
        } else if (option == "--rooms" && has_value) {
            options.rooms = std::atoi(argv[++i]);
        } else if (option == "--seconds" && has_value) {
            options.seconds = std::atof(argv[++i]);
        } else if (option == "--rate" && has_value) {
            options.rate = std::atof(argv[++i]);
        } else if (option == "--size" && has_value) {
            options.size = static_cast<std::size_t>(std::atoi(argv[++i]));
        } else {
            return false;
        }
    }
    return !options.relay.empty() && options.rooms >= 1 && options.rooms <= 2000 && options.seconds > 0 &&
           options.seconds <= 600 && options.rate > 0 && options.rate <= 200 && options.size >= 4 &&
           options.size <= kMaxMessageSize;
}

// Room for two sockets a member and a few more.
void raise_file_limit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

double megabytes(long kb) {
    return static_cast<double>(kb) / 1024;
}

double own_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The number before `label` in the relay's last line ("... 1234 frames forwarded; ...").
std::uint64_t counted(const std::string& said, const std::string& label) {
    const std::size_t end = said.rfind(" " + label);
    if (end == std::string::npos) return ~std::uint64_t{0};
    std::size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(said[begin - 1]))) --begin;
    std::uint64_t value = 0;
    std::from_chars(said.data() + begin, said.data() + end, value);
    return value;
}

int run(const Options& options) {
    raise_file_limit();
    if (enet_initialize() != 0) return 2;
    const std::uint16_t port = free_port();
    RelayProcess relay(options.relay, port);
    if (!relay.listening()) {
        std::printf("the relay did not start: %s\n", relay.said().c_str());
        return 1;
    }
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what) { faults.push_back(what); };
    const long rss_idle_kb = relay.memory_kb("VmRSS");

    Load load(options, port);
    if (!load.created()) fault("not every member's ENet host could be made (file descriptors?)");
    const auto pairing = Clock::now();
    if (!load.pair(30)) fault("not every room paired within 30 s");
    std::printf("rooms: %d (%d members, %s), paired in %.1f s\n", options.rooms, 2 * options.rooms,
                options.websocket ? "browsers over WebSocket" : "games over ENet", since(pairing));
    const long rss_paired_kb = relay.memory_kb("VmRSS");

    std::atomic<bool> stop_measuring{false};
    Delays delays;
    std::thread measuring(options.websocket ? measure_websocket_delays : measure_delays, port, options.size,
                          std::cref(stop_measuring), std::ref(delays));
    const double relay_cpu_before = relay.cpu_seconds(), own_cpu_before = own_cpu_seconds();
    const double relay_waiting_before = relay.waiting_seconds();
    const auto loading = Clock::now();
    load.run(options.seconds);
    const double loaded_s = since(loading);
    const double relay_cpu = relay.cpu_seconds() - relay_cpu_before;
    const double relay_waiting = relay.waiting_seconds() - relay_waiting_before;
    const double own_cpu = own_cpu_seconds() - own_cpu_before;
    stop_measuring = true;
    measuring.join();
    const long rss_loaded_kb = relay.memory_kb("VmRSS"), peak_kb = relay.memory_kb("VmHWM");
    if (!load.drain(5)) fault("not every frame came within 5 s of the last");

    const std::uint64_t sent = load.frames_sent(), received = load.frames_received();
    std::printf("frames: %llu sent (%.0f a second through the relay), %llu came, %d faults\n",
                static_cast<unsigned long long>(sent), static_cast<double>(sent) / loaded_s,
                static_cast<unsigned long long>(received), load.faults());
    std::printf(
        "relay CPU: %.1f %% of one core over %.1f s, %.1f us a frame; it waited for a CPU %.1f %% of the "
        "time "
        "(this tool: %.1f %% of one core)\n",
        100 * relay_cpu / loaded_s, loaded_s, 1e6 * relay_cpu / static_cast<double>(sent),
        100 * relay_waiting / loaded_s, 100 * own_cpu / loaded_s);
    std::printf(
        "relay memory: VmRSS %.1f MB listening, %.1f MB once paired (%.1f kB a member), %.1f MB after the "
        "load, peak %.1f MB\n",
        megabytes(rss_idle_kb), megabytes(rss_paired_kb),
        static_cast<double>(rss_paired_kb - rss_idle_kb) / (2.0 * options.rooms), megabytes(rss_loaded_kb),
        megabytes(peak_kb));
    const double relayed = percentile(delays.relayed_us, 0.5), direct = percentile(delays.direct_us, 0.5);
    std::printf(
        "round trip of a frame, median (99th percentile), %zu and %zu trips: through the relay %.0f us "
        "(%.0f), "
        "direct %.0f us (%.0f); the relay adds %.0f us each way\n",
        delays.relayed_us.size(), delays.direct_us.size(), relayed, percentile(delays.relayed_us, 0.99),
        direct, percentile(delays.direct_us, 0.99), (relayed - direct) / 2);

    const int status = relay.stop();
    const std::string said = relay.said();
    const std::size_t last_at = said.rfind("stopped:");
    const std::string last = last_at == std::string::npos ? "(no counters)\n" : said.substr(last_at);
    std::printf("the relay: %s", last.c_str());
    // The measuring room forwarded its own frames, one each way for each round trip.
    const std::uint64_t forwarded = counted(last, "frames forwarded");
    if (status != 0) fault("the relay ended with status " + std::to_string(status));
    if (received != sent || load.faults() != 0) fault("frames were lost, reordered or changed");
    if (forwarded < sent + 2 * delays.relayed_us.size() || forwarded > sent + 2 * delays.relayed_tries)
        fault("the relay counted other frames than were sent");
    for (const char* kind :
         {"garbage", "too long", "undecodable", "over the rate", "before pairing", "out of place"})
        if (counted(last, kind) != 0) fault(std::string("the relay dropped frames as ") + kind);
    // Under AddressSanitizer (this tool is built as the relay is) freed
    // memory is held back to catch its later use, so the relay's grows.
    if (!kUnderAddressSanitizer && rss_loaded_kb - rss_paired_kb > 8 * 1024)
        fault("the relay's memory grew by more than 8 MB under load");
    for (const std::string& what : faults) std::printf("FAULT: %s\n", what.c_str());
    return options.check && !faults.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: relay_load --relay PROGRAM [--rooms N (1..2000)] [--seconds S] [--rate HZ] "
                     "[--size BYTES (4..1024)] [--websocket] [--check]\n");
        return 2;
    }
    return run(options);
}
