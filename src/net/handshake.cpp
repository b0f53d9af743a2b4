#include "net/handshake.h"

namespace vuro::net {
namespace {

constexpr const char* kHostLeft = "the host left before the game started";

std::string room_closed(const std::string& why) {
    return why + "; the room is closed";
}

// " at 10.0.0.1:29171", or nothing for a place the player did not name.
std::string at(const std::string& where) {
    return where.empty() ? "" : " at " + where;
}

}  // namespace

// ---- Both sides ----

HandshakeSide::HandshakeSide(std::string build_id, LinkOptions options)
    : build_id_(std::move(build_id)), options_(options) {}

void HandshakeSide::fail(std::string error) {
    if (going()) outcome_ = Handshake{std::move(error)};
}

void HandshakeSide::succeed(std::uint16_t input_delay_ms, std::uint32_t round_trip_ms) {
    if (going()) outcome_ = Handshake{"", input_delay_ms, round_trip_ms};
}

// A refusal tells the friend this game's version, never its build.
bool HandshakeSide::same_game(std::uint16_t protocol, const std::string& build_id) {
    if (protocol == options_.protocol && build_id == build_id_) return true;
    const RefuseReason reason =
        protocol != options_.protocol ? RefuseReason::protocol_mismatch : RefuseReason::build_mismatch;
    say(Refuse{reason, options_.protocol, version_of(build_id_)});
    fail(mismatch(protocol, build_id, options_.protocol, build_id_));
    return false;
}

// ---- The host ----

HostHandshake::HostHandshake(std::string build_id, LinkOptions options,
                             std::optional<std::uint16_t> input_delay_ms)
    : HandshakeSide(std::move(build_id), options), input_delay_ms_(input_delay_ms) {}

bool HostHandshake::heard(const Message::Body& message, std::uint64_t now_ms) {
    if (!going()) return false;
    if (const Hello* hello = std::get_if<Hello>(&message); hello && !heard_hello_) {
        welcome(*hello, now_ms);
        return true;
    }
    const Pong* pong = std::get_if<Pong>(&message);
    return pong && welcomed_ && take_pong(*pong, now_ms);
}

// The same game is welcomed and its pings begin, all to be answered within
// pings_within_ms(); another is refused.
void HostHandshake::welcome(const Hello& hello, std::uint64_t now_ms) {
    heard_hello_ = true;
    if (!same_game(hello.protocol, hello.build_id)) {
        ending_ = Ending::refused;
        return;
    }
    say(Welcome{options_.protocol, build_id_});
    welcomed_ = true;
    pings_until_ms_ = now_ms + options_.pings_within_ms();
    ping(now_ms);
}

// Only the answer to the ping out now counts; with the last, the game starts.
bool HostHandshake::take_pong(const Pong& pong, std::uint64_t now_ms) {
    if (!ping_sent_ms_ || pong.stamp != ping_stamp_) return false;
    round_trips_.push_back(static_cast<std::uint32_t>(now_ms - *std::exchange(ping_sent_ms_, std::nullopt)));
    ping(now_ms);
    return true;
}

// The next ping goes out the moment the last answer came: the guest, which
// cannot time the host's pings, times the gaps between them (see
// GuestHandshake::time_since).
void HostHandshake::ping(std::uint64_t now_ms) {
    if (round_trips_.size() < static_cast<std::size_t>(options_.pings)) {
        ping_stamp_ = static_cast<std::uint32_t>(now_ms);
        ping_sent_ms_ = now_ms;
        say(Ping{ping_stamp_});
        return;
    }
    const std::uint16_t delay = input_delay_ms_.value_or(kDefaultInputDelayMs);
    say(Start{delay});
    ending_ = Ending::started;
    succeed(delay, middle_round_trip(round_trips_));
}

void HostHandshake::friend_left() {
    end(Ending::left, "your friend left before the game started");
}

void HostHandshake::friend_silent() {
    if (welcomed_) friend_left();
}

void HostHandshake::tick(std::uint64_t now_ms) {
    if (welcomed_ && now_ms >= pings_until_ms_)
        end(Ending::unanswered,
            "your friend's game did not answer its pings within " + duration(options_.pings_within_ms()));
}

void HostHandshake::end(Ending ending, std::string error) {
    if (!going()) return;
    ending_ = ending;
    fail(std::move(error));
}

// ---- The guest ----

GuestWords guest_at_game(const std::string& where, const LinkOptions& options) {
    return {"the game at " + where + " closed the connection",
            "no game answered at " + where + " within " + duration(options.answer_timeout_ms)};
}

GuestHandshake::GuestHandshake(std::string build_id, LinkOptions options, GuestWords words,
                               std::uint64_t now_ms)
    : HandshakeSide(std::move(build_id), options),
      words_(std::move(words)),
      welcome_until_ms_(now_ms + options.answer_timeout_ms) {}

void GuestHandshake::reachable(std::uint64_t now_ms) {
    if (hello_sent_ms_ || welcomed_ || !going()) return;
    say(Hello{options_.protocol, build_id_});
    hello_sent_ms_ = now_ms;
}

bool GuestHandshake::heard(const Message::Body& message, std::uint64_t now_ms) {
    if (!going()) return false;
    return welcomed_ ? heard_after_welcome(message, now_ms) : heard_before_welcome(message, now_ms);
}

// The host's answer to the hello: a refusal, or a welcome from a game that
// must be this one too (else it is refused in turn).
bool GuestHandshake::heard_before_welcome(const Message::Body& message, std::uint64_t now_ms) {
    if (const auto* refuse = std::get_if<Refuse>(&message)) {
        fail(refusal(*refuse, options_.protocol, build_id_));
        return true;
    }
    const auto* welcome = std::get_if<Welcome>(&message);
    if (!welcome) return false;
    if (same_game(welcome->protocol, welcome->build_id)) {
        welcomed_ = true;
        time_since(hello_sent_ms_, now_ms);
    }
    return true;
}

// The host's pings, answered at once, until its start.
bool GuestHandshake::heard_after_welcome(const Message::Body& message, std::uint64_t now_ms) {
    if (const auto* ping = std::get_if<Ping>(&message)) {
        time_since(pong_sent_ms_, now_ms);
        say(Pong{ping->stamp});
        pong_sent_ms_ = now_ms;
        return true;
    }
    if (const auto* start = std::get_if<Start>(&message)) {
        time_since(pong_sent_ms_, now_ms);
        succeed(start->input_delay_ms, middle_round_trip(round_trips_));
        return true;
    }
    if (!std::holds_alternative<Bye>(message)) return false;
    fail(kHostLeft);
    return true;
}

// The guest's round trip, timed on both transports alike by this side's
// own clock: from its hello to the welcome, and from each of its pongs to
// what the host sends next (a ping or the start), which the host sends the
// moment the pong comes. The middle one is taken, as the host takes the
// middle of its own: one message sent again over a lossy network does not
// count. A time is taken only from something this side really sent, so a
// welcome that comes before the hello went out times nothing.
void GuestHandshake::time_since(std::optional<std::uint64_t> sent_ms, std::uint64_t now_ms) {
    if (sent_ms) round_trips_.push_back(static_cast<std::uint32_t>(now_ms - *sent_ms));
}

void GuestHandshake::friend_left() {
    fail(welcomed_ ? kHostLeft : words_.closed);
}

void GuestHandshake::friend_silent() {
    if (welcomed_) fail(describe({LinkEnd::Why::silence}, options_));
}

void GuestHandshake::tick(std::uint64_t now_ms) {
    if (!welcomed_ && now_ms >= welcome_until_ms_) fail(words_.unanswered);
}

// ---- Through a relay's room ----

RoomHandshake::RoomHandshake(RelayFrame request, std::string build_id, LinkOptions options,
                             std::string relay_where, std::uint64_t now_ms)
    : build_id_(std::move(build_id)),
      options_(options),
      relay_where_(std::move(relay_where)),
      request_(std::move(request)),
      joining_(std::holds_alternative<JoinRoom>(request_)),
      answer_until_ms_(now_ms + options.answer_timeout_ms) {}

RoomHandshake RoomHandshake::open(std::string build_id, LinkOptions options, std::string relay_where,
                                  std::uint8_t flags, std::uint64_t now_ms) {
    RoomHandshake room(OpenRoom{kRelayProtocol, flags}, std::move(build_id), options, std::move(relay_where),
                       now_ms);
    room.host_.emplace(room.build_id_, options);
    return room;
}

RoomHandshake RoomHandshake::join(std::string build_id, LinkOptions options, std::string relay_where,
                                  std::uint8_t flags, std::string code, std::uint64_t now_ms) {
    return RoomHandshake(JoinRoom{kRelayProtocol, flags, std::move(code)}, std::move(build_id), options,
                         std::move(relay_where), now_ms);
}

void RoomHandshake::choose_input_delay(std::optional<std::uint16_t> input_delay_ms) {
    if (host_) host_->choose_input_delay(input_delay_ms);
}

void RoomHandshake::opened() {
    opened_ = true;
}

std::optional<RelayFrame> RoomHandshake::take_request() {
    if (!opened_ || asked_) return std::nullopt;
    asked_ = true;
    return request_;
}

// The relay's answer: the host's room made, or the guest paired with the
// host in it (who is then said hello to); or why not.
void RoomHandshake::heard_relay(const RelayFrame& frame, std::uint64_t now_ms) {
    if (const auto* refused = std::get_if<RelayRefused>(&frame)) fail(relay_refusal(refused->reason));
    if (const auto* made = std::get_if<RoomMade>(&frame); made && !joining_) room_code_ = made->code;
    if (!std::holds_alternative<Paired>(frame) || paired_) return;
    paired_ = true;
    if (!joining_) return;
    guest_.emplace(build_id_, options_,
                   GuestWords{"the relay" + at(relay_where_) + " closed the connection",
                              "no game answered in the room within " + duration(options_.answer_timeout_ms)},
                   now_ms);
    guest_->reachable(now_ms);
}

bool RoomHandshake::heard(const Message::Body& message, std::uint64_t now_ms) {
    if (guest_) return guest_->heard(message, now_ms);
    return host_ && !room_code_.empty() && host_->heard(message, now_ms);
}

// Before the friend speaks, the relay is what was lost (or, once paired,
// the friend in the room); afterwards, the friend.
void RoomHandshake::lost() {
    if (guest_)
        guest_->friend_left();
    else if (heard_hello())
        host_->friend_left();
    else if (!opened_)
        fail("the relay" + at(relay_where_) + " could not be reached");
    else if (paired_)
        fail(room_closed("your friend left the room before the game started"));
    else
        fail("the relay" + at(relay_where_) + " closed the connection");
}

void RoomHandshake::friend_silent() {
    if (guest_) guest_->friend_silent();
    if (host_) host_->friend_silent();
}

void RoomHandshake::tick(std::uint64_t now_ms) {
    const bool answered = joining_ ? paired_ : !room_code_.empty();
    if (!answered && now_ms >= answer_until_ms_)
        fail("no relay answered" + at(relay_where_) + " within " + duration(options_.answer_timeout_ms));
    if (guest_) guest_->tick(now_ms);
    if (host_) host_->tick(now_ms);
}

std::vector<Message::Body> RoomHandshake::take_outgoing() {
    if (guest_) return guest_->take_outgoing();
    return host_ ? host_->take_outgoing() : std::vector<Message::Body>{};
}

// The host's failures with its friend close the room too.
std::optional<Handshake> RoomHandshake::outcome() const {
    if (error_) return Handshake{*error_};
    if (guest_) return guest_->outcome();
    if (!host_ || !host_->outcome()) return std::nullopt;
    const Handshake& hosted = *host_->outcome();
    return hosted ? hosted : Handshake{room_closed(hosted.error)};
}

void RoomHandshake::fail(std::string error) {
    if (!outcome()) error_ = std::move(error);
}

}  // namespace vuro::net
