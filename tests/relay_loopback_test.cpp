// The relay over ENet on this machine: games open and join a room and
// their frames go through byte for byte; a third is turned away, a friend
// leaving is told; garbage and packets longer than a frame are dropped and
// counted while the relay serves on. And the program: its options, and a
// signal that stops it.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "enet_relay_client.h"
#include "net/relay_messages.h"
#include "relay/enet_relay.h"
#include "relay/room_registry.h"
#include "test_support.h"

namespace vuro::relay {
namespace {

using net::RelayFrame;

// Each test gets a registry whose log lines are collected in log, and an EnetRelay serving that
// registry on a loopback port.
class RelayLoopback : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port; an empty string from listen means success, and
        // port() then returns the port that was chosen.
        ASSERT_EQ(relay.listen(0, htonl(INADDR_LOOPBACK)), "");
        ASSERT_NE(relay.port(), 0);
    }

    // Services the relay and the clients until `done` or 5 s have passed.
    bool pump(std::initializer_list<RelayClient*> clients, const std::function<bool()>& done) {
        // The deadline bounds each wait, so a lost packet fails the test after 5 s instead of
        // hanging it; done is checked only after the relay and every listed client have each been
        // serviced once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            relay.service(1);
            for (RelayClient* client : clients) client->service();
            if (done()) return true;
        }
        return false;
    }
    bool connect(RelayClient& client) {
        return pump({&client}, [&] { return client.connected; });
    }
    // The first frame to come to `client`, or nothing within 5 s.
    std::optional<RelayFrame> answer(RelayClient& client) {
        // Only the first frame is returned; a second frame arriving in the same batch fails the
        // size check and is discarded.
        if (!pump({&client}, [&] { return !client.received.empty(); })) return std::nullopt;
        const std::vector<RelayFrame> frames = client.take();
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? std::nullopt : std::optional(frames.front());
    }
    // A room opened by `host` and joined by `guest`; its code.
    std::string paired(RelayClient& host, RelayClient& guest) {
        // The guest can join only with the code carried by the host's RoomMade; without it the
        // code is empty, the host receives nothing, and the pump below times out.
        EXPECT_TRUE(connect(host) && connect(guest));
        host.send(net::OpenRoom{});
        const auto made = answer(host);
        const std::string code = made ? std::get<net::RoomMade>(*made).code : "";
        guest.send(net::JoinRoom{net::kRelayProtocol, 0, code});
        EXPECT_TRUE(pump({&host, &guest}, [&] { return host.received.size() + guest.received.size() == 2; }));
        // Each side is told the other's loopback address and client port, because every client
        // connects from this machine.
        const net::Paired to_host{net::PublicAddress{{127, 0, 0, 1}, guest.port()}};
        const net::Paired to_guest{net::PublicAddress{{127, 0, 0, 1}, host.port()}};
        EXPECT_EQ(host.take(), std::vector<RelayFrame>{to_host});
        EXPECT_EQ(guest.take(), std::vector<RelayFrame>{to_guest});
        return code;
    }
    std::uint64_t dropped(Dropped kind) const { return registry.counters()[kind]; }

    std::vector<std::string> log;
    // Members are built in declaration order: log comes before registry, whose logging lambda
    // writes to it, and registry comes before relay, which is built on it.
    RoomRegistry registry{{.log = [this](const std::string& line) { log.push_back(line); }}};
    EnetRelay relay{registry};
};

// Payload byte i is seed + 7i, truncated to a byte; for example, forward(1, 0) is the forward kind
// byte followed by 7.
Bytes forward(std::size_t size, std::uint8_t seed) {
    Bytes bytes(1 + size);
    bytes[0] = static_cast<std::uint8_t>(net::RelayKind::forward);
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

TEST_F(RelayLoopback, TwoGamesPairAndTheirFramesGoThroughByteForByteTillOneLeaves) {
    RelayClient host(relay.port()), guest(relay.port()), third(relay.port());
    const std::string code = paired(host, guest);

    // Sizes 1 and kMaxMessageSize are the smallest and the largest payloads a Forward may carry.
    const std::vector<Bytes> to_guest{forward(1, 0), forward(30, 1), forward(net::kMaxMessageSize, 2)};
    const std::vector<Bytes> to_host{forward(256, 3), forward(30, 4)};
    for (const Bytes& frame : to_guest) host.send_bytes(frame);
    for (const Bytes& frame : to_host) guest.send_bytes(frame);
    // Five frames in all; each side's list must match in order, so the order within each direction
    // is checked too.
    EXPECT_TRUE(pump({&host, &guest}, [&] { return host.received.size() + guest.received.size() == 5; }));
    EXPECT_EQ(guest.received, to_guest);
    EXPECT_EQ(host.received, to_host);
    host.received.clear();
    EXPECT_EQ(registry.counters().frames_forwarded, 5u);

    ASSERT_TRUE(connect(third));
    third.send(net::JoinRoom{net::kRelayProtocol, 0, code});
    // The room already has two members, so a third member with the right code is refused as
    // room_full.
    EXPECT_EQ(answer(third), RelayFrame{net::RelayRefused{net::RefusedReason::room_full}});

    guest.leave();
    // The guest leaving closes the room: the host is told FriendLeft and is then disconnected by
    // the relay.
    EXPECT_TRUE(pump({&host, &guest}, [&] { return host.disconnected; })) << "the relay lets the host go";
    EXPECT_EQ(host.take(), std::vector<RelayFrame>{net::FriendLeft{}});
    EXPECT_TRUE(log.back().starts_with("room " + code + " closed: guest left after ")) << log.back();

    relay.stop();
    // third never joined a room, yet stopping still disconnects it, which leaves the registry with
    // no members.
    EXPECT_TRUE(pump({&third}, [&] { return third.disconnected; })) << "stopping disconnects everyone";
    EXPECT_EQ(registry.members(), 0u);
}

TEST_F(RelayLoopback, GarbageAndOverlongPacketsAreDroppedAndCountedAndTheRelayServesOn) {
    RelayClient host(relay.port()), guest(relay.port());
    paired(host, guest);

    // These datagrams are sent from a plain UDP socket, outside any ENet connection; each must
    // raise the garbage counter by one while the paired clients keep being serviced.
    const std::vector<Bytes> garbage{
        {0x00},
        Bytes(12, 0x00),                                               // peer 0 with a checksum of 0
        {0x8F, 0xFF, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x02, 0xFF},  // a connection request, checksum wrong
        Bytes(1400, 0x5A),
    };
    for (const Bytes& datagram : garbage) test::send_udp(relay.port(), datagram);
    EXPECT_TRUE(pump({&host, &guest}, [&] { return dropped(Dropped::garbage) == garbage.size(); }))
        << dropped(Dropped::garbage);

    // The first packet must be counted as undecodable; the second, one byte over the largest
    // payload, as too_long.
    host.send_bytes({0xFF, 0x01});
    host.send_bytes(forward(net::kMaxMessageSize + 1, 9));
    EXPECT_TRUE(pump({&host, &guest}, [&] { return host.disconnected && guest.disconnected; }))
        << "a member whose packet ENet refused cannot go on, and its friend is told";
    EXPECT_EQ(dropped(Dropped::undecodable), 1u);
    EXPECT_EQ(dropped(Dropped::too_long), 1u);
    EXPECT_EQ(guest.take(), std::vector<RelayFrame>{net::FriendLeft{}});

    // A fresh pair on the same relay shows that it still pairs and forwards after all of the
    // above.
    RelayClient new_host(relay.port()), new_guest(relay.port());
    paired(new_host, new_guest);
    new_host.send_bytes(forward(30, 5));
    EXPECT_TRUE(pump({&new_host, &new_guest}, [&] { return !new_guest.received.empty(); }));
    EXPECT_EQ(new_guest.received, std::vector<Bytes>{forward(30, 5)});
}

// The relay program's exit status with `arguments`, its standard error in `said`.
int run_relay(const std::string& arguments, std::string& said) {
    // The braces group the command, so the redirections also cover shell commands appended in
    // arguments; standard output is discarded, and standard error is saved to a file and removed
    // after reading. A run ended by a signal gives -1.
    const std::string errors = testing::TempDir() + "relay-errors.txt";
    const std::string command =
        "{ " + std::string(VURO_RELAY) + " " + arguments + "; } >/dev/null 2>" + errors;
    const int status = std::system(command.c_str());
    std::ifstream file(errors);
    said.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    std::remove(errors.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RelayProgram, WrongOptionsEndWithStatus2AndASignalStopsItWithItsCounters) {
    std::string said;
    EXPECT_EQ(run_relay("--version", said), 0);
    EXPECT_EQ(run_relay("-h", said), 0);
    // Each case is an unknown option, a missing or out-of-range value, help combined with another
    // option, a stray argument or an unusable web folder; each must exit with 2 and point to
    // --help.
    for (const char* wrong : {"--bogus", "--port", "--port 65536", "--port=x", "--help --port 1",
                              "-h --port 1", "extra", "--web", "--web=", "--web /nonexistent-folder"}) {
        EXPECT_EQ(run_relay(wrong, said), 2) << wrong;
        EXPECT_NE(said.find("Try 'vurorudeva-relay --help'"), std::string::npos) << said;
    }
    // Stopped by SIGTERM a second after it started, as systemd stops it.
    EXPECT_EQ(run_relay("--port 0 & sleep 1; kill -TERM $!; wait $!", said), 0) << said;
    EXPECT_TRUE(said.starts_with("listening on UDP port ")) << said;
    EXPECT_NE(said.find(" and TCP port "), std::string::npos) << said;
    // No client ever connects, so every counter in the stop line is zero.
    EXPECT_NE(
        said.find("\nstopped: 0 rooms opened, 0 paired, 0 closed, 0 frames forwarded; dropped: 0 garbage"),
        std::string::npos)
        << said;
}

}  // namespace
}  // namespace vuro::relay
