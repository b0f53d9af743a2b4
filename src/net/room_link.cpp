#include "net/room_link.h"

#include <algorithm>
#include <span>
#include <utility>

namespace vuro::net {
namespace {

constexpr std::uint32_t kSliceMs = 50;  // how often the waiting conveniences step the handshake
constexpr int kMaxFramesPerPoll = 256;  // a flood of frames cannot keep poll from returning

}  // namespace

RoomLink::RoomLink(FramePipe& pipe, std::string build_id, LinkOptions options)
    : pipe_(pipe), build_id_(std::move(build_id)), options_(options) {}

// ---- What comes from the relay ----

// The next frame come and not yet read, taken from the pipe when all before are read.
std::optional<std::vector<std::uint8_t>> RoomLink::next_frame() {
    if (next_frame_ == frames_.size()) {
        frames_ = pipe_.take_frames();
        next_frame_ = 0;
    }
    if (next_frame_ == frames_.size()) return std::nullopt;
    return std::move(frames_[next_frame_++]);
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
    std::optional<Message::Body> message = incoming_.take(forward->payload, counters_);
    if (!message) return {Heard::Kind::dropped};
    last_heard_ms_ = now_ms();
    return {Heard::Kind::message, std::move(*message)};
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

// ---- Finding the friend ----

void RoomLink::begin_open_room(std::optional<std::uint16_t> input_delay_ms) {
    handshake_ = RoomHandshake::open(build_id_, options_, "", kHideMyAddress, now_ms());
    handshake_->choose_input_delay(input_delay_ms);
}

void RoomLink::begin_join_room(const std::string& code) {
    handshake_ = RoomHandshake::join(build_id_, options_, "", kHideMyAddress, code, now_ms());
}

std::optional<Handshake> RoomLink::advance() {
    room_just_opened_ = false;
    if (outcome_ || !handshake_) return outcome_;
    const std::uint64_t now = now_ms();
    if (stopped()) return end_handshake(Handshake{kStoppedWaiting});
    if (pipe_.state() == FramePipe::State::open) handshake_->opened();
    hear_frames(now);
    if (friend_silent()) handshake_->friend_silent();
    handshake_->tick(now);
    send_what_the_handshake_says();
    if (room_code_.empty() && !handshake_->room_code().empty()) {
        room_code_ = handshake_->room_code();
        room_just_opened_ = true;
    }
    if (std::optional<Handshake> ended = handshake_->outcome()) return end_handshake(std::move(*ended));
    return std::nullopt;
}

// The frames that came, up to the handshake's end: those after it are the
// game's, left for poll.
void RoomLink::hear_frames(std::uint64_t now) {
    while (!handshake_->outcome()) {
        const std::optional<std::vector<std::uint8_t>> frame = next_frame();
        if (!frame) {
            if (pipe_ended()) handshake_->lost();
            return;
        }
        const Heard heard = heard_frame(*frame);
        if (heard.kind == Heard::Kind::left) handshake_->lost();
        if (heard.kind == Heard::Kind::relay) handshake_->heard_relay(heard.relay, now);
        if (heard.kind == Heard::Kind::message && !handshake_->heard(heard.message, now))
            ++counters_.unexpected;
    }
}

void RoomLink::send_what_the_handshake_says() {
    if (const std::optional<RelayFrame> request = handshake_->take_request()) send_frame(*request);
    for (const Message::Body& message : handshake_->take_outgoing()) send_message(message);
}

// Started, the game's clocks and counts begin; else the room is left.
std::optional<Handshake> RoomLink::end_handshake(Handshake handshake) {
    if (handshake)
        start();
    else if (!end_)
        end_with({LinkEnd::Why::left});
    outcome_ = std::move(handshake);
    return outcome_;
}

// ---- The same, waiting ----

// The handshake stepped until it ends, or `enough` says so first; the pipe
// waits for frames between the steps.
std::optional<Handshake> RoomLink::advance_until(const std::function<bool()>& enough) {
    for (;;) {
        if (std::optional<Handshake> ended = advance()) return ended;
        if (enough()) return std::nullopt;
        pipe_.wait(kSliceMs);
    }
}

std::string RoomLink::open_room() {
    begin_open_room();
    const std::optional<Handshake> ended = advance_until([this] { return !room_code_.empty(); });
    return ended ? ended->error : "";
}

Handshake RoomLink::wait_for_friend(std::optional<std::uint16_t> input_delay_ms) {
    if (room_code_.empty()) return Handshake{"no room is open"};
    handshake_->choose_input_delay(input_delay_ms);
    return *advance_until([] { return false; });
}

Handshake RoomLink::join_room(const std::string& code) {
    begin_join_room(code);
    return *advance_until([] { return false; });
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
    if (timeout_ms > 0 && next_frame_ == frames_.size() && !pipe_ended()) pipe_.wait(timeout_ms);
    for (int frames = 0; !end_ && frames < kMaxFramesPerPoll; ++frames) {
        const std::optional<std::vector<std::uint8_t>> frame = next_frame();
        // What came before the pipe closed is read all the same: the relay
        // closes right after passing on the friend's last keys and bye. The
        // relay's connection gone is the friend lost; the friend's own
        // leaving comes from the relay as left on purpose.
        if (!frame) {
            if (pipe_ended()) end_with({LinkEnd::Why::silence});
            break;
        }
        const Heard heard = heard_frame(*frame);
        if (heard.kind == Heard::Kind::left) end_with({LinkEnd::Why::left});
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
void RoomLink::close(ByeReason reason, std::chrono::milliseconds) {
    if (started_ && !end_) send_message(Bye{reason});
    pipe_.close();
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
