#include "hosts/web/websocket_pipe.h"

#include <algorithm>
#include <utility>

#include <emscripten.h>
#include <emscripten/websocket.h>

namespace vuro {

namespace {

constexpr const char* kProtocol = "vurorudeva-relay";

EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* pipe) {
    static_cast<WebSocketPipe*>(pipe)->opened();
    return EM_TRUE;
}

// Text is no frame of the relay's: only binary messages are taken.
EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* message, void* pipe) {
    if (!message->isText) static_cast<WebSocketPipe*>(pipe)->received({message->data, message->numBytes});
    return EM_TRUE;
}

// An error always comes with the close or in place of the opening: either
// way nothing more goes through.
EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* pipe) {
    static_cast<WebSocketPipe*>(pipe)->closed();
    return EM_TRUE;
}

EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent*, void* pipe) {
    static_cast<WebSocketPipe*>(pipe)->closed();
    return EM_TRUE;
}

}  // namespace

WebSocketPipe::WebSocketPipe(const std::string& url) {
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = kProtocol;
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        socket_state_ = State::closed;
        end_taken_ = true;
        return;
    }
    socket_ = socket;
    emscripten_websocket_set_onopen_callback(socket_, this, on_open);
    emscripten_websocket_set_onmessage_callback(socket_, this, on_message);
    emscripten_websocket_set_onerror_callback(socket_, this, on_error);
    emscripten_websocket_set_onclose_callback(socket_, this, on_close);
}

// The socket lets go of its callbacks before this pipe goes.
WebSocketPipe::~WebSocketPipe() {
    if (socket_ == 0) return;
    close();
    emscripten_websocket_delete(socket_);
}

net::FramePipe::State WebSocketPipe::state() const {
    return socket_state_ == State::closed && !end_taken_ ? State::open : socket_state_;
}

// A socket that never opened brought nothing: its reader has nothing to take.
void WebSocketPipe::closed() {
    if (socket_state_ == State::connecting) end_taken_ = true;
    socket_state_ = State::closed;
}

void WebSocketPipe::send(std::span<const std::uint8_t> frame) {
    if (socket_state_ != State::open || frame.empty()) return;
    // The browser copies the bytes before the call returns.
    const EMSCRIPTEN_RESULT result = emscripten_websocket_send_binary(
        socket_, const_cast<std::uint8_t*>(frame.data()), static_cast<std::uint32_t>(frame.size()));
    if (result == EMSCRIPTEN_RESULT_SUCCESS) bytes_sent_ += frame.size();
}

void WebSocketPipe::received(std::span<const std::uint8_t> frame) {
    bytes_received_ += frame.size();
    frames_.emplace_back(frame.begin(), frame.end());
}

std::vector<std::vector<std::uint8_t>> WebSocketPipe::take_frames() {
    if (frames_.empty() && socket_state_ == State::closed) end_taken_ = true;
    return std::exchange(frames_, {});
}

// The page never waits: frames come between its turns, which the browser
// calls.
void WebSocketPipe::wait(std::uint32_t) {}

// The browser sends what it holds before the close (a WebSocket closes
// "lazily" for writing); what came and was not taken is of no more use to
// the reader that closed the pipe.
void WebSocketPipe::close() {
    frames_.clear();
    end_taken_ = true;
    if (socket_ == 0 || socket_state_ == State::closed) return;
    constexpr unsigned short kNormalClosure = 1000;
    emscripten_websocket_close(socket_, kNormalClosure, nullptr);
    socket_state_ = State::closed;
}

}  // namespace vuro
