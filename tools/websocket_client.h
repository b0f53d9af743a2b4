// A WebSocket client as little as the relay's tests and its load tool need:
// one TCP connection on this machine that asks for /relay and its
// subprotocol, then sends masked messages (whole, in pieces, or any bytes at
// all) and reads the relay's, answering its pings. It never blocks: read()
// takes what has come, so that the relay may run in the same thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::tools {

using Bytes = std::vector<std::uint8_t>;

// A non-blocking TCP connection to 127.0.0.1:`port` from `from_ip` (in
// network order; 0 for 127.0.0.1), and what came on it.
class TcpConnection {
public:
    TcpConnection(std::uint16_t port, std::uint32_t from_ip = 0);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    int socket() const { return fd_; }
    std::uint16_t local_port() const;
    void send(std::span<const std::uint8_t> bytes);
    void send(std::string_view text);
    // Reads what has come into `received`; notes when the other side closed.
    void read();
    bool closed() const { return closed_; }

    std::string received;

private:
    int fd_ = -1;
    bool closed_ = false;
    Bytes unsent_;  // what the socket did not take yet
};

class WebSocketClient {
public:
    explicit WebSocketClient(std::uint16_t port, std::uint32_t from_ip = 0,
                             std::string_view protocol = "vurorudeva-relay", std::string_view path = "/relay");

    int socket() const { return tcp_.socket(); }
    std::uint16_t local_port() const { return tcp_.local_port(); }

    // Reads what has come and takes out the whole messages.
    void read();
    // The relay answered the handshake with 101 and the right accept key.
    bool open() const { return open_; }
    bool refused() const { return refused_; }
    bool closed() const { return tcp_.closed(); }
    // The code of the relay's close message, once it came.
    std::optional<std::uint16_t> close_code() const { return close_code_; }

    // A binary message, in pieces of `piece` bytes when not 0.
    void send_binary(std::span<const std::uint8_t> message, std::size_t piece = 0);
    void send_text(std::string_view text);
    void send_close();
    void send_raw(std::span<const std::uint8_t> bytes) { tcp_.send(bytes); }

    std::vector<Bytes> messages;  // the binary messages that came, oldest first

private:
    void send_frame(std::uint8_t opcode, bool final, std::span<const std::uint8_t> payload);
    bool take_handshake();
    bool take_frame();

    TcpConnection tcp_;
    bool open_ = false, refused_ = false;
    std::optional<std::uint16_t> close_code_;
    Bytes message_;  // pieces of a message still coming
    std::uint32_t mask_seed_ = 0x9E3779B9;
};

}  // namespace vuro::tools
