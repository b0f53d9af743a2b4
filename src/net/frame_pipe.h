// A reliable, ordered carrier of whole frames between this game and a
// relay: the browser's WebSocket to the relay's /relay. Each frame is one
// of the relay's (net/relay_messages.h), the same bytes as an ENet packet
// to the relay, so the game's messages go to the friend in Forward frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vuro::net {

class FramePipe {
public:
    enum class State { connecting, open, closed };
    virtual State state() const = 0;
    // Sends one frame, when open; dropped otherwise.
    virtual void send(std::span<const std::uint8_t> frame) = 0;
    // The frames come so far, oldest first, taken out of the pipe.
    virtual std::vector<std::vector<std::uint8_t>> take_frames() = 0;
    // Lets up to `ms` pass for frames to come; returns sooner once one has
    // come or the pipe closed. The page gives the browser its turn meanwhile.
    virtual void wait(std::uint32_t ms) = 0;
    // Closes the pipe once what was sent has gone.
    virtual void close() = 0;
    // What went each way, in bytes of frames.
    virtual std::uint64_t bytes_sent() const = 0;
    virtual std::uint64_t bytes_received() const = 0;

protected:
    ~FramePipe() = default;
};

}  // namespace vuro::net
