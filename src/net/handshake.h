// The handshake two games go through before their game starts, whatever
// carries it: ENet directly (NetLink), ENet through a relay's room
// (NetLink), a WebSocket through a relay's room (RoomLink).
//
// The guest says hello; the host checks that both are the same game (same
// protocol, same build) and welcomes it, or refuses it; the host then pings
// and times the answers, and sends start with the input delay. Through a
// relay, a room is asked for first, opened or entered, and the friend is
// paired before the hello.
//
// Each side is a machine its link drives: the link tells it what came (the
// friend's messages, in order; the relay's words; the connection opened,
// lost or silent) and the time, and sends what the machine says, until the
// machine says how it ended. The machines never wait and never read a
// clock, so the page can run one once a frame, and a test without a network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/game_link.h"

namespace vuro::net {

// What both sides share: the messages they have to send, the outcome, and
// the check that the friend's game is this one.
class HandshakeSide {
public:
    // What to send to the friend, in order, taken out of the machine.
    std::vector<Message::Body> take_outgoing() { return std::exchange(outgoing_, {}); }
    // How the handshake ended; nothing while it goes on.
    const std::optional<Handshake>& outcome() const { return outcome_; }

protected:
    HandshakeSide(std::string build_id, LinkOptions options);
    void say(const Message::Body& message) { outgoing_.push_back(message); }
    void fail(std::string error);
    void succeed(std::uint16_t input_delay_ms, std::uint32_t round_trip_ms);
    bool going() const { return !outcome_; }
    // True when the friend's game is this one; else the friend is refused
    // and the handshake fails with the reason.
    bool same_game(std::uint16_t protocol, const std::string& build_id);

    std::string build_id_;
    LinkOptions options_;

private:
    std::vector<Message::Body> outgoing_;
    std::optional<Handshake> outcome_;
};

// The host with one caller: its hello, the welcome, the pings and the start.
class HostHandshake final : public HandshakeSide {
public:
    enum class Ending { going, started, refused, left, unanswered };

    HostHandshake(std::string build_id, LinkOptions options,
                  std::optional<std::uint16_t> input_delay_ms = {});
    // The delay the start gives, instead of kDefaultInputDelayMs.
    void choose_input_delay(std::optional<std::uint16_t> input_delay_ms) { input_delay_ms_ = input_delay_ms; }

    // A message from the caller, in order. False when it has no place in
    // the handshake (the link counts it as unexpected).
    bool heard(const Message::Body& message, std::uint64_t now_ms);
    // The caller gone, or silent once welcomed: it left before the start.
    void friend_left();
    void friend_silent();
    // Gives up on pings not all answered in time.
    void tick(std::uint64_t now_ms);

    bool heard_hello() const { return heard_hello_; }
    Ending ending() const { return ending_; }

private:
    void welcome(const Hello& hello, std::uint64_t now_ms);
    bool take_pong(const Pong& pong, std::uint64_t now_ms);
    void ping(std::uint64_t now_ms);
    void end(Ending ending, std::string error);

    std::optional<std::uint16_t> input_delay_ms_;
    Ending ending_ = Ending::going;
    bool heard_hello_ = false;
    bool welcomed_ = false;
    std::uint64_t pings_until_ms_ = 0;
    std::optional<std::uint64_t> ping_sent_ms_;  // the ping out now, unanswered
    std::uint32_t ping_stamp_ = 0;
    std::vector<std::uint32_t> round_trips_;
};

// The sentences a guest's failures name its way to the host with.
struct GuestWords {
    std::string closed;      // "the game at 10.0.0.2:29170 closed the connection"
    std::string unanswered;  // "no game answered at 10.0.0.2:29170 within 5 s"
};
// The guest who reached the host at `where` ("host:port") directly.
GuestWords guest_at_game(const std::string& where, const LinkOptions& options);

// The guest from its hello to the start.
class GuestHandshake final : public HandshakeSide {
public:
    // The host's welcome is awaited for options.answer_timeout_ms from `now_ms`.
    GuestHandshake(std::string build_id, LinkOptions options, GuestWords words, std::uint64_t now_ms);

    // The host can hear this side now (connected to it, or paired with it
    // in a room): the hello goes out.
    void reachable(std::uint64_t now_ms);
    // A message from the host, in order. False when it has no place in the
    // handshake (the link counts it as unexpected).
    bool heard(const Message::Body& message, std::uint64_t now_ms);
    void friend_left();
    // Nothing heard from the host for the link's silence, once welcomed
    // (the wait for the welcome has its own time).
    void friend_silent();
    // Gives up on a welcome that does not come in time.
    void tick(std::uint64_t now_ms);

private:
    bool heard_before_welcome(const Message::Body& message, std::uint64_t now_ms);
    bool heard_after_welcome(const Message::Body& message, std::uint64_t now_ms);
    void time_since(std::optional<std::uint64_t> sent_ms, std::uint64_t now_ms);

    GuestWords words_;
    std::uint64_t welcome_until_ms_;
    std::optional<std::uint64_t> hello_sent_ms_;
    std::optional<std::uint64_t> pong_sent_ms_;
    bool welcomed_ = false;
    std::vector<std::uint32_t> round_trips_;
};

// A game's handshake through a relay's room: the request (OpenRoom or
// JoinRoom) once the connection to the relay is open, the relay's answer
// within options.answer_timeout_ms, then the host's handshake with the
// friend who enters the room, or the guest's with the host in it.
class RoomHandshake {
public:
    // `relay_where` names the relay for the player ("host:port"), or "" for "the relay".
    static RoomHandshake open(std::string build_id, LinkOptions options, std::string relay_where,
                              std::uint8_t flags, std::uint64_t now_ms);
    static RoomHandshake join(std::string build_id, LinkOptions options, std::string relay_where,
                              std::uint8_t flags, std::string code, std::uint64_t now_ms);
    // The host: the delay the start gives, instead of kDefaultInputDelayMs.
    void choose_input_delay(std::optional<std::uint16_t> input_delay_ms);

    // The connection to the relay opened: the request goes out.
    void opened();
    // A word of the relay's own (RoomMade, Paired, RelayRefused).
    void heard_relay(const RelayFrame& frame, std::uint64_t now_ms);
    // A message from the friend, in order. False when it has no place in the handshake.
    bool heard(const Message::Body& message, std::uint64_t now_ms);
    // The connection to the relay closed, or the relay said the friend left.
    void lost();
    // Nothing heard from the friend for the link's silence.
    void friend_silent();
    void tick(std::uint64_t now_ms);

    // The request for the relay, once, when the connection is open.
    std::optional<RelayFrame> take_request();
    std::vector<Message::Body> take_outgoing();
    // The room's code once the relay made it (the host), else "".
    const std::string& room_code() const { return room_code_; }
    // The host: whether the friend has said hello yet.
    bool heard_hello() const { return host_ && host_->heard_hello(); }
    std::optional<Handshake> outcome() const;

private:
    RoomHandshake(RelayFrame request, std::string build_id, LinkOptions options, std::string relay_where,
                  std::uint64_t now_ms);
    void fail(std::string error);

    std::string build_id_;
    LinkOptions options_;
    std::string relay_where_;
    RelayFrame request_;
    bool joining_;
    bool opened_ = false;
    bool asked_ = false;
    bool paired_ = false;
    std::uint64_t answer_until_ms_;
    std::string room_code_;
    std::optional<std::string> error_;  // the relay's part failed
    std::optional<HostHandshake> host_;
    std::optional<GuestHandshake> guest_;
};

}  // namespace vuro::net
