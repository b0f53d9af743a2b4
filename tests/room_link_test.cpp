// A game that can only reach a relay (the browser edition, here over a
// WebSocket of the test's own) meets a desktop game or another such game in
// a relay's room on this machine: the real vurorudeva-relay, UDP for the
// desktop and TCP for the other. Both start with one input delay, pass the
// game's messages in order, and the one that closes tells the other why. A
// wrong code, another build and a relay that is not there are told in the
// player's words.
#include "net/room_link.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "net/link.h"
#include "test_support.h"
#include "websocket_client.h"

namespace vuro::net {
namespace {

const std::string kBuild = "1.0.0+feedfacecafe";

// The browser's pipe to the relay, as a WebSocket of the test's own.
class SocketPipe final : public FramePipe {
public:
    explicit SocketPipe(std::uint16_t port) : socket_(port) {}

    State state() const override {
        if (closing_ || socket_.closed() || socket_.refused()) return State::closed;
        return socket_.open() ? State::open : State::connecting;
    }
    void send(std::span<const std::uint8_t> frame) override {
        if (state() != State::open) return;
        socket_.send_binary(frame);
        sent_ += frame.size();
    }
    std::vector<std::vector<std::uint8_t>> take_frames() override {
        socket_.read();
        std::vector<std::vector<std::uint8_t>> frames = std::move(socket_.messages);
        socket_.messages.clear();
        for (const auto& frame : frames) received_ += frame.size();
        return frames;
    }
    void wait(std::uint32_t ms) override {
        pollfd watched{socket_.socket(), POLLIN, 0};
        ::poll(&watched, 1, static_cast<int>(ms));
        socket_.read();
    }
    void close() override {
        if (state() == State::open) socket_.send_close();
        closing_ = true;
    }
    std::uint64_t bytes_sent() const override { return sent_; }
    std::uint64_t bytes_received() const override { return received_; }

private:
    tools::WebSocketClient socket_;
    bool closing_ = false;
    std::uint64_t sent_ = 0, received_ = 0;
};

// One of the two games: a page (RoomLink over a WebSocket) or a desktop (NetLink over ENet).
class Player {
public:
    static std::unique_ptr<Player> page(std::uint16_t relay_port, const std::string& build = kBuild);
    static std::unique_ptr<Player> desktop(std::uint16_t relay_port, const std::string& build = kBuild);
    virtual ~Player() = default;
    // Opens a room: its code, or "" after noting the error.
    virtual std::string open_room() = 0;
    virtual Handshake wait_for_friend() = 0;
    virtual Handshake join_room(const std::string& code) = 0;
    virtual GameLink& link() = 0;
    std::string error;
};

class PagePlayer final : public Player {
public:
    PagePlayer(std::uint16_t port, const std::string& build) : pipe_(port), link_(pipe_, build) {}
    std::string open_room() override {
        error = link_.open_room();
        return link_.room_code();
    }
    Handshake wait_for_friend() override { return link_.wait_for_friend(); }
    Handshake join_room(const std::string& code) override { return link_.join_room(code); }
    GameLink& link() override { return link_; }

private:
    SocketPipe pipe_;
    RoomLink link_;
};

class DesktopPlayer final : public Player {
public:
    DesktopPlayer(std::uint16_t port, const std::string& build) : relay_{"127.0.0.1", port}, build_(build) {}
    std::string open_room() override {
        error = link_.open_room(relay_, build_, false);
        return link_.room_code();
    }
    Handshake wait_for_friend() override {
        return link_.wait_for_friend([] { return false; });
    }
    Handshake join_room(const std::string& code) override {
        return link_.join_room(relay_, code, build_, false);
    }
    GameLink& link() override { return link_; }

private:
    NetAddress relay_;
    std::string build_;
    NetLink link_;
};

std::unique_ptr<Player> Player::page(std::uint16_t port, const std::string& build) {
    return std::make_unique<PagePlayer>(port, build);
}
std::unique_ptr<Player> Player::desktop(std::uint16_t port, const std::string& build) {
    return std::make_unique<DesktopPlayer>(port, build);
}

struct Meeting {
    Handshake hosted, joined;
};

// The host opens a room and waits while the guest joins it by its code.
Meeting meet(Player& host, Player& guest) {
    Meeting meeting;
    const std::string code = host.open_room();
    if (code.empty()) {
        meeting.hosted.error = host.error;
        return meeting;
    }
    std::thread joining([&] { meeting.joined = guest.join_room(code); });
    meeting.hosted = host.wait_for_friend();
    joining.join();
    return meeting;
}

// What `link` hears within 5 s, until `count` messages or the end came.
Arrivals gather(GameLink& link, std::size_t count) {
    Arrivals all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (all.messages.size() < count && !all.end && std::chrono::steady_clock::now() < deadline) {
        Arrivals some = link.poll(10);
        for (auto& message : some.messages) all.messages.push_back(std::move(message));
        all.end = some.end;
    }
    return all;
}

struct Pairing {
    const char* name;
    bool page_hosts, page_joins;
};

void PrintTo(const Pairing& pairing, std::ostream* out) {
    *out << pairing.name;
}

class RoomLinkMeets : public testing::TestWithParam<Pairing> {};

TEST_P(RoomLinkMeets, AndPlaysInOrderUntilOneCloses) {
    const test::LoopbackRelay relay(VURO_RELAY);
    ASSERT_NE(relay.port(), 0) << "the relay did not start";
    const Pairing pairing = GetParam();
    const auto host = pairing.page_hosts ? Player::page(relay.port()) : Player::desktop(relay.port());
    const auto guest = pairing.page_joins ? Player::page(relay.port()) : Player::desktop(relay.port());
    const Meeting meeting = meet(*host, *guest);
    ASSERT_TRUE(meeting.hosted) << meeting.hosted.error;
    ASSERT_TRUE(meeting.joined) << meeting.joined.error;
    EXPECT_EQ(meeting.joined.input_delay_ms, meeting.hosted.input_delay_ms);
    EXPECT_TRUE(host->link().relayed());
    EXPECT_TRUE(guest->link().relayed());

    // Each way, frontiers in the order sent, and a hash.
    for (std::uint32_t frontier = 100; frontier <= 3000; frontier += 100) {
        ASSERT_TRUE(host->link().send(Inputs{frontier, {{frontier, InputVerb::down, 32}}}));
        ASSERT_TRUE(guest->link().send(Inputs{frontier, {}}));
    }
    ASSERT_TRUE(guest->link().send(Check{1000, 0xC0FFEE}));
    const Arrivals at_guest = gather(guest->link(), 30);
    const Arrivals at_host = gather(host->link(), 31);
    ASSERT_EQ(at_guest.messages.size(), 30u);
    ASSERT_EQ(at_host.messages.size(), 31u);
    for (std::uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(std::get<Inputs>(at_guest.messages[i]).frontier, 100 * (i + 1));
        EXPECT_EQ(std::get<Inputs>(at_guest.messages[i]).events.size(), 1u);
        EXPECT_EQ(std::get<Inputs>(at_host.messages[i]).frontier, 100 * (i + 1));
    }
    EXPECT_EQ(std::get<Check>(at_host.messages[30]).hash, 0xC0FFEEu);

    guest->link().close(ByeReason::closed);
    const Arrivals last = gather(host->link(), 1);
    ASSERT_TRUE(last.end);
    EXPECT_EQ(*last.end, (LinkEnd{LinkEnd::Why::bye, ByeReason::closed}));
    EXPECT_GT(host->link().counters().bytes_received, 0u);
    EXPECT_EQ(host->link().counters().out_of_sequence + host->link().counters().undecodable, 0u);
}

INSTANTIATE_TEST_SUITE_P(RoomLink, RoomLinkMeets,
                         testing::Values(Pairing{"PageHostsADesktop", true, false},
                                         Pairing{"DesktopHostsAPage", false, true},
                                         Pairing{"TwoPages", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Why a page cannot play, as it tells its player.
TEST(RoomLink, TellsWhyItCannotPlay) {
    const test::LoopbackRelay relay(VURO_RELAY);
    ASSERT_NE(relay.port(), 0) << "the relay did not start";

    const auto lost = Player::page(relay.port());
    EXPECT_EQ(lost->join_room("ABCD-EFGH-JK").error, "no such room: check the code with your friend");

    // A desktop of another build hosts; the page joins and both are told.
    const auto other_build = Player::desktop(relay.port(), "1.0.0+000000000000");
    const auto page = Player::page(relay.port());
    const Meeting meeting = meet(*other_build, *page);
    EXPECT_EQ(meeting.joined.error, "your friend's game is another build of version 1.0.0, yours build " +
                                        kBuild + ": both need the same build");
    EXPECT_EQ(meeting.hosted.error,
              "your friend's game is build " + kBuild +
                  ", yours build 1.0.0+000000000000: both need the same build; the room is "
                  "closed");

    // Nothing listens on the relay's port once it is gone.
    std::uint16_t port = 0;
    {
        const test::LoopbackRelay gone(VURO_RELAY);
        port = gone.port();
    }
    const auto nobody = Player::page(port);
    EXPECT_EQ(nobody->open_room(), "");
    EXPECT_EQ(nobody->error, "the relay could not be reached");
}

// A relay's room in memory, as the page's handshake sees one: the room
// made on asking, both paired when the friend enters, the frames passed on.
// Its pipes fail the test if anything waits on them.
class MemoryRoom {
public:
    class Pipe final : public FramePipe {
    public:
        Pipe(MemoryRoom& room, int side) : room_(room), side_(side) {}
        State state() const override { return closed_ ? State::closed : State::open; }
        void send(std::span<const std::uint8_t> frame) override {
            if (!closed_) room_.heard(side_, {frame.begin(), frame.end()});
        }
        std::vector<std::vector<std::uint8_t>> take_frames() override { return std::exchange(inbox, {}); }
        void wait(std::uint32_t) override { ADD_FAILURE() << "the handshake waited on the pipe"; }
        void close() override { closed_ = true; }
        std::uint64_t bytes_sent() const override { return 0; }
        std::uint64_t bytes_received() const override { return 0; }
        std::vector<std::vector<std::uint8_t>> inbox;

    private:
        MemoryRoom& room_;
        int side_;
        bool closed_ = false;
    };

    Pipe& pipe(int side) { return pipes_[side]; }

private:
    void heard(int side, const std::vector<std::uint8_t>& frame) {
        const std::optional<RelayFrame> relay = decode_relay_frame(frame);
        ASSERT_TRUE(relay);
        if (std::holds_alternative<OpenRoom>(*relay)) tell(side, RoomMade{"7K3MQ9XFR2"});
        if (std::holds_alternative<JoinRoom>(*relay))
            for (const int each : {0, 1}) tell(each, Paired{});
        if (std::holds_alternative<Forward>(*relay)) pipes_[1 - side].inbox.push_back(frame);
    }
    void tell(int side, const RelayFrame& frame) { pipes_[side].inbox.push_back(encode_relay_frame(frame)); }

    Pipe pipes_[2] = {{*this, 0}, {*this, 1}};
};

// The page steps its handshake once a frame and never waits: the room's
// code shows once, both start with the host's delay, the host's first keys
// sent at once after its start wait for the guest's poll, and the guest's
// close does not wait for the pipe.
TEST(RoomLink, StepsWithoutWaiting) {
    MemoryRoom room;
    RoomLink host(room.pipe(0), kBuild), guest(room.pipe(1), kBuild);
    host.begin_open_room(120);
    std::optional<Handshake> hosted, joined;
    int opened = 0;
    bool joining = false;
    for (int frame = 0; frame < 100 && !(hosted && joined); ++frame) {
        if (!hosted && (hosted = host.advance()) && *hosted) {
            ASSERT_TRUE(host.send(Inputs{100, {}}));
        }
        opened += host.room_just_opened();
        if (host.room_just_opened()) {
            EXPECT_EQ(host.room_code(), "7K3MQ9XFR2");
            guest.begin_join_room(host.room_code());
            joining = true;
        }
        if (joining && !joined) joined = guest.advance();
    }
    ASSERT_TRUE(hosted && joined) << "still shaking hands";
    ASSERT_TRUE(*hosted) << hosted->error;
    ASSERT_TRUE(*joined) << joined->error;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(joined->input_delay_ms, 120);
    EXPECT_EQ(guest.poll(0).messages, (std::vector<Message::Body>{Inputs{100, {}}}));

    guest.close(ByeReason::quit);
    EXPECT_EQ(host.poll(0).end, (LinkEnd{LinkEnd::Why::bye, ByeReason::quit}));
}

TEST(RoomLink, APlayerWhoGivesUpStopsWaiting) {
    MemoryRoom room;
    RoomLink guest(room.pipe(1), kBuild);
    guest.begin_join_room("7K3MQ9XFR2");
    EXPECT_FALSE(guest.advance()) << "paired, and waiting for a welcome";
    guest.give_up();
    const std::optional<Handshake> ended = guest.advance();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->error, kStoppedWaiting);
    EXPECT_EQ(room.pipe(1).state(), FramePipe::State::closed);
}

}  // namespace
}  // namespace vuro::net
