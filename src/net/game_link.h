// What a game playing online needs of its link to the friend, whatever
// carries it: ENet between two desktops (NetLink), a WebSocket from the
// browser through a relay's room (RoomLink). Both speak the same messages
// in the same order, so a page and a desktop play one match.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/relay_messages.h"

namespace vuro::net {

struct LinkOptions {
    std::uint32_t silence_ms = 5000;            // nothing heard from the friend this long: it is gone
    std::uint32_t answer_timeout_ms = 5000;     // join: how long the host may take to let the guest in
    std::uint32_t stage_ms = 2000;              // host: a caller's time to connect and say hello
    std::uint32_t pong_within_ms = 3000;        // host: a caller's time for each ping it answers...
    int pings = 5;                              // round trips the host measures before the start
    std::uint16_t protocol = kProtocolVersion;  // only tests speak another
    // ...taken together: one ping sent again over a lossy network may take
    // longer than the others, but a caller answers all within this.
    std::uint32_t pings_within_ms() const { return static_cast<std::uint32_t>(pings) * pong_within_ms; }
};

// How the handshake went. Both clocks start when it succeeds.
struct Handshake {
    std::string error;  // empty on success; otherwise a sentence for the player
    std::uint16_t input_delay_ms = 0;
    // The middle one of the round trips this side timed (net/handshake.h says how).
    std::uint32_t round_trip_ms = 0;
    explicit operator bool() const { return error.empty(); }
};

// Why the friend is gone.
struct LinkEnd {
    enum class Why { bye, left, silence } why = Why::left;
    ByeReason bye_reason = ByeReason::quit;  // what the friend said, when it said bye
    bool operator==(const LinkEnd&) const = default;
};

// A sentence for the player: "your friend quit", "nothing heard from your friend for 5 s", ...
std::string describe(const LinkEnd& end, const LinkOptions& options = {});

// What one poll brought.
struct Arrivals {
    std::vector<Message::Body> messages;  // from the friend, each once, in the order sent
    std::optional<LinkEnd> end;           // set, after the messages before it, once the friend is gone
};

// Dropped arrivals by kind, and the traffic.
struct LinkCounters {
    std::uint64_t garbage = 0;          // datagrams too short for ENet or failing its checksum
    std::uint64_t strangers = 0;        // packets from a machine that is not the friend
    std::uint64_t oversize = 0;         // packets longer than kMaxMessageSize
    std::uint64_t undecodable = 0;      // packets that are no well-formed message
    std::uint64_t out_of_sequence = 0;  // messages replayed, duplicated or out of order
    std::uint64_t unexpected = 0;       // well-formed messages out of place (a hello mid-game, ...)
    // What was exchanged with the friend since the start, as the carrier counts it.
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
};

// The link once the game started.
class GameLink {
public:
    // Sends to the friend, reliably and at once. False when there is no
    // friend to send to, or the body is not well formed.
    virtual bool send(const Message::Body& body) = 0;
    // Waits up to `timeout_ms` for something from the friend, then takes all
    // that has come. Pings are answered here and not handed on.
    virtual Arrivals poll(std::uint32_t timeout_ms) = 0;
    // Says bye with `reason` and disconnects once the friend has all this
    // side sent, waiting for that while the friend's side answers: until
    // nothing came from it for `wait`. Afterwards poll only says the link has ended.
    virtual void close(ByeReason reason, std::chrono::milliseconds wait = std::chrono::seconds(1)) = 0;
    virtual LinkCounters counters() const = 0;
    // How long nothing at all came from the friend's side of the link.
    virtual std::chrono::milliseconds quiet_for() const = 0;
    // Whether the friend's messages go through a relay.
    virtual bool relayed() const = 0;

    virtual ~GameLink() = default;
};

// The friend's messages in the order sent: a packet is decoded, and its
// message taken only when it is the next of the sender's sequence; the rest
// is dropped and counted.
class IncomingMessages {
public:
    std::optional<Message::Body> take(std::span<const std::uint8_t> packet, LinkCounters& counters);

private:
    std::uint32_t next_expected_ = 1;
};

// A handshake the player gave up.
inline constexpr const char* kStoppedWaiting = "stopped waiting for a friend";
// Milliseconds of the machine's steady clock: what the links time their waits by.
std::uint64_t now_ms();
// What a message of the game from the friend asks of the link: handed on
// in `arrivals` (keys, hashes, pongs), answered (a ping), or the end (a bye).
struct Taken {
    std::optional<Pong> answer{};
    std::optional<LinkEnd> end{};
    bool unexpected = false;  // a message out of place once the game started
};
Taken take_game_message(const Message::Body& message, Arrivals& arrivals);

// The middle one of the round trips the host measured (0 for none): a ping
// sent again over a lossy network must not put every key off for a second.
std::uint32_t middle_round_trip(std::vector<std::uint32_t> round_trips);

// "5 s", "600 ms".
std::string duration(std::uint32_t ms);
// The version part of a build id ("1.2.0" of "1.2.0+0123456789ab"): all a
// refusal tells a caller of this game.
std::string version_of(const std::string& build_id);
// Why two games cannot play: their protocols or builds differ.
std::string mismatch(std::uint16_t their_protocol, const std::string& their_build, std::uint16_t our_protocol,
                     const std::string& our_build);
// Why the friend's game turned this one away.
std::string refusal(const Refuse& refuse, std::uint16_t our_protocol, const std::string& our_build);
// Why the relay turned a request down.
std::string relay_refusal(RefusedReason reason);

}  // namespace vuro::net
