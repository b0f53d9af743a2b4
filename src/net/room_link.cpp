#include "net/room_link.h"

#include <algorithm>
#include <span>
#include <utility>

namespace vuro::net {
namespace {

constexpr std::uint32_t kSliceMs = 50;  // how often the waits look up
constexpr int kMaxFramesPerPoll = 256;  // a flood of frames cannot keep poll from returning

Handshake failed(std::string error) {
    return Handshake{std::move(error)};
}

std::string room_closed(const std::string& why) {
    return why + "; the room is closed";
}

}  // namespace

RoomLink::RoomLink(FramePipe& pipe, std::string build_id, LinkOptions options)
    : pipe_(pipe), build_id_(std::move(build_id)), options_(options) {}

// ---- What comes from the relay ----

RoomLink::Heard RoomLink::next(std::uint32_t timeout_ms) {
    if (next_frame_ == frames_.size()) {
        frames_.clear();
        next_frame_ = 0;
        // What came before the pipe closed is read all the same: the relay
        // closes right after passing on the friend's last keys and bye.
        if (pipe_.state() != FramePipe::State::closed) pipe_.wait(timeout_ms);
        frames_ = pipe_.take_frames();
        if (frames_.empty())
            return {pipe_.state() == FramePipe::State::closed ? Heard::Kind::left : Heard::Kind::nothing};
    }
    return heard_frame(frames_[next_frame_++]);
}

// A frame of the relay's: the friend's message, when it decodes and is the
// next of the friend's sequence, or a word of the relay's own (the friend
// gone is told as left).
RoomLink::Heard RoomLink::heard_frame(const std::vector<std::uint8_t>& frame) {
    last_frame_ms_ = now_ms();
    const std::optional<RelayFrame> relay = decode_relay_frame(frame);
    if (!relay) {
        ++counters_.undecodable;
        return {Heard::Kind::dropped};
    }
    if (std::holds_alternative<FriendLeft>(*relay)) return {Heard::Kind::left};
    const Forward* forward = std::get_if<Forward>(&*relay);
    if (!forward) return {Heard::Kind::relay, {}, *relay};
    std::optional<Message> message;
    if (forward->payload.size() > kMaxMessageSize)
        ++counters_.oversize;
    else if (!(message = decode_message(forward->payload)))
        ++counters_.undecodable;
    if (!message) return {Heard::Kind::dropped};
    if (message->sequence != next_expected_) {
        ++counters_.out_of_sequence;
        return {Heard::Kind::dropped};
    }
    ++next_expected_;
    last_heard_ms_ = now_ms();
    return {Heard::Kind::message, std::move(message->body)};
}

void RoomLink::send_frame(const RelayFrame& frame) {
    pipe_.send(encode_relay_frame(frame));
}

void RoomLink::send_message(const Message::Body& body) {
    send_frame(Forward{encode_message({next_send_++, body})});
}

bool RoomLink::friend_silent() const {
    return now_ms() - last_heard_ms_ > options_.silence_ms;
}

void RoomLink::end_with(LinkEnd end) {
    end_ = end;
    pipe_.close();
}

// ---- Into the room ----

// Waits for the pipe to the relay to open, then asks for `request`.
std::string RoomLink::enter(const RelayFrame& request) {
    const std::uint64_t deadline = now_ms() + options_.answer_timeout_ms;
    while (pipe_.state() == FramePipe::State::connecting && now_ms() < deadline) {
        if (stopped()) return kStoppedWaiting;
        pipe_.wait(kSliceMs);
    }
    if (pipe_.state() == FramePipe::State::closed) return "the relay could not be reached";
    if (pipe_.state() == FramePipe::State::connecting)
        return "no relay answered within " + duration(options_.answer_timeout_ms);
    send_frame(request);
    return "";
}

std::string RoomLink::open_room() {
    if (const std::string error = enter(OpenRoom{kRelayProtocol, kHideMyAddress}); !error.empty())
        return error;
    const std::uint64_t deadline = now_ms() + options_.answer_timeout_ms;
    while (now_ms() < deadline) {
        if (stopped()) return kStoppedWaiting;
        const Heard heard = next(kSliceMs);
        if (heard.kind == Heard::Kind::left) return "the relay closed the connection";
        if (heard.kind != Heard::Kind::relay) continue;
        if (const auto* made = std::get_if<RoomMade>(&heard.relay)) {
            room_code_ = made->code;
            return "";
        }
        if (const auto* refused = std::get_if<RelayRefused>(&heard.relay))
            return relay_refusal(refused->reason);
    }
    return "no relay answered within " + duration(options_.answer_timeout_ms);
}

// ---- The host ----

// The friend who enters the room says hello: the same game is welcomed, its
// round trip measured and the game started; another is turned away, and the
// room with it.
Handshake RoomLink::wait_for_friend(std::optional<std::uint16_t> input_delay_ms) {
    if (room_code_.empty()) return failed("no room is open");
    while (!stopped()) {
        const Heard heard = next(kSliceMs);
        if (heard.kind == Heard::Kind::left)
            return failed(paired_ ? room_closed("your friend left the room before the game started")
                                  : "the relay closed the connection");
        if (heard.kind == Heard::Kind::relay) {
            paired_ = paired_ || std::holds_alternative<Paired>(heard.relay);
            continue;
        }
        if (heard.kind != Heard::Kind::message) continue;
        const Hello* hello = std::get_if<Hello>(&heard.message);
        if (!hello) {
            ++counters_.unexpected;
            continue;
        }
        if (auto refused = check_game(hello->protocol, hello->build_id)) return failed(room_closed(*refused));
        send_message(Welcome{options_.protocol, build_id_});
        const std::optional<std::uint32_t> round_trip = measure_round_trip();
        if (!round_trip) break;
        const std::uint16_t delay = input_delay_ms.value_or(kDefaultInputDelayMs);
        send_message(Start{delay});
        start();
        return {"", delay, *round_trip};
    }
    if (end_) return failed(room_closed("your friend left before the game started"));
    if (!stopped())
        return failed(room_closed("your friend's game did not answer its pings within " +
                                  duration(options_.pings_within_ms())));
    return failed(kStoppedWaiting);
}

// Nothing when the friend's game is this one; else the friend is told why
// not, and so is the player.
std::optional<std::string> RoomLink::check_game(std::uint16_t protocol, const std::string& build_id) {
    if (protocol == options_.protocol && build_id == build_id_) return std::nullopt;
    const RefuseReason reason =
        protocol != options_.protocol ? RefuseReason::protocol_mismatch : RefuseReason::build_mismatch;
    send_message(Refuse{reason, options_.protocol, version_of(build_id_)});
    return mismatch(protocol, build_id, options_.protocol, build_id_);
}

// The middle one of the round trips, or nothing when the friend left, went
// silent, left a ping unanswered or the player stopped.
std::optional<std::uint32_t> RoomLink::measure_round_trip() {
    std::vector<std::uint32_t> round_trips;
    last_heard_ms_ = now_ms();
    const std::uint64_t deadline = now_ms() + options_.pings_within_ms();
    for (int i = 0; i < options_.pings; ++i) {
        const auto stamp = static_cast<std::uint32_t>(now_ms());
        send_message(Ping{stamp});
        const std::optional<std::uint32_t> pong = await_pong(stamp, deadline);
        if (!pong) return std::nullopt;
        round_trips.push_back(*pong - stamp);
    }
    return middle_round_trip(std::move(round_trips));
}

std::optional<std::uint32_t> RoomLink::await_pong(std::uint32_t stamp, std::uint64_t deadline) {
    while (!stopped() && now_ms() < deadline) {
        const Heard heard = next(kSliceMs);
        if (heard.kind == Heard::Kind::left) {
            end_with({LinkEnd::Why::left});
            return std::nullopt;
        }
        if (heard.kind != Heard::Kind::message) continue;
        const Pong* pong = std::get_if<Pong>(&heard.message);
        if (pong && pong->stamp == stamp) return static_cast<std::uint32_t>(now_ms());
        ++counters_.unexpected;
    }
    return std::nullopt;
}

// ---- The guest ----

Handshake RoomLink::join_room(const std::string& code) {
    if (const std::string error = enter(JoinRoom{kRelayProtocol, kHideMyAddress, code}); !error.empty())
        return failed(error);
    Handshake handshake = await_welcome();
    if (handshake) handshake = await_start(handshake.round_trip_ms);
    if (!handshake && !end_) end_with({LinkEnd::Why::left});
    return handshake;
}

// Says hello once in the room and waits for the host's answer; the time
// the answer took is the guest's round trip.
Handshake RoomLink::await_welcome() {
    const std::uint64_t deadline = now_ms() + options_.answer_timeout_ms;
    std::uint64_t hello_ms = 0;
    while (now_ms() < deadline) {
        if (stopped()) return failed(kStoppedWaiting);
        const Heard heard = next(kSliceMs);
        if (heard.kind == Heard::Kind::left) return failed("the relay closed the connection");
        if (heard.kind == Heard::Kind::relay) {
            if (std::holds_alternative<Paired>(heard.relay)) {
                send_message(Hello{options_.protocol, build_id_});
                hello_ms = now_ms();
            }
            if (const auto* refused = std::get_if<RelayRefused>(&heard.relay))
                return failed(relay_refusal(refused->reason));
            continue;
        }
        if (heard.kind != Heard::Kind::message) continue;
        if (const auto* refuse = std::get_if<Refuse>(&heard.message))
            return failed(refusal(*refuse, options_.protocol, build_id_));
        if (const auto* welcome = std::get_if<Welcome>(&heard.message)) {
            if (auto refused = check_game(welcome->protocol, welcome->build_id)) return failed(*refused);
            return {"", 0, static_cast<std::uint32_t>(now_ms() - hello_ms)};
        }
        ++counters_.unexpected;
    }
    return failed("no game answered in the room within " + duration(options_.answer_timeout_ms));
}

// Answers the host's pings until it starts the game.
Handshake RoomLink::await_start(std::uint32_t round_trip_ms) {
    last_heard_ms_ = now_ms();
    while (!friend_silent()) {
        if (stopped()) return failed(kStoppedWaiting);
        const Heard heard = next(kSliceMs);
        if (heard.kind == Heard::Kind::left) return failed("the host left before the game started");
        if (heard.kind != Heard::Kind::message) continue;
        if (const auto* ping = std::get_if<Ping>(&heard.message)) {
            send_message(Pong{ping->stamp});
        } else if (const auto* start_message = std::get_if<Start>(&heard.message)) {
            start();
            return {"", start_message->input_delay_ms, round_trip_ms};
        } else if (std::holds_alternative<Bye>(heard.message)) {
            return failed("the host left before the game started");
        } else {
            ++counters_.unexpected;
        }
    }
    return failed(describe({LinkEnd::Why::silence}, options_));
}

// From the start, the traffic counts and silence is timed.
void RoomLink::start() {
    started_ = true;
    last_heard_ms_ = now_ms();
    sent_before_start_ = pipe_.bytes_sent();
    received_before_start_ = pipe_.bytes_received();
}

// ---- The game ----

bool RoomLink::send(const Message::Body& body) {
    if (!started_ || end_ || !well_formed(body)) return false;
    send_message(body);
    return true;
}

Arrivals RoomLink::poll(std::uint32_t timeout_ms) {
    Arrivals arrivals;
    std::uint32_t wait = timeout_ms;
    for (int frames = 0; !end_ && frames < kMaxFramesPerPoll; ++frames, wait = 0) {
        const Heard heard = next(wait);
        if (heard.kind == Heard::Kind::nothing) break;
        // The relay's connection gone is the friend lost; the friend's own
        // leaving comes from the relay as left on purpose.
        if (heard.kind == Heard::Kind::left)
            end_with(
                {pipe_.state() == FramePipe::State::closed ? LinkEnd::Why::silence : LinkEnd::Why::left});
        if (heard.kind == Heard::Kind::message) take(heard.message, arrivals);
    }
    if (!end_ && friend_silent()) end_with({LinkEnd::Why::silence});
    arrivals.end = end_;
    return arrivals;
}

// A message of the game: handed on, or answered here (a ping), or the end (a bye).
void RoomLink::take(const Message::Body& message, Arrivals& arrivals) {
    const Taken taken = take_game_message(message, arrivals);
    if (taken.answer) send_message(*taken.answer);
    if (taken.end) end_with(*taken.end);
    counters_.unexpected += taken.unexpected;
}

// The bye goes out before the pipe closes; the relay tells the friend the
// rest (that this side left) once it has passed the bye on.
void RoomLink::close(ByeReason reason, std::chrono::milliseconds wait) {
    if (started_ && !end_) send_message(Bye{reason});
    pipe_.close();
    const std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(wait.count());
    while (pipe_.state() != FramePipe::State::closed && now_ms() < deadline) pipe_.wait(kSliceMs);
    if (!end_) end_ = LinkEnd{LinkEnd::Why::left};
}

LinkCounters RoomLink::counters() const {
    LinkCounters counters = counters_;
    if (started_) {
        counters.bytes_sent = pipe_.bytes_sent() - sent_before_start_;
        counters.bytes_received = pipe_.bytes_received() - received_before_start_;
    }
    return counters;
}

std::chrono::milliseconds RoomLink::quiet_for() const {
    return std::chrono::milliseconds(now_ms() - std::max(last_frame_ms_, last_heard_ms_));
}

}  // namespace vuro::net
