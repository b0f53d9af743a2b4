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

namespace vuro::net {

class RoomLink final : public GameLink {
public:
    RoomLink(FramePipe& pipe, std::string build_id, LinkOptions options = {});
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    // Opening, joining and waiting ask `stop` now and then (the page's
    // player gave up) and end with an error when it says so.
    void give_up_when(std::function<bool()> stop) { stop_ = std::move(stop); }

    // The host: opens a room (room_code() then says its code). Returns an
    // error sentence, or "" once the room is open.
    std::string open_room();
    const std::string& room_code() const { return room_code_; }
    // The host: waits for the friend who enters the room, measures the
    // round trip and starts; `input_delay_ms`, when given, is used instead
    // of the one chosen from the round trip.
    Handshake wait_for_friend(std::optional<std::uint16_t> input_delay_ms = {});
    // The guest: enters the room of `code` and waits for the start.
    Handshake join_room(const std::string& code);

    bool send(const Message::Body& body) override;
    Arrivals poll(std::uint32_t timeout_ms) override;
    void close(ByeReason reason, std::chrono::milliseconds wait = std::chrono::seconds(1)) override;
    LinkCounters counters() const override;
    std::chrono::milliseconds quiet_for() const override;
    bool relayed() const override { return true; }

private:
    // What one frame from the relay meant.
    struct Heard {
        enum class Kind { nothing, dropped, message, relay, left } kind = Kind::nothing;
        Message::Body message{};
        RelayFrame relay{};
    };

    Heard next(std::uint32_t timeout_ms);
    Heard heard_frame(const std::vector<std::uint8_t>& frame);
    void send_frame(const RelayFrame& frame);
    void send_message(const Message::Body& body);
    std::string enter(const RelayFrame& request);
    std::optional<std::string> check_game(std::uint16_t protocol, const std::string& build_id);
    std::optional<std::uint32_t> measure_round_trip();
    std::optional<std::uint32_t> await_pong(std::uint32_t stamp);
    Handshake await_welcome();
    Handshake await_start(std::uint32_t round_trip_ms);
    void start();
    void take(const Message::Body& message, Arrivals& arrivals);
    bool stopped() const { return stop_ && stop_(); }
    bool friend_silent() const;
    void end_with(LinkEnd end);

    FramePipe& pipe_;
    std::string build_id_;
    LinkOptions options_;
    std::function<bool()> stop_;
    std::string room_code_;
    std::vector<std::vector<std::uint8_t>> frames_;  // come, not yet read
    std::size_t next_frame_ = 0;
    std::uint32_t next_send_ = 1;
    std::uint32_t next_expected_ = 1;
    bool paired_ = false;
    bool started_ = false;
    std::optional<LinkEnd> end_;
    std::uint64_t last_heard_ms_ = 0;
    std::uint64_t last_frame_ms_ = 0;
    std::uint64_t sent_before_start_ = 0, received_before_start_ = 0;
    LinkCounters counters_;
};

}  // namespace vuro::net
