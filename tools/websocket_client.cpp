/*
 * Runs a WebSocket client over a non-blocking loopback TCP connection. TcpConnection queues
 * outgoing bytes in `unsent_` and appends whatever arrives to `received`. WebSocketClient sends
 * its upgrade request from its constructor. After that, each read() pumps the socket, parses the
 * handshake answer once, and then takes out as many whole frames as have arrived. Outgoing frames
 * are masked and queued through TcpConnection::send. Queued bytes leave only during a send or a
 * read, so the caller must keep calling read().
 */
#include "websocket_client.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vuro::tools {
namespace {

// The example of RFC 6455: this key must be answered with that accept value.
constexpr std::string_view kKey = "dGhlIHNhbXBsZSBub25jZQ==";
// With a fixed key, the expected accept value can be a constant, so no SHA-1 or base64 is computed
// here.
constexpr std::string_view kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// These are frame opcodes, carried in the low four bits of a frame's first byte.
constexpr std::uint8_t kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9,
                       kPong = 0xA;

}  // namespace

TcpConnection::TcpConnection(std::uint16_t port, std::uint32_t from_ip) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = from_ip != 0 ? from_ip : htonl(INADDR_LOOPBACK);
    // At this point sin_port is still 0, so the kernel picks the local port while the source
    // address is fixed to `from_ip`.
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    address.sin_port = htons(port);
    // Whatever `from_ip` is, the destination is always loopback.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback the kernel completes the connection at once, whether or
    // not the relay has accepted it yet.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) closed_ = true;
    // Non-blocking mode is set only after connect, so connect itself waits. From here on, send and
    // recv return EAGAIN instead of waiting.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

TcpConnection::~TcpConnection() {
    close(fd_);
}

std::uint16_t TcpConnection::local_port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

void TcpConnection::send(std::span<const std::uint8_t> bytes) {
    unsent_.insert(unsent_.end(), bytes.begin(), bytes.end());
    // Reading right away flushes the queue at once and also drains anything that has arrived.
    read();
}

void TcpConnection::send(std::string_view text) {
    send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void TcpConnection::read() {
    if (!unsent_.empty()) {
        // There is one send call per read. On a partial write the rest stays in `unsent_` for the
        // next send or read. MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE.
        const ssize_t sent = ::send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
        if (sent > 0) unsent_.erase(unsent_.begin(), unsent_.begin() + sent);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
    }
    char buffer[16 * 1024];
    // The loop drains until recv would block. A result of 0 means the peer closed, and any other
    // error is also treated as closed.
    for (;;) {
        const ssize_t size = recv(fd_, buffer, sizeof buffer, 0);
        if (size > 0) {
            received.append(buffer, static_cast<std::size_t>(size));
            continue;
        }
        if (size == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
        return;
    }
}

WebSocketClient::WebSocketClient(std::uint16_t port, std::uint32_t from_ip, std::string_view protocol,
                                 std::string_view path)
    : tcp_(port, from_ip) {
    std::string request = "GET " + std::string(path) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
                          std::string(kKey) + "\r\n";
    if (!protocol.empty()) request += "Sec-WebSocket-Protocol: " + std::string(protocol) + "\r\n";
    tcp_.send(request + "\r\n");
}

void WebSocketClient::read() {
    tcp_.read();
    // Once refused_ is set, open_ stays false, so no frame is ever parsed.
    if (!open_ && !refused_ && !take_handshake()) return;
    while (open_ && take_frame()) {
    }
}

// The answer to the handshake, once it has come whole.
bool WebSocketClient::take_handshake() {
    const std::size_t end = tcp_.received.find("\r\n\r\n");
    if (end == std::string::npos) {
        // The connection is refused if it closed before the answer came whole.
        refused_ = tcp_.closed();
        return false;
    }
    const std::string answer = tcp_.received.substr(0, end);
    // Bytes after the blank line may already be frames, so they stay in `received`.
    tcp_.received.erase(0, end + 4);
    // The accept value may appear anywhere in the headers; only the status line is checked
    // strictly.
    open_ = answer.starts_with("HTTP/1.1 101") && answer.find(kAccept) != std::string::npos;
    refused_ = !open_;
    return open_;
}

// One frame of the relay's, once it has come whole.
bool WebSocketClient::take_frame() {
    const std::string& in = tcp_.received;
    if (in.size() < 2) return false;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(in[at]); };
    std::size_t header = 2;
    // Length 126 means a 2-byte big-endian length follows, and 127 means an 8-byte one. For
    // example, 0x82 0x7E 0x01 0x00 is a final binary frame of 256 bytes with a 4-byte header.
    std::uint64_t size = byte(1) & 0x7F;
    if (size >= 126) {
        const std::size_t width = size == 126 ? 2 : 8;
        if (in.size() < 2 + width) return false;
        size = 0;
        for (std::size_t i = 0; i < width; ++i) size = size << 8 | byte(2 + i);
        header += width;
    }
    // The mask bit is not read, so an incomplete frame just waits for a later read().
    if (in.size() < header + size) return false;
    const bool final = (byte(0) & 0x80) != 0;
    const std::uint8_t opcode = byte(0) & 0x0F;
    const Bytes payload(in.begin() + static_cast<std::ptrdiff_t>(header),
                        in.begin() + static_cast<std::ptrdiff_t>(header + size));
    tcp_.received.erase(0, header + size);
    if (opcode == kPing) send_frame(kPong, true, payload);
    if (opcode == kClose && !close_code_) {  // answered, as a browser does, with the same code
        // The code is big-endian, and 1005 is recorded when the payload carries none.
        close_code_ = payload.size() >= 2 ? static_cast<std::uint16_t>(payload[0] << 8 | payload[1]) : 1005;
        send_frame(kClose, true, std::span(payload).first(std::min<std::size_t>(payload.size(), 2)));
    }
    // Text frames are dropped, while continuation frames are appended whatever message they
    // follow.
    if (opcode == kBinary || opcode == kContinuation) {
        message_.insert(message_.end(), payload.begin(), payload.end());
        if (final) messages.push_back(std::exchange(message_, {}));
    }
    return true;
}

void WebSocketClient::send_binary(std::span<const std::uint8_t> message, std::size_t piece) {
    // A message of 10 bytes with piece 4 goes out as 4 (binary), 4 (continuation), and 2
    // (continuation, final).
    if (piece == 0 || piece >= message.size()) return send_frame(kBinary, true, message);
    for (std::size_t at = 0; at < message.size(); at += piece) {
        const std::size_t size = std::min(piece, message.size() - at);
        send_frame(at == 0 ? kBinary : kContinuation, at + size == message.size(), message.subspan(at, size));
    }
}

void WebSocketClient::send_text(std::string_view text) {
    send_frame(kText, true, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void WebSocketClient::send_close() {
    const std::uint8_t normal[] = {0x03, 0xE8};  // 1000
    send_frame(kClose, true, normal);
}

// A client's frame: its header, a mask and the payload masked with it.
void WebSocketClient::send_frame(std::uint8_t opcode, bool final, std::span<const std::uint8_t> payload) {
    Bytes frame{static_cast<std::uint8_t>((final ? 0x80 : 0) | opcode)};
    const std::uint64_t size = payload.size();
    if (size < 126) {
        // The mask bit is always set, because frames from a client must be masked.
        frame.push_back(static_cast<std::uint8_t>(0x80 | size));
    } else {
        const std::size_t width = size <= 0xFFFF ? 2 : 8;
        frame.push_back(width == 2 ? 0x80 | 126 : 0x80 | 127);
        // The length is written big-endian. For example, 300 gives 0xFE 0x01 0x2C.
        for (std::size_t i = width; i-- > 0;) frame.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    }
    // A linear congruential step wraps mod 2^32. The masks differ per frame but repeat across
    // runs, since the seed starts fixed.
    mask_seed_ = mask_seed_ * 1664525 + 1013904223;
    std::uint8_t mask[4];
    for (std::size_t i = 0; i < 4; ++i) mask[i] = static_cast<std::uint8_t>(mask_seed_ >> (8 * i));
    frame.insert(frame.end(), mask, mask + 4);
    // Payload byte i is XORed with mask byte i mod 4.
    for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(payload[i] ^ mask[i % 4]);
    tcp_.send(frame);
}

}  // namespace vuro::tools
