#include "relay/websocket_relay.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/relay_messages.h"

namespace vuro::relay {
namespace {

// A member that sends nothing for this long is pinged; one that answers
// nothing for as long again is let go.
constexpr std::uint16_t kPingAfterSeconds = 5;
constexpr std::uint16_t kHangUpAfterSeconds = 10;
// Header tables: how many requests are read at once; the others wait their turn.
constexpr unsigned short kHeaderTables = 256;
constexpr unsigned short kHeaderBytes = 4096;
// How long stopping waits for the browsers' connections to close.
constexpr auto kStopWait = std::chrono::milliseconds(200);

lws_retry_bo_t idle_policy() {
    lws_retry_bo_t policy{};
    policy.secs_since_valid_ping = kPingAfterSeconds;
    policy.secs_since_valid_hangup = kHangUpAfterSeconds;
    return policy;
}
const lws_retry_bo_t kIdlePolicy = idle_policy();

// libwebsockets' own errors, on standard error as the relay's lines are.
void log_library_error(int, const char* line) {
    std::fprintf(stderr, "libwebsockets: %s", line);
}

Origin origin_of(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
        PublicAddress seen;
        std::memcpy(seen.ip.data(), &ipv4.sin_addr, seen.ip.size());
        seen.port = ntohs(ipv4.sin_port);
        return seen;
    }
    const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
    const std::span<const std::uint8_t, 16> ip(ipv6.sin6_addr.s6_addr, 16);
    if (!IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) return Origin::ipv6(ip, ntohs(ipv6.sin6_port));
    PublicAddress seen;  // an IPv4 peer of a socket listening on both
    std::memcpy(seen.ip.data(), ip.data() + 12, seen.ip.size());
    seen.port = ntohs(ipv6.sin6_port);
    return seen;
}

std::optional<Origin> peer_of(lws* wsi) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
    if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return {};
    return origin_of(address);
}

bool speaks_relay(lws* wsi) {
    const lws_protocols* protocol = lws_get_protocol(wsi);
    return protocol && protocol->name && std::strcmp(protocol->name, kWebSocketProtocol) == 0;
}

std::string request_path(lws* wsi) {
    std::array<char, kHeaderBytes> path{};
    if (lws_hdr_copy(wsi, path.data(), static_cast<int>(path.size()), WSI_TOKEN_GET_URI) < 0) return "";
    return path.data();
}

}  // namespace

struct WebSocketRelay::Tick {
    lws_sorted_usec_list_t timer{};
    WebSocketRelay* relay;
};

// The one entry libwebsockets calls, for every protocol of the relay.
struct WebSocketCallbacks {
    static int callback(lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) {
        lws_context* context = lws_get_context(wsi);
        auto* relay = context ? static_cast<WebSocketRelay*>(lws_context_user(context)) : nullptr;
        return relay ? relay->handle(wsi, reason, in, len) : 0;
    }
    static void tick(lws_sorted_usec_list_t* timer) {
        reinterpret_cast<WebSocketRelay::Tick*>(timer)->relay->on_tick();
    }
};

namespace {

lws_protocols protocol(const char* name, std::size_t rx_buffer_size = 0) {
    lws_protocols protocol{};
    protocol.name = name;
    protocol.callback = WebSocketCallbacks::callback;
    protocol.rx_buffer_size = rx_buffer_size;
    return protocol;
}

// HTTP first (the protocol every connection starts with), then the
// browsers' relay, whose messages come in pieces of at most a frame, then
// the other transport's socket.
const lws_protocols kProtocols[] = {
    protocol("http"),
    protocol(kWebSocketProtocol, net::kMaxRelayFrameSize),
    protocol("beside"),
    {},
};

}  // namespace

WebSocketRelay::WebSocketRelay(RoomRegistry& registry, std::optional<WebFiles> web, WebSocketBounds bounds)
    : registry_(registry), web_(std::move(web)), bounds_(bounds), tick_(std::make_unique<Tick>()) {
    tick_->relay = this;
}

WebSocketRelay::~WebSocketRelay() {
    if (context_) lws_context_destroy(context_);
}

std::string WebSocketRelay::listen(std::uint16_t port, std::uint32_t ip) {
    if (context_) return "the relay is already listening on TCP";
    lws_set_log_level(LLL_ERR, log_library_error);
    char interface[INET_ADDRSTRLEN] = "";
    if (ip != 0) inet_ntop(AF_INET, &ip, interface, sizeof interface);
    lws_context_creation_info info{};
    info.port = port;
    info.iface = ip != 0 ? interface : nullptr;
    info.protocols = kProtocols;
    info.user = this;
    info.uid = -1;
    info.gid = -1;
    info.fd_limit_per_thread = static_cast<unsigned>(bounds_.connections + 64);  // and the relay's own
    info.timeout_secs = bounds_.handshake_seconds;
    info.timeout_secs_ah_idle = bounds_.handshake_seconds;
    info.keepalive_timeout = static_cast<int>(bounds_.handshake_seconds);
    info.max_http_header_pool = kHeaderTables;
    info.max_http_header_data = kHeaderBytes;
    info.retry_and_idle_policy = &kIdlePolicy;
    context_ = lws_create_context(&info);
    lws_vhost* vhost = context_ ? lws_get_vhost_by_name(context_, "default") : nullptr;
    const int listening = vhost ? lws_get_vhost_listen_port(vhost) : 0;
    if (listening <= 0) {
        if (context_) lws_context_destroy(context_);
        context_ = nullptr;
        return "cannot listen on TCP port " + std::to_string(port) + ": is another program there?";
    }
    port_ = static_cast<std::uint16_t>(listening);
    lws_sul_schedule(context_, 0, &tick_->timer, WebSocketCallbacks::tick, kTickMs * LWS_US_PER_MS);
    return "";
}

void WebSocketRelay::serve_beside(int socket, std::function<void()> serve) {
    if (!context_) return;
    serve_beside_ = std::move(serve);
    // A copy of the socket, which libwebsockets closes with its connection.
    lws_sock_file_fd_type watched{};
    watched.filefd = dup(socket);
    lws_adopt_descriptor_vhost(lws_get_vhost_by_name(context_, "default"), LWS_ADOPT_RAW_FILE_DESC, watched,
                               "beside", nullptr);
}

// A turn lasts kTurnGapUs at least, its wait included: one done sooner
// rests out the rest, and what comes meanwhile is served by the next turn
// together. (A timer of libwebsockets due in under a millisecond would have
// it poll without rest instead.)
void WebSocketRelay::service() {
    if (!context_) return;
    const auto turn_end = std::chrono::steady_clock::now() + std::chrono::microseconds(kTurnGapUs);
    lws_service(context_, 0);
    std::this_thread::sleep_until(turn_end);
}

void WebSocketRelay::on_tick() {
    if (serve_beside_) serve_beside_();
    registry_.expire();
    lws_sul_schedule(context_, 0, &tick_->timer, WebSocketCallbacks::tick, kTickMs * LWS_US_PER_MS);
}

void WebSocketRelay::stop() {
    if (!context_) return;
    for (auto& [wsi, connection] : connections_) {
        connection.member = 0;
        if (speaks_relay(wsi)) {
            lws_close_reason(wsi, LWS_CLOSE_STATUS_GOINGAWAY, nullptr, 0);
            close_when_sent(wsi, connection);
        }
    }
    members_.clear();
    registry_.close_all();
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (std::chrono::steady_clock::now() < deadline &&
           std::any_of(connections_.begin(), connections_.end(),
                       [](const auto& entry) { return entry.second.closing; }))
        lws_service(context_, 0);
    lws_sul_cancel(&tick_->timer);
    lws_context_destroy(context_);
    context_ = nullptr;
}

int WebSocketRelay::handle(lws* wsi, int reason, void* in, std::size_t len) {
    switch (reason) {
        case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED:
            return admit(wsi) ? 0 : -1;
        case LWS_CALLBACK_WSI_DESTROY:
            forget(wsi);
            return 0;
        case LWS_CALLBACK_HTTP:
            return serve_http(wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_FILE_COMPLETION:
            return lws_http_transaction_completed(wsi) ? -1 : 0;
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
            return upgrade_allowed(wsi) ? 0 : -1;
        case LWS_CALLBACK_ESTABLISHED:
            if (Connection* connection = connection_of(wsi)) {
                connection->member = registry_.connected(*this, connection->origin);
                members_[connection->member] = wsi;
            }
            return 0;
        case LWS_CALLBACK_RECEIVE:
            if (Connection* connection = connection_of(wsi))
                return received(wsi, *connection, static_cast<const std::uint8_t*>(in), len);
            return -1;
        case LWS_CALLBACK_SERVER_WRITEABLE:
            if (Connection* connection = connection_of(wsi)) return writeable(wsi, *connection);
            return -1;
        case LWS_CALLBACK_RAW_RX_FILE:
            if (serve_beside_) serve_beside_();
            return 0;
        default:
            return 0;
    }
}

// A new TCP connection, counted in all and by its address; refused past
// the bounds.
bool WebSocketRelay::admit(lws* wsi) {
    const std::optional<Origin> origin = peer_of(wsi);
    if (!origin || connections_.size() >= bounds_.connections) return false;
    const auto counted = per_address_.find(origin->key);
    if (counted != per_address_.end() && counted->second >= bounds_.connections_per_address) return false;
    ++per_address_[origin->key];
    connections_.emplace(wsi, Connection{*origin});
    return true;
}

// The connection has gone: its member too, if it was one.
void WebSocketRelay::forget(lws* wsi) {
    const auto found = connections_.find(wsi);
    if (found == connections_.end()) return;
    const MemberId member = found->second.member;
    const std::uint64_t key = found->second.origin.key;
    connections_.erase(found);
    if (--per_address_.at(key) == 0) per_address_.erase(key);
    if (member == 0) return;
    members_.erase(member);
    registry_.disconnected(member);
}

// Only /relay becomes a WebSocket, and only for the relay's subprotocol.
bool WebSocketRelay::upgrade_allowed(lws* wsi) const {
    return speaks_relay(wsi) && request_path(wsi) == kWebSocketPath;
}

int WebSocketRelay::serve_http(lws* wsi, const char* path) {
    const bool read_only =
        lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) > 0 || lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
    const std::optional<WebFile> file = web_ && read_only ? web_->find(path) : std::nullopt;
    if (!file) {
        if (lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr)) return -1;
        return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    const int served = lws_serve_http_file(wsi, file->path.c_str(), file->type, nullptr, 0);
    if (served < 0) return -1;
    return served > 0 && lws_http_transaction_completed(wsi) ? -1 : 0;
}

// A piece of a message: a binary message, whole, is one frame for the
// registry; a text message is garbage; a message longer than a frame closes
// the connection as soon as it is known to be.
int WebSocketRelay::received(lws* wsi, Connection& connection, const std::uint8_t* bytes, std::size_t size) {
    if (lws_is_first_fragment(wsi)) {
        connection.message.clear();
        connection.message_size = 0;
        connection.text = !lws_frame_is_binary(wsi);
    }
    connection.message_size += size;
    if (connection.message_size > net::kMaxRelayFrameSize) {
        registry_.count_dropped(Dropped::too_long);
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
    }
    if (!connection.text) connection.message.insert(connection.message.end(), bytes, bytes + size);
    if (!lws_is_final_fragment(wsi)) return 0;
    if (connection.text)
        registry_.count_dropped(Dropped::garbage);
    else if (connection.member != 0)
        registry_.received(connection.member, connection.message);
    return 0;
}

// One frame at a time, as the socket takes them; a connection let go
// closes once its last frame has gone.
int WebSocketRelay::writeable(lws* wsi, Connection& connection) {
    if (!connection.outgoing.empty()) {
        std::vector<std::uint8_t>& frame = connection.outgoing.front();
        const std::size_t size = frame.size() - LWS_PRE;
        if (lws_write(wsi, frame.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size))
            return -1;
        connection.outgoing_bytes -= size;
        connection.outgoing.pop_front();
    }
    if (!connection.outgoing.empty()) {
        lws_callback_on_writable(wsi);
        return 0;
    }
    return connection.closing ? -1 : 0;
}

void WebSocketRelay::send(MemberId member, std::span<const std::uint8_t> frame) {
    const auto found = members_.find(member);
    if (found == members_.end()) return;
    lws* wsi = found->second;
    Connection& connection = connections_.at(wsi);
    if (connection.outgoing_bytes + frame.size() > bounds_.waiting_bytes) {
        // It reads too little to play: it goes as soon as libwebsockets
        // next looks, not in the midst of the registry's work.
        lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        return;
    }
    std::vector<std::uint8_t> bytes(LWS_PRE + frame.size());
    std::copy(frame.begin(), frame.end(), bytes.begin() + LWS_PRE);
    connection.outgoing.push_back(std::move(bytes));
    connection.outgoing_bytes += frame.size();
    lws_callback_on_writable(wsi);
}

void WebSocketRelay::let_go(MemberId member) {
    const auto found = members_.find(member);
    if (found == members_.end()) return;
    lws* wsi = found->second;
    members_.erase(found);
    Connection& connection = connections_.at(wsi);
    connection.member = 0;
    close_when_sent(wsi, connection);
}

// Closes once what waits has been sent, or after the handshake's time if
// the browser reads nothing.
void WebSocketRelay::close_when_sent(lws* wsi, Connection& connection) {
    connection.closing = true;
    lws_set_timeout(wsi, PENDING_TIMEOUT_CLOSE_SEND, static_cast<int>(bounds_.handshake_seconds));
    lws_callback_on_writable(wsi);
}

WebSocketRelay::Connection* WebSocketRelay::connection_of(lws* wsi) {
    const auto found = connections_.find(wsi);
    return found == connections_.end() ? nullptr : &found->second;
}

}  // namespace vuro::relay
