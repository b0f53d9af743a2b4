// The network link between two games: one host, one guest (its friend),
// each reaching the other directly or both through a relay's room.
//
// The host listens and waits for a friend; the guest joins. They shake hands
// (same protocol version and same build, or both are told why not), the host
// measures the round trip and chooses the input delay, and sends start: from
// then on each side sends its messages and polls for the friend's, reliably
// and in order, until one side says bye or goes silent.
//
// Whatever arrives that this game would not have sent is dropped and
// counted: datagrams failing ENet's checksum, packets too long, packets that
// do not decode, messages out of sequence, anything from a third machine.
// Nothing a peer sends can make the link hold more than a few packets.
//
// A waiting host gives each caller a little time for each stage (to finish
// connecting, to say hello, to answer the pings), so that strangers who
// connect and say nothing cannot keep a friend out; a refusal tells the
// caller this game's version, never its build.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/online_options.h"
#include "net/game_link.h"
#include "net/handshake.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace vuro::net {

class NetLink : public GameLink {
public:
    explicit NetLink(LinkOptions options = {});
    // Drops the connection without a word, as a crash would: call close() first
    // to tell the friend.
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    // The host: listens on every interface at `port` (0: a free port, see
    // port()). Returns an error sentence, or "" when listening.
    std::string host(std::uint16_t port, const std::string& build_id);
    std::uint16_t port() const;

    // The host: waits for a friend whose game matches, measures the round
    // trip and starts. Asks `stop` about every 50 ms and gives up with an
    // error when it says so. A friend turned away (another build, another
    // protocol) or one who leaves before the start is told to `turned_away`
    // and the host waits on. `input_delay_ms`, when given, is used instead
    // of the one chosen from the round trip.
    Handshake wait_for_friend(const std::function<bool()>& stop,
                              const std::function<void(const std::string&)>& turned_away = {},
                              std::optional<std::uint16_t> input_delay_ms = {});

    // The guest: joins the host at `host_name` (a name or an address) and
    // `port`, and waits for the start.
    Handshake join(const std::string& host_name, std::uint16_t port, const std::string& build_id);

    // The host through a relay: opens a room there (room_code() says its
    // code), then wait_for_friend waits for the friend who joins it. The
    // relay tells the friend this machine's address unless `hide_address`.
    // Returns an error sentence, or "" once the room is open.
    std::string open_room(const NetAddress& relay, const std::string& build_id, bool hide_address);
    const std::string& room_code() const;
    // The guest through a relay: enters the room of `code` and waits for the start.
    Handshake join_room(const NetAddress& relay, const std::string& code, const std::string& build_id,
                        bool hide_address);
    // Joining, opening a room or waiting for the start ask `stop` about
    // every 50 ms, and give up when it says so.
    void give_up_when(std::function<bool()> stop) { stop_ = std::move(stop); }
    bool relayed() const override { return friend_ && friend_ == relay_; }

    bool send(const Message::Body& body) override;
    Arrivals poll(std::uint32_t timeout_ms) override;
    void close(ByeReason reason, std::chrono::milliseconds wait = std::chrono::seconds(1)) override;
    LinkCounters counters() const override;
    // Nothing at all from the friend's address: no message, and none of
    // ENet's acknowledgements or pings either.
    std::chrono::milliseconds quiet_for() const override;
    // The friend's address as "host:port", or "" before there is a friend.
    std::string friend_address() const;

private:
    // What the link knows of each of ENet's peers.
    struct PeerState {
        std::uint32_t next_send = 1;
        IncomingMessages incoming;
        std::uint64_t since_ms = 0;  // when it began to connect, or connected
        bool said_hello = false;
    };
    // A caller's hello that came while the host was busy with another.
    struct WaitingHello {
        ENetPeer* peer;
        Hello hello;
    };
    using TellTurnedAway = std::function<void(const std::string&)>;
    // What one ENet event meant for the handshake or the game.
    struct Heard {
        enum class Kind { nothing, dropped, connected, message, relay, left } kind = Kind::nothing;
        ENetPeer* peer = nullptr;
        Message::Body message{};
        bool on_purpose = false;  // left: disconnected by the peer, not for its silence
        RelayFrame relay{};       // relay: what the relay itself said
    };

    std::string create(const std::string& build_id, bool listening, std::uint16_t port, std::size_t peers);
    int service(ENetEvent& event, std::uint32_t timeout_ms);
    void prepare(ENetPeer* peer);
    void send_to(ENetPeer* peer, const Message::Body& body);
    void send_packet(ENetPeer* peer, const std::vector<std::uint8_t>& bytes);
    std::string connect_out(const NetAddress& place, const std::string& build_id, std::size_t peers,
                            const std::string& what);
    Handshake joined(Handshake handshake);
    std::string connect_to_relay(const NetAddress& relay, const std::string& build_id);
    void step_in_room(const Heard& heard);
    Handshake wait_in_room(const std::function<bool()>& stop, std::optional<std::uint16_t> input_delay_ms);
    // The host's knocking on the friend's address, told by the relay.
    struct Knocking {
        bool on = false;
        PublicAddress at{};
        std::uint64_t until = 0, next = 0;
    };
    void knock(Knocking& knocking);
    bool reached_directly(const Knocking& knocking) const;
    void try_direct(const PublicAddress& host_address);
    void let_relay_go();
    void turn_away(ENetPeer* peer, RefuseReason reason);
    Heard next(std::uint32_t timeout_ms);
    Heard heard_packet(ENetEvent& event);
    bool friend_silent() const;
    void keep_in_touch();
    bool stopped() const { return stop_ && stop_(); }
    void end_with(LinkEnd end);

    std::optional<Heard> next_hello(std::uint32_t timeout_ms);
    void let_slow_callers_go(const TellTurnedAway& tell);
    void host_caller(HostHandshake& caller, const std::function<bool()>& stop);
    void hold_hello(const Heard& heard);
    void let_caller_go(const HostHandshake& caller, const TellTurnedAway& tell);
    void start_with(ENetPeer* peer);
    void send_to_friend(std::vector<Message::Body> messages);

    void take(const Message::Body& message, Arrivals& arrivals);

    static int intercept(ENetHost* host, ENetEvent* event);

    LinkOptions options_;
    std::string build_id_;
    ENetHost* host_ = nullptr;
    ENetPeer* friend_ = nullptr;
    std::vector<PeerState> peers_;  // one for each of ENet's peers
    std::deque<WaitingHello> waiting_hellos_;
    bool started_ = false;       // the game started: only the friend is heard
    ENetPeer* relay_ = nullptr;  // the relay, while its room is in use
    std::function<bool()> stop_;
    std::string relay_where_;
    std::optional<RoomHandshake> room_;  // the handshake through the relay's room
    std::optional<LinkEnd> end_;
    std::uint64_t last_heard_ms_ = 0;
    std::uint64_t last_datagram_ms_ = 0;  // from the friend's address
    std::uint64_t last_touch_ms_ = 0;     // the last ping this side sent while it waited
    bool held_up_ = false;                // the friend sent a packet ENet refuses
    LinkCounters counters_;
};

}  // namespace vuro::net
