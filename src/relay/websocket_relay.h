// The relay's WebSocket transport: the browser edition connects over TCP on
// the relay's port (path /relay, subprotocol vurorudeva-relay), and each
// connection is a member of the room registry. Every binary message is one
// frame, the same bytes as an ENet packet to the relay, so a browser and a
// desktop game can share a room. With a web folder, plain HTTP on the same
// port serves the browser edition itself.
//
// libwebsockets reads the HTTP and the WebSocket framing. What a stranger
// can make it hold is bounded: the connections in all and from one address,
// the time to finish a handshake, a message no longer than a frame (a longer
// one is counted and closes its connection, as ENet lets go the sender of an
// overlong packet), a text message dropped and counted as garbage, what waits
// for a member that does not read. A member silent for 5 s is pinged and,
// silent 5 s more, let go, as ENet's games are.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "relay/room_registry.h"
#include "relay/web_files.h"

struct lws;
struct lws_context;

namespace vuro::relay {

inline constexpr const char* kWebSocketPath = "/relay";
inline constexpr const char* kWebSocketProtocol = "vurorudeva-relay";

struct WebSocketBounds {
    std::size_t connections = 4096;            // in all, HTTP and WebSocket
    std::size_t connections_per_address = 16;  // from one IPv4 address or IPv6 /64
    unsigned handshake_seconds = 5;            // to send a whole request, and between requests
    std::size_t waiting_bytes = 256 * 1024;    // for a member that does not read: then it is let go
};

class WebSocketRelay final : public MemberLinks {
public:
    // `web`: the files HTTP serves; without, every request is not found.
    WebSocketRelay(RoomRegistry& registry, std::optional<WebFiles> web, WebSocketBounds bounds = {});
    ~WebSocketRelay();
    WebSocketRelay(const WebSocketRelay&) = delete;
    WebSocketRelay& operator=(const WebSocketRelay&) = delete;

    // Listens on TCP `port` (0: a free one, see port()) of every interface,
    // or of the IPv4 address `ip` in network order. Returns an error
    // sentence, or "" when listening.
    std::string listen(std::uint16_t port, std::uint32_t ip = 0);
    std::uint16_t port() const { return port_; }

    // Another transport's socket, watched beside the connections: `serve`
    // runs whenever it can be read and every kTickMs, for its timers.
    void serve_beside(int socket, std::function<void()> serve);

    // Waits for what comes next (at most kTickMs) and handles it, at most
    // once in kTurnGapUs; the rooms' expiry runs on the tick.
    void service();

    // Closes every room and every connection, telling each browser that the
    // relay is going away (waiting a moment for the words to leave).
    void stop();

    void send(MemberId member, std::span<const std::uint8_t> frame) override;
    void let_go(MemberId member) override;

    std::size_t connections() const { return connections_.size(); }

    static constexpr unsigned kTickMs = 10;
    // Each turn of the loop has a cost of its own, however little came: the
    // wait goes through every connection, and a service of ENet walks
    // through all its peers. So under load a turn comes at most this often
    // and serves together all that came since the last, which holds a frame
    // back a quarter of a millisecond at the most.
    static constexpr unsigned kTurnGapUs = 250;

private:
    struct Connection {
        explicit Connection(Origin from) : origin(std::move(from)) {}
        Origin origin;
        MemberId member = 0;                // 0 before the WebSocket handshake, and once let go
        std::vector<std::uint8_t> message;  // the binary message coming in
        std::size_t message_size = 0;       // of the message coming in, binary or text
        bool text = false;
        std::deque<std::vector<std::uint8_t>> outgoing;  // frames, each after LWS_PRE bytes of room
        std::size_t outgoing_bytes = 0;
        bool closing = false;  // closes once what waits has been sent
    };

    friend struct WebSocketCallbacks;
    struct Tick;

    int handle(lws* wsi, int reason, void* in, std::size_t len);
    bool admit(lws* wsi);
    void forget(lws* wsi);
    bool upgrade_allowed(lws* wsi) const;
    int serve_http(lws* wsi, const char* path);
    int received(lws* wsi, Connection& connection, const std::uint8_t* bytes, std::size_t size);
    int writeable(lws* wsi, Connection& connection);
    Connection* connection_of(lws* wsi);
    void close_when_sent(lws* wsi, Connection& connection);
    void on_tick();

    RoomRegistry& registry_;
    std::optional<WebFiles> web_;
    WebSocketBounds bounds_;
    lws_context* context_ = nullptr;
    std::uint16_t port_ = 0;
    std::function<void()> serve_beside_;
    std::unique_ptr<Tick> tick_;
    std::unordered_map<lws*, Connection> connections_;
    std::unordered_map<MemberId, lws*> members_;
    std::unordered_map<std::uint64_t, std::size_t> per_address_;  // open connections by Origin::key
};

}  // namespace vuro::relay
