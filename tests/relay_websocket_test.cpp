// The relay's WebSocket side on this machine, with a WebSocket client of
// our own beside ENet games: a browser and a desktop game share a room and
// their frames go through byte for byte; two browsers pair; text, garbage
// and messages longer than a frame are dropped and counted while the relay
// serves on; a handshake left unfinished is closed; connections are bounded
// in all and by address; --web serves the folder's files and nothing else.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "enet_relay_client.h"
#include "net/relay_messages.h"
#include "relay/enet_relay.h"
#include "relay/room_registry.h"
#include "relay/web_files.h"
#include "relay/websocket_relay.h"
#include "websocket_client.h"

namespace vuro::relay {
namespace {

using namespace std::chrono_literals;
using tools::TcpConnection;
using tools::WebSocketClient;

// Builds 127.0.0.`last` in network byte order: 127 shifted up 24 bits, OR `last`, then htonl. For
// example, last = 2 gives 127.0.0.2. Tests pick different last octets so that clients count as
// coming from different addresses.
std::uint32_t loopback(int last) {
    return htonl(static_cast<std::uint32_t>(127 << 24 | last));
}

// The frame is one kind byte followed by `size` payload bytes. Byte i is seed + i*7, truncated to
// 8 bits: seed 2 gives 9 at i = 1 and 282 mod 256 = 26 at i = 40. Frames with different seeds
// therefore differ, and a lost or reordered byte shows up in a comparison. The tests treat size =
// net::kMaxMessageSize as the longest frame that goes through and one byte more as too long.
Bytes forward(std::size_t size, std::uint8_t seed) {
    Bytes bytes(1 + size);
    bytes[0] = static_cast<std::uint8_t>(net::RelayKind::forward);
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// What the relay tells a member whose friend is at 127.0.0.1:`port`.
RelayFrame paired_with(std::uint16_t port) {
    return net::Paired{net::PublicAddress{{127, 0, 0, 1}, port}};
}

// On a failed decode it records a nonfatal failure with the byte count. It then returns a default
// RelayFrame instead of dereferencing the empty optional, so the caller's comparison still runs
// and fails.
RelayFrame decoded(const Bytes& bytes) {
    const auto frame = net::decode_relay_frame(bytes);
    EXPECT_TRUE(frame) << bytes.size() << " bytes that are no frame";
    return frame ? *frame : RelayFrame{};
}

// Ties one RoomRegistry to an ENet relay and a WebSocket relay. Clients live in deques of
// unique_ptr, so the references that browser(), game() and tcp() hand out stay valid as more
// clients are added.
class WebSocketLoopback : public testing::Test {
protected:
    // Must run before any other helper, since `browsers` stays empty until here. The WebSocket
    // relay listens on the same port number as the ENet relay, TCP beside the games' UDP, both on
    // 127.0.0.1. It is handed the ENet socket and a callback that calls games.service(0), and
    // pump() never services `games` itself, so the WebSocket relay's loop drives the games as
    // well. A failed ASSERT here returns only from start(), not from the test.
    void start(std::optional<WebFiles> web = std::nullopt, WebSocketBounds bounds = {}) {
        browsers.emplace(registry, std::move(web), bounds);
        ASSERT_EQ(games.listen(0, loopback(1)), "");
        ASSERT_EQ(browsers->listen(games.port(), loopback(1)), "");
        browsers->serve_beside(games.socket(), [this] { games.service(0); });
    }

    WebSocketClient& browser(std::uint32_t from_ip = 0, std::string_view protocol = kWebSocketProtocol,
                             std::string_view path = kWebSocketPath) {
        // Each client starts connecting as soon as it is made. `protocol` and `path` default to
        // the relay's own, so a test can change either one to see the upgrade refused.
        return *browsers_.emplace_back(
            std::make_unique<WebSocketClient>(browsers->port(), from_ip, protocol, path));
    }
    RelayClient& game() { return *games_.emplace_back(std::make_unique<RelayClient>(games.port())); }
    TcpConnection& tcp(std::uint32_t from_ip = 0) {
        return *tcps_.emplace_back(std::make_unique<TcpConnection>(browsers->port(), from_ip));
    }

    // Services the relay and every client until `done` or `limit` has passed.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Spins without sleeping. Each round services the relay before reading every client, so
        // done() sees in the same round anything the relay queued. It returns false on timeout,
        // and callers choose ASSERT or EXPECT on that result.
        while (std::chrono::steady_clock::now() < deadline) {
            browsers->service();
            for (auto& client : browsers_) client->read();
            for (auto& client : games_) client->service();
            for (auto& connection : tcps_) connection->read();
            if (done()) return true;
        }
        return false;
    }

    // `host` opens a room; its code.
    std::string opened(WebSocketClient& host) {
        // OpenRoom is sent only after the handshake completes. If the first reply is not RoomMade,
        // an empty code comes back, and a later join with it fails where it can be seen.
        EXPECT_TRUE(pump([&] { return host.open(); }));
        host.send_binary(net::encode_relay_frame(net::OpenRoom{}));
        EXPECT_TRUE(pump([&] { return !host.messages.empty(); }));
        const RelayFrame made = host.messages.empty() ? RelayFrame{} : decoded(host.messages.front());
        host.messages.clear();
        return std::holds_alternative<net::RoomMade>(made) ? std::get<net::RoomMade>(made).code : "";
    }
    // Two browsers in one room, each told the other's address.
    void pair(WebSocketClient& host, WebSocketClient& guest) {
        // Both message lists are cleared at the end, so a test's message counts start from zero
        // after pairing.
        const std::string code = opened(host);
        ASSERT_TRUE(pump([&] { return guest.open(); }));
        guest.send_binary(net::encode_relay_frame(net::JoinRoom{net::kRelayProtocol, 0, code}));
        ASSERT_TRUE(pump([&] { return host.messages.size() == 1 && guest.messages.size() == 1; }));
        EXPECT_EQ(decoded(host.messages[0]), paired_with(guest.local_port()));
        EXPECT_EQ(decoded(guest.messages[0]), paired_with(host.local_port()));
        host.messages.clear();
        guest.messages.clear();
    }
    // Reads the registry's drop counter for one Dropped kind.
    std::uint64_t dropped(Dropped kind) const { return registry.counters()[kind]; }

    // Gathers every line the registry logs, so tests can check the newest one.
    std::vector<std::string> log;
    // Members are built in declaration order and destroyed in reverse. So the registry exists
    // before both relays made from it and outlives them, and every client is destroyed before the
    // relays.
    RoomRegistry registry{{.log = [this](const std::string& line) { log.push_back(line); }}};
    EnetRelay games{registry};
    // Optional so that construction waits until start() knows the web files and bounds.
    std::optional<WebSocketRelay> browsers;
    std::deque<std::unique_ptr<WebSocketClient>> browsers_;
    std::deque<std::unique_ptr<RelayClient>> games_;
    std::deque<std::unique_ptr<TcpConnection>> tcps_;
};

TEST_F(WebSocketLoopback, ABrowserOpensAGameJoinsAndTheirFramesGoThroughByteForByte) {
    start();
    WebSocketClient& host = browser();
    RelayClient& guest = game();
    const std::string code = opened(host);
    // The game must finish its ENet connection before it sends JoinRoom.
    ASSERT_TRUE(pump([&] { return guest.connected; }));
    guest.send(net::JoinRoom{net::kRelayProtocol, 0, code});
    ASSERT_TRUE(pump([&] { return host.messages.size() == 1 && guest.received.size() == 1; }));
    EXPECT_EQ(decoded(host.messages[0]), paired_with(guest.port()));
    EXPECT_EQ(guest.take(), std::vector<RelayFrame>{paired_with(host.local_port())});
    host.messages.clear();

    // The longest frame from the browser comes in pieces, as a browser may send it.
    const std::vector<Bytes> to_guest{forward(1, 0), forward(net::kMaxMessageSize, 1), forward(30, 2)};
    const std::vector<Bytes> to_host{forward(256, 3), forward(net::kMaxMessageSize, 4)};
    host.send_binary(to_guest[0]);
    host.send_binary(to_guest[1], 100);
    host.send_binary(to_guest[2]);
    for (const Bytes& frame : to_host) guest.send_bytes(frame);
    // Each frame arrives whole, kind byte included, in the order it was sent, whichever way it
    // travels.
    EXPECT_TRUE(pump([&] { return guest.received.size() == 3 && host.messages.size() == 2; }));
    EXPECT_EQ(guest.received, to_guest);
    EXPECT_EQ(host.messages, to_host);
    guest.received.clear();

    // Closing the browser host ends the room. The game guest gets FriendLeft and is disconnected,
    // and the log line names the host as the one who left.
    host.send_close();
    EXPECT_TRUE(pump([&] { return guest.disconnected; })) << "the game is let go when the browser leaves";
    EXPECT_EQ(guest.take(), std::vector<RelayFrame>{net::FriendLeft{}});
    EXPECT_TRUE(log.back().starts_with("room " + code + " closed: host left after ")) << log.back();
    // Removing the connection and the member can lag behind the close, so the test waits until
    // both counts reach zero.
    EXPECT_TRUE(pump([&] { return browsers->connections() == 0 && registry.members() == 0; }));
}

TEST_F(WebSocketLoopback, TwoBrowsersPairAndStoppingTellsEachTheRelayIsGoingAway) {
    start();
    WebSocketClient& host = browser();
    WebSocketClient& guest = browser();
    pair(host, guest);
    host.send_binary(forward(40, 5));
    guest.send_binary(forward(net::kMaxMessageSize, 6));
    ASSERT_TRUE(pump([&] { return host.messages.size() == 1 && guest.messages.size() == 1; }));
    EXPECT_EQ(guest.messages[0], forward(40, 5));
    EXPECT_EQ(host.messages[0], forward(net::kMaxMessageSize, 6));
    // Counts one per forwarded frame, whatever its direction or size.
    EXPECT_EQ(registry.counters().frames_forwarded, 2u);

    // After stop() nothing services the relay, so the loop only reads the two clients. It sleeps
    // 10 ms between tries and gives up after about a second. 1001 is the WebSocket "going away"
    // close code.
    browsers->stop();
    for (int i = 0; i < 100 && !(host.closed() && guest.closed()); ++i) {
        std::this_thread::sleep_for(10ms);
        host.read();
        guest.read();
    }
    EXPECT_EQ(host.close_code(), 1001);
    EXPECT_EQ(guest.close_code(), 1001);
    // Stopping also leaves the registry with no members and no open rooms.
    EXPECT_EQ(registry.members(), 0u);
    EXPECT_EQ(registry.open_rooms(), 0u);
}

TEST_F(WebSocketLoopback, TextGarbageAndOverlongMessagesAreDroppedAndCountedAndTheRelayServesOn) {
    start();
    WebSocketClient& host = browser();
    WebSocketClient& guest = browser();
    pair(host, guest);

    // A text message counts as garbage, and binary bytes that decode as no relay frame count as
    // undecodable. Neither one closes the host, because its later forward frame still reaches the
    // guest.
    host.send_text("OpenRoom, please");
    host.send_binary(Bytes{0xFF, 0x01});
    host.send_binary(forward(20, 7));
    ASSERT_TRUE(pump([&] { return guest.messages.size() == 1; })) << "dropped messages do not end a member";
    EXPECT_EQ(guest.messages[0], forward(20, 7));
    EXPECT_EQ(dropped(Dropped::garbage), 1u);
    EXPECT_EQ(dropped(Dropped::undecodable), 1u);

    // Bytes that are no WebSocket frame, and no HTTP request: libwebsockets
    // reads both and closes the connection.
    WebSocketClient& scribbler = browser();
    ASSERT_TRUE(pump([&] { return scribbler.open(); }));
    scribbler.send_raw(Bytes{0x8F, 0x84, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});  // opcode 15
    TcpConnection& stranger = tcp();
    // 300 bytes that form no request line, then a blank line as if the headers had ended.
    stranger.send(std::string(300, '\x07') + "\r\n\r\n");
    EXPECT_TRUE(pump([&] { return scribbler.closed(); }));
    EXPECT_TRUE(pump([&] { return stranger.closed(); }));

    // Longer than a frame, whole and in pieces: counted, and the sender is closed.
    WebSocketClient& piecemeal = browser();
    ASSERT_TRUE(pump([&] { return piecemeal.open(); }));
    // 1200 payload bytes sent in pieces of 400 go over the limit only once the pieces are joined.
    // The host sends one message a single byte past the longest. Both senders are closed with
    // 1009, the WebSocket "message too big" code. Since the host left, its guest gets FriendLeft
    // and is closed as well.
    piecemeal.send_binary(forward(1200, 8), 400);
    host.send_binary(forward(net::kMaxMessageSize + 1, 9));
    EXPECT_TRUE(pump([&] { return piecemeal.closed(); }));
    EXPECT_TRUE(pump([&] { return host.closed(); }));
    EXPECT_TRUE(pump([&] { return guest.closed(); }));
    EXPECT_EQ(host.close_code(), 1009);
    EXPECT_EQ(piecemeal.close_code(), 1009);
    // Each overlong message counts once under too_long and nothing under garbage.
    EXPECT_EQ(dropped(Dropped::too_long), 2u);
    ASSERT_FALSE(guest.messages.empty());
    EXPECT_EQ(decoded(guest.messages.back()), RelayFrame{net::FriendLeft{}});

    // A fresh pair that still forwards shows the relay kept serving after all the drops and
    // closes.
    WebSocketClient& new_host = browser();
    WebSocketClient& new_guest = browser();
    pair(new_host, new_guest);
    new_guest.send_binary(forward(30, 10));
    EXPECT_TRUE(pump([&] { return new_host.messages.size() == 1; }));
    EXPECT_EQ(dropped(Dropped::garbage), 1u) << "nothing else was counted as garbage";
}

TEST_F(WebSocketLoopback, AHandshakeLeftUnfinishedIsClosedAfterItsTime) {
    // With a one-second handshake limit, `silent` sends nothing and `halfway` sends an upgrade
    // request with no blank line to end it. Both must be closed within 4 s, but no sooner than
    // about a second (900 ms leaves room for timer slack). The member whose handshake finished
    // stays open, and it is the only connection still counted.
    start(std::nullopt, {.handshake_seconds = 1});
    TcpConnection& silent = tcp();
    TcpConnection& halfway = tcp();
    halfway.send("GET /relay HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n");
    WebSocketClient& member = browser();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump([&] { return silent.closed() && halfway.closed(); }, 4s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    EXPECT_TRUE(member.open() && !member.closed()) << "a member's connection is no handshake left unfinished";
    EXPECT_EQ(browsers->connections(), 1u);
}

TEST_F(WebSocketLoopback, ConnectionsAreBoundedInAllAndByAddress) {
    // The limits are 5 in all and 3 per address. Three clients from .2 fill that address, so a
    // fourth from .2 is closed. Two from .3 bring the total to 5, so the sixth, from .4, is closed
    // even though .4 had no connections. Refused clients are not counted. Closing one from .2
    // brings the count back to 4 and frees a place at .2.
    start(std::nullopt, {.connections = 5, .connections_per_address = 3});
    std::vector<WebSocketClient*> first;
    for (int i = 0; i < 3; ++i) first.push_back(&browser(loopback(2)));
    ASSERT_TRUE(pump([&] { return browsers->connections() == 3; }));
    WebSocketClient& fourth_from_there = browser(loopback(2));
    EXPECT_TRUE(pump([&] { return fourth_from_there.closed(); })) << "a fourth from one address";
    WebSocketClient& elsewhere = browser(loopback(3));
    WebSocketClient& elsewhere_too = browser(loopback(3));
    WebSocketClient& one_too_many = browser(loopback(4));
    EXPECT_TRUE(pump([&] { return one_too_many.closed() && elsewhere.open() && elsewhere_too.open(); }))
        << "a sixth in all";

    first[0]->send_close();
    ASSERT_TRUE(pump([&] { return browsers->connections() == 4; }));
    WebSocketClient& again = browser(loopback(2));
    EXPECT_TRUE(pump([&] { return again.open(); })) << "a connection that closed is no longer counted";
}

TEST_F(WebSocketLoopback, OnlyTheRelaysPathAndSubprotocolBecomeAWebSocket) {
    start();
    struct Case {
        std::string_view protocol, path;
        bool opens;
    };
    // Only the exact path with the exact subprotocol opens. An empty or different subprotocol, the
    // root path and a path beneath /relay are all refused. Waiting for either open or refused lets
    // each case finish quickly.
    for (const Case& c : {Case{kWebSocketProtocol, kWebSocketPath, true}, Case{"", kWebSocketPath, false},
                          Case{"chat", kWebSocketPath, false}, Case{kWebSocketProtocol, "/", false},
                          Case{kWebSocketProtocol, "/relay/x", false}}) {
        WebSocketClient& client = browser(0, c.protocol, c.path);
        EXPECT_TRUE(pump([&] { return client.open() || client.refused(); })) << c.protocol << " " << c.path;
        EXPECT_EQ(client.open(), c.opens) << c.protocol << " " << c.path;
    }
}

// ---- The files of --web ----

class WebFolder : public WebSocketLoopback {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The tree has `web` with an index, a binary file and sub/index.html, plus secret.txt one
        // level up in `root`. out.txt links out of the folder to the secret, and start.html links
        // to a file inside the folder.
        fs::create_directories(web / "sub");
        write(web / "index.html", "<p>the game</p>");
        // The length is given explicitly because the literal holds a nul byte, which would cut a
        // plain C string short.
        write(web / "vurorudeva.wasm", std::string("\0asm\1\0\0\0", 8));
        write(web / "sub" / "index.html", "sub");
        write(root / "secret.txt", "secret");
        fs::create_symlink("../secret.txt", web / "out.txt");
        fs::create_symlink("index.html", web / "start.html");
    }
    // Removes the whole tree, so the next test's SetUp can create the symlinks again;
    // create_symlink fails if the path already exists.
    void TearDown() override { std::filesystem::remove_all(root); }
    static void write(const std::filesystem::path& path, const std::string& text) {
        // Binary mode writes the bytes unchanged.
        std::ofstream(path, std::ios::binary) << text;
    }

    // The whole answer to `request`.
    std::string ask(const std::string& request) {
        // Depends on the server closing after its answer (the request says Connection: close), so
        // everything received by the time of the close is the whole answer.
        TcpConnection& connection = tcp();
        connection.send(request);
        EXPECT_TRUE(pump([&] { return connection.closed(); }));
        return connection.received;
    }
    std::string get(const std::string& path, const std::string& method = "GET") {
        return ask(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }

    std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "relay-web";
    std::filesystem::path web = root / "web";
};

TEST_F(WebFolder, ServesTheFolderAndNothingOutsideIt) {
    std::string error;
    start(WebFiles::open(web, error));
    struct Case {
        std::string path, status, type, body;
    };
    // Every answer must start with the expected status and must never contain "secret". For a 200,
    // the lowercase content-type header must be present and the body must follow the blank line.
    // /sub without its slash is 404, with no listing and no redirect. Reaching the secret by "..",
    // by percent-encoded dots or through a link leading out all give 404.
    for (const Case& c : {
             Case{"/", "200", "text/html", "<p>the game</p>"},
             Case{"/vurorudeva.wasm", "200", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
             Case{"/start.html", "200", "text/html", "<p>the game</p>"},  // a link within the folder
             Case{"/sub/", "200", "text/html", "sub"},
             Case{"/sub", "404", "", ""},  // no listing of a folder
             Case{"/../secret.txt", "404", "", ""},
             Case{"/sub/../../secret.txt", "404", "", ""},
             Case{"/%2e%2e/secret.txt", "404", "", ""},
             Case{"/out.txt", "404", "", ""},  // a link leading out
             Case{"/missing.js", "404", "", ""},
         }) {
        const std::string answer = get(c.path);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + c.status)) << c.path << ":\n" << answer;
        EXPECT_EQ(answer.find("secret"), std::string::npos) << c.path;
        if (c.status != "200") continue;
        EXPECT_NE(answer.find("content-type: " + c.type), std::string::npos) << c.path << ":\n" << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n" + c.body)) << c.path << ":\n" << answer;
    }
    // A HEAD answer gives content-length 15, the length of "<p>the game</p>" (3 + 8 + 4), and ends
    // right after its headers.
    const std::string head = get("/", "HEAD");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    EXPECT_NE(head.find("content-length: 15"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "HEAD has no body:\n" << head;
}

TEST_F(WebFolder, WithoutAFolderEveryRequestIsNotFound) {
    start();
    // Without a folder, every path is 404, including the relay's path when asked without an
    // upgrade.
    for (const char* path : {"/", "/index.html", "/relay"}) {
        const std::string answer = get(path);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << path << ":\n" << answer;
    }
}

TEST(WebFilesOpen, RefusesWhatIsNoFolder) {
    std::string error;
    // open() refuses a missing path and names it in `error`. It also refuses a path that is a file
    // and not a folder.
    EXPECT_FALSE(WebFiles::open("/nonexistent-folder", error));
    EXPECT_NE(error.find("/nonexistent-folder"), std::string::npos) << error;
    EXPECT_FALSE(WebFiles::open("/etc/hostname", error));
}

}  // namespace
}  // namespace vuro::relay
