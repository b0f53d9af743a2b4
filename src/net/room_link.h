// The link of a game that can only reach a relay, as the browser edition
// can: every message goes to the friend in the relay's Forward frames over
// one FramePipe, and nothing is tried directly. It speaks what NetLink
// speaks through a relay's room (the room's frames, then hello, welcome,
// the host's pings, start, the game's messages, bye), so its friend may be
// a desktop game or another page.
//
// A game that cannot be reached tells the relay to keep its address from
// the friend, so that the friend does not try it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/frame_pipe.h"
#include "net/game_link.h"
#include "net/handshake.h"

namespace vuro::net {

class RoomLink final : public GameLink {
public:
    RoomLink(FramePipe& pipe, std::string build_id, LinkOptions options = {});
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    // ---- Finding the friend a step at a time, as the page does once a frame ----

    // The host: asks for a room, then waits in it for the friend who
    // enters, measures the round trip and starts; `input_delay_ms`, when
    // given, is used instead of kDefaultInputDelayMs.
    void begin_open_room(std::optional<std::uint16_t> input_delay_ms = {});
    // The guest: enters the room of `code` and waits for the start.
    void begin_join_room(const std::string& code);
    // Takes the frames that came, sends what the handshake says and returns
    // at once, never waiting: nothing while the handshake goes on, else how
    // it ended (the game started, or why not). Once ended, says so again.
    std::optional<Handshake> advance();
    // The host: the room's code once the relay made it, else "".
    const std::string& room_code() const { return room_code_; }
    // The host: whether the room opened in the last advance(), for the
    // code to be shown to the player.
    bool room_just_opened() const { return room_just_opened_; }
    // The player gave up: the next advance() ends with kStoppedWaiting.
    void give_up() { given_up_ = true; }
    // The same asked of `stop` at each advance().
    void give_up_when(std::function<bool()> stop) { stop_ = std::move(stop); }

    // ---- The same, waiting on the pipe between the steps ----

    // The host: opens a room. Returns an error sentence, or "" once the room is open.
    std::string open_room();
    // The host, its room open: waits for the friend, as begin_open_room says.
    Handshake wait_for_friend(std::optional<std::uint16_t> input_delay_ms = {});
    // The guest: as begin_join_room, to the end.
    Handshake join_room(const std::string& code);

    bool send(const Message::Body& body) override;
    Arrivals poll(std::uint32_t timeout_ms) override;
    // The bye goes out and the pipe is closed, without waiting: the pipe
    // sends what it was given before it closes.
    void close(ByeReason reason, std::chrono::milliseconds wait = std::chrono::seconds(1)) override;
    LinkCounters counters() const override;
    std::chrono::milliseconds quiet_for() const override;
    bool relayed() const override { return true; }

private:
    // What one frame from the relay meant.
    struct Heard {
        enum class Kind { dropped, message, relay, left } kind = Kind::dropped;
        Message::Body message{};
        RelayFrame relay{};
    };

    std::optional<std::vector<std::uint8_t>> next_frame();
    bool pipe_ended() const { return pipe_.state() == FramePipe::State::closed; }
    Heard heard_frame(const std::vector<std::uint8_t>& frame);
    void hear_frames(std::uint64_t now);
    void send_frame(const RelayFrame& frame);
    void send_message(const Message::Body& body);
    void send_what_the_handshake_says();
    std::optional<Handshake> end_handshake(Handshake handshake);
    std::optional<Handshake> advance_until(const std::function<bool()>& enough);
    void start();
    void take(const Message::Body& message, Arrivals& arrivals);
    bool stopped() const { return given_up_ || (stop_ && stop_()); }
    bool friend_silent() const;
    void end_with(LinkEnd end);

    FramePipe& pipe_;
    std::string build_id_;
    LinkOptions options_;
    std::function<bool()> stop_;
    bool given_up_ = false;
    std::optional<RoomHandshake> handshake_;
    std::optional<Handshake> outcome_;
    std::string room_code_;
    bool room_just_opened_ = false;
    std::vector<std::vector<std::uint8_t>> frames_;  // come, not yet read
    std::size_t next_frame_ = 0;
    std::uint32_t next_send_ = 1;
    IncomingMessages incoming_;
    bool started_ = false;
    std::optional<LinkEnd> end_;
    std::uint64_t last_heard_ms_ = 0;
    std::uint64_t last_frame_ms_ = 0;
    std::uint64_t sent_before_start_ = 0, received_before_start_ = 0;
    LinkCounters counters_;
};

}  // namespace vuro::net
