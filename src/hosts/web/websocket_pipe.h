// The page's carrier to a relay: a WebSocket to the relay's /relay with
// the subprotocol vurorudeva-relay, every binary message one frame. The
// browser hands the messages over between the page's turns, so the frames
// are queued as they come, for the next turn to take; the page never waits
// for them.
//
// The relay closes the connection right after its last frames (the
// friend's bye, that the friend left), and the browser may tell the close
// in the same turn as the frames. So, as a socket's end of file, the pipe
// is closed for its reader only once a taking found nothing more: every
// frame that came is read before the close, and the reader tells a friend
// who left (the relay's last frame) from a connection lost.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/frame_pipe.h"

namespace vuro {

class WebSocketPipe final : public net::FramePipe {
public:
    // Connects to `url`: ws://HOST:PORT/relay, or wss:// for a page served
    // over https. A URL the browser refuses leaves the pipe closed.
    explicit WebSocketPipe(const std::string& url);
    ~WebSocketPipe();
    WebSocketPipe(const WebSocketPipe&) = delete;
    WebSocketPipe& operator=(const WebSocketPipe&) = delete;

    State state() const override;
    void send(std::span<const std::uint8_t> frame) override;
    std::vector<std::vector<std::uint8_t>> take_frames() override;
    void wait(std::uint32_t ms) override;
    void close() override;
    std::uint64_t bytes_sent() const override { return bytes_sent_; }
    std::uint64_t bytes_received() const override { return bytes_received_; }

    // What the browser tells of the socket.
    void opened() { socket_state_ = State::open; }
    void closed();
    void received(std::span<const std::uint8_t> frame);

private:
    int socket_ = 0;  // the browser's handle; 0 for none
    State socket_state_ = State::connecting;
    bool end_taken_ = false;  // the reader found the socket closed and nothing more come
    std::vector<std::vector<std::uint8_t>> frames_;
    std::uint64_t bytes_sent_ = 0;
    std::uint64_t bytes_received_ = 0;
};

}  // namespace vuro
