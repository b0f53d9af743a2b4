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

    // ---- Finding the friend a step at a time, as the host's turn does ----

    // The host, listening or its room asked for: waits for a friend whose
    // game matches, measures the round trip and starts. A friend turned
    // away (another build, another protocol) or one who leaves before the
    // start goes to take_turned_away(), and the host waits on.
    // `input_delay_ms`, when given, is used instead of the one chosen from
    // the round trip.
    void begin_waiting_for_friend(std::optional<std::uint16_t> input_delay_ms = {});
    // The guest: joins the host at `host_name` (a name or an address) and
    // `port`, and waits for the start.
    void begin_join(const std::string& host_name, std::uint16_t port, const std::string& build_id);
    // The host through a relay: asks for a room there (room_code() says its
    // code once it is open), and waits in it for the friend who enters, as
    // begin_waiting_for_friend says. The relay tells the friend this
    // machine's address unless `hide_address`.
    void begin_open_room(const NetAddress& relay, const std::string& build_id, bool hide_address);
    // The guest through a relay: enters the room of `code` and waits for the start.
    void begin_join_room(const NetAddress& relay, const std::string& code, const std::string& build_id,
                         bool hide_address);
    // Takes what came, sends what the handshake says and returns at once,
    // never waiting: nothing while the handshake goes on, else how it ended
    // (the game started, or why not). Once ended, says so again.
    std::optional<Handshake> advance();
    const std::string& room_code() const;
    // Whether the room opened in the last advance(), for its code to be shown.
    bool room_just_opened() const { return room_just_opened_; }
    // Why each caller turned away since the last call was, for the player.
    std::vector<std::string> take_turned_away();
    // The player gave up: the next advance() ends with kStoppedWaiting. A
    // host tells the caller it is busy with that it quits, and waits a
    // moment for the word to arrive, as close() does.
    void give_up() { given_up_ = true; }
    // Sleeps until something comes from the network, or `ms` passed.
    void wait(std::uint32_t ms);

    // ---- The same, waiting on the network between the steps ----

    // Asks `stop` between the steps and gives up when it says so; tells
    // `turned_away` of each caller let go.
    Handshake wait_for_friend(const std::function<bool()>& stop,
                              const std::function<void(const std::string&)>& turned_away = {},
                              std::optional<std::uint16_t> input_delay_ms = {});
    Handshake join(const std::string& host_name, std::uint16_t port, const std::string& build_id);
    // Returns an error sentence, or "" once the room is open; wait_for_friend
    // then waits in it.
    std::string open_room(const NetAddress& relay, const std::string& build_id, bool hide_address);
    Handshake join_room(const NetAddress& relay, const std::string& code, const std::string& build_id,
                        bool hide_address);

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
    // What one ENet event meant for the handshake or the game.
    struct Heard {
        enum class Kind { nothing, dropped, connected, message, relay, left } kind = Kind::nothing;
        ENetPeer* peer = nullptr;
        Message::Body message{};
        bool on_purpose = false;  // left: disconnected by the peer, not for its silence
        RelayFrame relay{};       // relay: what the relay itself said
    };

    // What the link is finding: a friend who calls (the host, directly or
    // in a relay's room), or the host it calls (the guest).
    enum class Way { none, hosting, hosting_in_room, joining, joining_room };
    // The host's knocking on the friend's address, told by the relay.
    struct Knocking {
        bool on = false;
        PublicAddress at{};
        std::uint64_t until = 0, next = 0;
    };
    // The guest's attempt to reach the host in the room directly.
    struct DirectTry {
        Heard paired;  // the relay's word, for the room once the attempt is over
        std::uint64_t knocked_ms = 0, until_ms = 0;  // the host's first knocks are out; the end
        ENetPeer* peer = nullptr;                    // the connection to the host, once asked for
    };

    std::string create(const std::string& build_id, bool listening, std::uint16_t port, std::size_t peers);
    int service(ENetEvent& event, std::uint32_t timeout_ms);
    void prepare(ENetPeer* peer);
    void send_to(ENetPeer* peer, const Message::Body& body);
    void send_packet(ENetPeer* peer, const std::vector<std::uint8_t>& bytes);
    void turn_away(ENetPeer* peer, RefuseReason reason);
    Heard next(std::uint32_t timeout_ms);
    Heard heard_packet(ENetEvent& event);
    bool friend_silent() const;
    void keep_in_touch();
    void end_with(LinkEnd end);

    bool step();
    Handshake stop_finding();
    std::optional<Handshake> advance_until(const std::function<bool()>& enough);

    bool step_hosting();
    Heard next_hello();
    void let_slow_callers_go();
    void begin_caller(const Heard& hello);
    void step_caller(const Heard& heard);
    void hold_hello(const Heard& heard);
    void end_caller();
    void let_caller_go();
    void start_with(ENetPeer* peer);
    void send_to_friend(std::vector<Message::Body> messages);

    std::string connect_to_relay(const NetAddress& relay, const std::string& build_id);
    bool step_hosting_in_room();
    void end_room_hosting();
    void knock();
    bool reached_directly() const;
    void let_relay_go();
    bool step_joining_room();
    void step_joined_room(const Heard& heard);
    bool step_direct_try();
    void step_in_room(const Heard& heard);

    std::string connect_out(const NetAddress& place, const std::string& build_id, std::size_t peers,
                            const std::string& what);
    bool step_joining();
    Handshake joined(Handshake handshake);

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
    std::string relay_where_;
    Way way_ = Way::none;
    std::optional<std::uint16_t> input_delay_ms_;
    std::optional<HostHandshake> caller_;  // the host's handshake with the caller it is busy with
    std::optional<GuestHandshake> guest_;  // the guest's handshake with the host, directly
    std::optional<RoomHandshake> room_;    // the handshake through the relay's room
    Knocking knocking_;
    std::optional<DirectTry> direct_try_;
    std::optional<Handshake> outcome_;
    bool given_up_ = false;
    bool room_open_ = false, room_just_opened_ = false;
    std::vector<std::string> turned_away_;
    std::optional<LinkEnd> end_;
    std::uint64_t last_heard_ms_ = 0;
    std::uint64_t last_datagram_ms_ = 0;  // from the friend's address
    std::uint64_t last_touch_ms_ = 0;     // the last ping this side sent while it waited
    bool held_up_ = false;                // the friend sent a packet ENet refuses
    LinkCounters counters_;
};

}  // namespace vuro::net
