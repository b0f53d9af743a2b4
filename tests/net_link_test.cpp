// The network link on this machine: the handshake and its refusals, the
// game's messages both ways, the ends of a session, and whatever a broken
// network or a broken friend sends, through ENet directly and through a
// relay that delays, loses, duplicates, reorders and adds garbage.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/link.h"
#include "test_support.h"

namespace vuro::net {
namespace {

using std::chrono::steady_clock;

// The build id that both sides use unless a case gives another one; the refusal texts quoted below
// contain it, so changing it changes their expected strings.
const std::string kBuild = "1.0.0+0123456789ab";

// Shortens the waits so that a session ended by silence or a join nobody answers finishes in about
// a second. The expected texts "600 ms" and "within 1 s" come from these two numbers.
LinkOptions quick_options() {
    LinkOptions options;
    options.silence_ms = 600;
    options.answer_timeout_ms = 1000;
    return options;
}

// A host waiting for its friend on a free port, in a thread of its own.
struct Hosting {
    // The host's link: tests read its port and poll it, but only after started() has returned,
    // because the thread below is using it until then.
    NetLink link;
    std::atomic<bool> stop{false};
    Handshake result;
    // Each reason the host gave when it refused a caller, in order, appended from the waiting
    // thread.
    std::vector<std::string> turned_away;
    std::thread thread;

    // When `delay` is given, it is the input delay the host forces on both sides (250 in
    // TheHostMayForceTheInputDelay). The default leaves it empty, and the handshake then reports a
    // delay of 0.
    explicit Hosting(LinkOptions options = quick_options(), const std::string& build = kBuild,
                     std::optional<std::uint16_t> delay = {})
        : link(options) {
        // Port 0 lets the system pick a free port, which link.port() reports afterwards. An empty
        // string means the host is listening.
        EXPECT_EQ(link.host(0, build), "");
        // The thread writes result and turned_away, so read them only after it has been joined.
        thread = std::thread([this, delay] {
            result =
                link.wait_for_friend([this] { return stop.load(); },
                                     [this](const std::string& why) { turned_away.push_back(why); }, delay);
        });
    }
    ~Hosting() {
        // Set before the join so that a host whose friend never came stops waiting. Otherwise the
        // join would block.
        stop = true;
        // started() may already have joined the thread, which is why joinability is checked first.
        if (thread.joinable()) thread.join();
    }
    Handshake started() {
        // Blocks until the handshake ends either way. It joins the thread, so there is one call
        // per Hosting.
        thread.join();
        return result;
    }
};

// Polls until `count` messages came or the link ended (or 20 s passed).
Arrivals gather(NetLink& link, std::size_t count) {
    // The ends of each poll are kept in `end`, but the loop stops at the first one, so the first
    // end is what is returned.
    Arrivals all;
    const auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (all.messages.size() < count && !all.end && steady_clock::now() < deadline) {
        // Each poll waits up to 20 ms. One poll can bring several messages, so more than `count`
        // may come back.
        Arrivals some = link.poll(20);
        all.messages.insert(all.messages.end(), some.messages.begin(), some.messages.end());
        all.end = some.end;
    }
    return all;
}

// Polls until the link ends; nothing when it does not within `limit`.
std::optional<LinkEnd> end_within(NetLink& link, std::chrono::milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    while (steady_clock::now() < deadline)
        if (const Arrivals arrivals = link.poll(20); arrivals.end) return arrivals.end;
    return std::nullopt;
}

// A port that no game answers on: bound, and kept, so that no other test
// running meanwhile can take it.
class SilentPort {
public:
    // Binding a zeroed address with port 0 makes the kernel choose the port, and getsockname reads
    // it back. The socket is never read, so nothing ever answers a join sent there.
    SilentPort() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t size = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    // Until this close the port stays taken, which keeps another test from binding it.
    ~SilentPort() { close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

TEST(NetLink, HandshakeThenMessagesBothWaysThenBye) {
    Hosting hosting;
    NetLink guest(quick_options());
    // join blocks on this thread while the host's thread answers it. Both must finish before
    // either result is checked.
    const Handshake joined = guest.join("localhost", hosting.link.port(), kBuild);
    const Handshake hosted = hosting.started();
    ASSERT_TRUE(joined) << joined.error;
    ASSERT_TRUE(hosted) << hosted.error;
    EXPECT_EQ(hosted.input_delay_ms, 0) << "keys show at once, the games playing ahead of each other";
    EXPECT_EQ(joined.input_delay_ms, 0);
    EXPECT_LT(hosted.round_trip_ms, 1000u) << "a round trip on this machine";

    // The events lie at or before the frontier of 40; an event beyond the frontier is refused (see
    // the messages test).
    const Inputs keys{40, {{20, InputVerb::down, 37}, {40, InputVerb::up, 37}}};
    EXPECT_TRUE(guest.send(keys));
    EXPECT_TRUE(guest.send(Check{40, 1234}));
    // send checks the body first and sends nothing when it is not well formed, so the host
    // receives only the two messages above.
    EXPECT_FALSE(guest.send(Start{static_cast<std::uint16_t>(kMaxInputDelayMs + 1)})) << "not well formed";
    const Arrivals at_host = gather(hosting.link, 2);
    // Messages come in the order they were sent.
    EXPECT_EQ(at_host.messages, (std::vector<Message::Body>{keys, Check{40, 1234}}));
    EXPECT_TRUE(hosting.link.send(Inputs{60, {}}));
    EXPECT_EQ(gather(guest, 1).messages, (std::vector<Message::Body>{Inputs{60, {}}}));

    // close runs on a thread of its own while the host polls, and is joined only after the host
    // has seen the bye.
    std::thread closing([&] { guest.close(ByeReason::ended); });
    const std::optional<LinkEnd> end = end_within(hosting.link, std::chrono::seconds(2));
    closing.join();
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, (LinkEnd{LinkEnd::Why::bye, ByeReason::ended}));
    EXPECT_EQ(describe(*end), "your friend's game ended");
    // Once the link has ended, send returns false.
    EXPECT_FALSE(hosting.link.send(Check{})) << "no friend to send to";
    const LinkCounters counters = hosting.link.counters();
    EXPECT_GT(counters.bytes_sent, 0u);
    EXPECT_GT(counters.bytes_received, 0u);
    // On a clean local link no packet is dropped for any reason.
    EXPECT_EQ(counters.garbage + counters.strangers + counters.undecodable + counters.out_of_sequence, 0u);
}

TEST(NetLink, TheHostMayForceTheInputDelay) {
    Hosting hosting(quick_options(), kBuild, 250);
    NetLink guest(quick_options());
    // The guest learns the forced delay in the handshake; it is not set in the guest's own
    // options.
    EXPECT_EQ(guest.join("127.0.0.1", hosting.link.port(), kBuild).input_delay_ms, 250);
    EXPECT_EQ(hosting.started().input_delay_ms, 250);
}

TEST(NetLink, AnotherBuildOrProtocolIsRefusedOnBothSidesAndTheHostWaitsOn) {
    // The protocol and build the refused guest uses, and the text that each side is expected to
    // give.
    struct Case {
        std::uint16_t protocol;
        std::string build, guest_hears, host_hears;
    };
    const Case cases[] = {
        // The refusal tells the caller the host's version, never its build.
        {kProtocolVersion, "1.0.0+abcdefabcdef",
         "your friend's game is another build of version 1.0.0, yours build 1.0.0+abcdefabcdef: both need "
         "the same build",
         "your friend's game is build 1.0.0+abcdefabcdef, yours build 1.0.0+0123456789ab: both need the same "
         "build"},
        {2, kBuild,
         "your friend's game speaks network protocol 1 (another build of version 1.0.0), yours 2 (build "
         "1.0.0+0123456789ab): both need the same build",
         "your friend's game speaks network protocol 2 (build 1.0.0+0123456789ab), yours 1 (build "
         "1.0.0+0123456789ab): both need the same build"},
    };
    // Each case uses a fresh host. The wrong guest is refused first, then a right one must still
    // get in, which shows the host waited on after the refusal. turned_away must hold exactly one
    // text.
    for (const Case& c : cases) {
        Hosting hosting;
        LinkOptions other = quick_options();
        other.protocol = c.protocol;
        NetLink refused(other);
        EXPECT_EQ(refused.join("127.0.0.1", hosting.link.port(), c.build).error, c.guest_hears);

        NetLink guest(quick_options());
        EXPECT_TRUE(guest.join("127.0.0.1", hosting.link.port(), kBuild));
        EXPECT_TRUE(hosting.started());
        EXPECT_EQ(hosting.turned_away, std::vector<std::string>{c.host_hears});
    }
}

TEST(NetLink, AThirdJoinerIsToldTheGameIsFullAndTheFriendsPlayOn) {
    Hosting hosting;
    NetLink guest(quick_options());
    ASSERT_TRUE(guest.join("127.0.0.1", hosting.link.port(), kBuild));
    ASSERT_TRUE(hosting.started());

    Handshake third_try;
    std::atomic<bool> tried{false};
    std::thread third([&] {
        // The third joiner is a temporary link; only its handshake is kept. third_try is read only
        // after the thread is joined.
        third_try = NetLink(quick_options()).join("127.0.0.1", hosting.link.port(), kBuild);
        tried = true;
    });
    while (!tried) EXPECT_FALSE(hosting.link.poll(20).end);  // the host serves the third as it plays
    third.join();
    EXPECT_EQ(third_try.error, "that game already has two players");

    // After the refusal the two friends still exchange messages.
    EXPECT_TRUE(guest.send(Check{1, 2}));
    const Arrivals at_host = gather(hosting.link, 1);
    EXPECT_EQ(at_host.messages, (std::vector<Message::Body>{Check{1, 2}}));
    EXPECT_FALSE(at_host.end);
}

TEST(NetLink, AFriendThatVanishesEndsTheSessionInSilence) {
    Hosting hosting;
    auto guest = std::make_unique<NetLink>(quick_options());
    ASSERT_TRUE(guest->join("127.0.0.1", hosting.link.port(), kBuild));
    ASSERT_TRUE(hosting.started());
    // Destroying the link without close() sends no bye, so only the silence can tell the host.
    guest.reset();  // no bye, as when its machine is switched off

    // Ended by the silence of 600 ms, well before anything else would end it.
    const std::optional<LinkEnd> end = end_within(hosting.link, std::chrono::seconds(10));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->why, LinkEnd::Why::silence);
    EXPECT_EQ(describe(*end, quick_options()),
              "nothing heard from your friend for 600 ms: the connection is lost");
}

TEST(NetLink, ByeTellsTheFriendWhy) {
    // Every reason is tried, each with a fresh host and guest. Here it is the host that closes and
    // the guest that hears why.
    for (const ByeReason reason : {ByeReason::quit, ByeReason::closed, ByeReason::desync, ByeReason::ended}) {
        Hosting hosting;
        NetLink guest(quick_options());
        ASSERT_TRUE(guest.join("127.0.0.1", hosting.link.port(), kBuild));
        ASSERT_TRUE(hosting.started());
        std::thread closing([&] { hosting.link.close(reason); });
        const std::optional<LinkEnd> end = end_within(guest, std::chrono::seconds(2));
        closing.join();
        EXPECT_EQ(end, (LinkEnd{LinkEnd::Why::bye, reason})) << static_cast<int>(reason);
    }
}

TEST(NetLink, NoGameAtTheAddressIsAClearError) {
    NetLink guest(quick_options());
    const SilentPort silent;
    // The text comes from answer_timeout_ms of 1000, written as "1 s".
    EXPECT_EQ(guest.join("127.0.0.1", silent.port(), kBuild).error,
              "no game answered at 127.0.0.1:" + std::to_string(silent.port()) + " within 1 s");
}

// A guest that speaks ENet directly, to send what the game never would.
class RawGuest {
public:
    // One peer and one channel. The CRC32 checksum is set so that its packets match the game's
    // side, which accepts them.
    explicit RawGuest(std::uint16_t port) : host_(enet_host_create(nullptr, 1, 1, 0, 0)) {
        host_->checksum = enet_crc32;
        ENetAddress address{.host = htonl(INADDR_LOOPBACK), .port = port};
        peer_ = enet_host_connect(host_, &address, 1, 0);
    }
    ~RawGuest() { enet_host_destroy(host_); }

    void send_bytes(const std::vector<std::uint8_t>& bytes) {
        // Reliable, on channel 0. The flush sends at once instead of waiting for the next service
        // call.
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // The caller picks the sequence number, so a test can repeat one or skip one.
    void send(const Message::Body& body, std::uint32_t sequence) {
        send_bytes(encode_message({sequence, body}));
    }

    // Says hello and answers pings until the start.
    bool start() {
        std::uint32_t sequence = 1;
        ENetEvent event;
        // A slice with no event returns 0 and leaves the event's type empty, so neither branch
        // below is taken.
        for (int slices = 0; slices < 100 && enet_host_service(host_, &event, 50) >= 0; ++slices) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) send(Hello{kProtocolVersion, kBuild}, sequence++);
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            // The packet is decoded from a view of its bytes, so it is destroyed only after
            // decoding.
            const auto message = decode_message({event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            if (message && std::holds_alternative<Start>(message->body)) return true;
            if (const Ping* ping = message ? std::get_if<Ping>(&message->body) : nullptr)
                send(Pong{ping->stamp}, sequence++);
        }
        return false;
    }
    // Stops at the first call that waits `ms` with no event, so `ms` is the wait for each event,
    // not a total. Each call also lets ENet acknowledge and resend.
    void serve(int ms) {
        ENetEvent event;
        while (enet_host_service(host_, &event, static_cast<enet_uint32>(ms)) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }

private:
    ENetHost* host_;
    ENetPeer* peer_;
};

TEST(NetLink, GarbageAndMessagesOutOfSequenceAreDroppedAndCounted) {
    Hosting hosting;
    RawGuest guest(hosting.link.port());
    ASSERT_TRUE(guest.start());
    ASSERT_TRUE(hosting.started());
    // Hello and the five pongs were 1..6.
    guest.send(Check{1, 1}, 7);
    // A repeated 7 and then a skipped 8 make the two messages counted out of sequence. The 9 is
    // dropped, not held until the 8 arrives.
    guest.send(Check{2, 2}, 7);  // again
    guest.send(Check{3, 3}, 9);  // one skipped
    // Reaches the host through ENet, but 0xFF is no message type, so it is counted as undecodable.
    guest.send_bytes({0xFF, 1, 2, 3});
    for (const std::size_t size : {1, 3, 8, 200})
        test::send_udp(hosting.link.port(), std::vector<std::uint8_t>(size, 0x5A));
    // 8 now follows the accepted 7, so this Check is taken.
    guest.send(Check{4, 4}, 8);
    // Lets the guest's ENet deliver and acknowledge what it queued.
    guest.serve(100);

    const Arrivals at_host = gather(hosting.link, 2);
    EXPECT_EQ(at_host.messages, (std::vector<Message::Body>{Check{1, 1}, Check{4, 4}}));
    EXPECT_FALSE(at_host.end);
    const LinkCounters counters = hosting.link.counters();
    EXPECT_EQ(counters.garbage, 4u);
    EXPECT_EQ(counters.undecodable, 1u);
    EXPECT_EQ(counters.out_of_sequence, 2u);
}

TEST(NetLink, APacketLongerThanAMessageIsDroppedAndCountedAndThePlayGoesOn) {
    Hosting hosting;
    RawGuest guest(hosting.link.port());
    ASSERT_TRUE(guest.start());
    ASSERT_TRUE(hosting.started());
    // 2000 bytes is over kMaxMessageSize (the messages test refuses 1024 + 1). It is dropped and
    // counted as oversize, and it does not end the link.
    guest.send_bytes(std::vector<std::uint8_t>(2000, 0x07));
    guest.send(Check{1, 1}, 7);
    guest.serve(50);
    const Arrivals at_host = gather(hosting.link, 1);
    EXPECT_EQ(at_host.messages, (std::vector<Message::Body>{Check{1, 1}}));
    EXPECT_FALSE(at_host.end) << "the play did not go on";
    EXPECT_EQ(hosting.link.counters().oversize, 1u);
}

TEST(NetLink, AFriendWhoseMessagesAreHeldUpIsSilentThoughENetGoesOn) {
    Hosting hosting;
    RawGuest guest(hosting.link.port());
    ASSERT_TRUE(guest.start());
    ASSERT_TRUE(hosting.started());
    // Longer than the host takes: ENet refuses it, and all behind it waits.
    guest.send_bytes(std::vector<std::uint8_t>(200 * 1024, 0x07));
    guest.send(Check{1, 1}, 7);
    // The silence of 600 ms ends it, though ENet would go on for ever.
    const auto sent = steady_clock::now();
    std::optional<LinkEnd> end;
    while (!end && steady_clock::now() - sent < std::chrono::seconds(10)) {
        // Guest and host are served in turn, 5 ms each. ENet stays alive while the link hears no
        // message.
        guest.serve(5);  // the guest's ENet answers pings and resends
        end = hosting.link.poll(5).end;
    }
    ASSERT_TRUE(end);
    EXPECT_EQ(end->why, LinkEnd::Why::silence);
}

// Over a lossy network a message sent again holds up all after it, for a
// second or more: a friend whose machine answers is waited for through
// that, and given up only when no message came for three times the silence.
TEST(NetLink, AFriendWhoseMachineAnswersButWhoseMessagesAreLateIsWaitedFor) {
    Hosting hosting;
    RawGuest guest(hosting.link.port());
    ASSERT_TRUE(guest.start());
    ASSERT_TRUE(hosting.started());
    // The clock starts just after the start. The friend's last message was one of its pongs, which
    // came a little earlier.
    const auto began = steady_clock::now();
    std::optional<LinkEnd> end;
    while (!end && steady_clock::now() - began < std::chrono::seconds(20)) {
        // Pings get answered and nothing else is sent, so only a whole silence without messages
        // can end the session.
        guest.serve(5);  // its ENet acknowledges; its game sends nothing
        end = hosting.link.poll(5).end;
    }
    ASSERT_TRUE(end) << "a friend whose messages stopped was waited for without end";
    EXPECT_EQ(end->why, LinkEnd::Why::silence);
    // Three silences from the friend's last message, which came a little
    // before the start: far past one silence.
    EXPECT_GT(steady_clock::now() - began, std::chrono::milliseconds(2 * 600));
}

// A game waiting for its friend pings it, so that the friend, waiting too,
// hears from its machine and can tell it from one gone (ENet's own pings
// come half a second apart).
TEST(NetLink, AWaitingGameKeepsItsFriendHearingFromIt) {
    // These are the default options, not the quick ones, so the gap is measured at the game's real
    // settings.
    Hosting hosting(LinkOptions{});
    NetLink guest;
    std::thread joining([&] { EXPECT_TRUE(guest.join("127.0.0.1", hosting.link.port(), kBuild)); });
    ASSERT_TRUE(hosting.started());
    joining.join();
    std::chrono::milliseconds quietest{0};
    for (const auto began = steady_clock::now();
         steady_clock::now() - began < std::chrono::milliseconds(1500);) {
        EXPECT_FALSE(hosting.link.poll(5).end);  // waiting
        // poll(0) keeps the guest busy without waiting, so it notices every ping as soon as it
        // arrives.
        EXPECT_FALSE(guest.poll(0).end);         // busy
        // The longest quiet_for the guest reported during the 1.5 s.
        quietest = std::max(quietest, guest.quiet_for());
    }
    EXPECT_LT(quietest, std::chrono::milliseconds(400)) << "ENet's own pings come half a second apart";
}

// A caller that connects through ENet and then does only what it is told.
struct Caller {
    // connects completes ENet's connection but never says hello. connects_half sends the request
    // and is never serviced, so the connection stays unfinished. says_hello says hello but never
    // answers a ping.
    enum class Does { connects, connects_half, says_hello };
    Caller(std::uint16_t port, Does does) : host(enet_host_create(nullptr, 1, 1, 0, 0)), does(does) {
        host->checksum = enet_crc32;
        ENetAddress address{.host = htonl(INADDR_LOOPBACK), .port = port};
        peer = enet_host_connect(host, &address, 1, 0);
        enet_host_flush(host);  // the connection request, and nothing more for a half connection
    }
    ~Caller() { enet_host_destroy(host); }
    void serve() {
        // A half caller never services its host, so it never acknowledges the host's reply to its
        // request.
        if (does == Does::connects_half) return;
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT && does == Does::says_hello) {
                // Sequence 1, as a first message should have. Pings are received and thrown away
                // unanswered.
                const auto bytes = encode_message({1, Hello{kProtocolVersion, kBuild}});
                enet_peer_send(peer, 0,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    ENetHost* host;
    ENetPeer* peer;
    Does does;
};

TEST(NetLink, StrangersWhoConnectAndSayNothingCannotKeepAFriendOut) {
    LinkOptions options = quick_options();
    // Each stage and each pong is given 300 ms. With 2 pings that gives the "within 600 ms" of the
    // pings refusal below.
    options.stage_ms = 300;
    options.pong_within_ms = 300;
    options.pings = 2;
    Hosting hosting(options);
    using enum Caller::Does;
    // Seven callers: three that connect, two half connections and two that say hello. The counts
    // expected below follow from these.
    std::vector<std::unique_ptr<Caller>> strangers;
    for (const Caller::Does does :
         {connects, connects, connects, connects_half, connects_half, says_hello, says_hello})
        strangers.push_back(std::make_unique<Caller>(hosting.link.port(), does));
    // For 100 ms only the strangers are served, so they are all connected before the friend tries.
    const auto served_until = steady_clock::now() + std::chrono::milliseconds(100);
    while (steady_clock::now() < served_until)
        for (auto& stranger : strangers) stranger->serve();

    // A 5 s answer timeout outlasts the 300 ms and 600 ms limits, so the friend is let in once the
    // strangers are turned away.
    NetLink friend_link(LinkOptions{.answer_timeout_ms = 5000});
    std::atomic<bool> joined{false};
    std::thread joining(
        [&] { joined = static_cast<bool>(friend_link.join("127.0.0.1", hosting.link.port(), kBuild)); });
    const auto began = steady_clock::now();
    while (!joined && steady_clock::now() - began < std::chrono::seconds(6))
        for (auto& stranger : strangers) stranger->serve();  // they stay, connected and silent
    joining.join();
    ASSERT_TRUE(joined);
    ASSERT_TRUE(hosting.started());
    // Counts how many times the host gave this exact text.
    const auto told = [&](const std::string& what) { return std::ranges::count(hosting.turned_away, what); };
    EXPECT_EQ(told("a caller that said no hello within 300 ms"), 3)
        << testing::PrintToString(hosting.turned_away);
    EXPECT_EQ(told("a connection request not completed within 300 ms"), 2);
    EXPECT_GE(told("a game that did not answer its pings within 600 ms"), 1);
}

// tests/net_fault_relay.py, run until the test ends.
class FaultRelay {
public:
    // The relay is told to listen on port 0 and reports its chosen port as the first line it
    // prints, "listening on N". Its stdout is a pipe read here.
    FaultRelay(std::uint16_t host_port, const std::vector<std::string>& faults) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        std::vector<std::string> words = {"python3", VURO_TEST_DIR "/net_fault_relay.py",     "--listen", "0",
                                          "--to",    "127.0.0.1:" + std::to_string(host_port)};
        words.insert(words.end(), faults.begin(), faults.end());
        pid_ = fork();
        if (pid_ == 0) {
            // In the child, the write end of the pipe becomes stdout. _exit(127) is reached only
            // when exec fails.
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(out[1]);
        output_ = fdopen(out[0], "r");
        char line[128] = {};
        // If the first line is missing or reads differently, port_ stays 0, which the test asserts
        // against.
        if (std::fgets(line, sizeof line, output_)) std::sscanf(line, "listening on %hu", &port_);
    }
    ~FaultRelay() {
        // pid_ is -1 once stop() has run, so the relay is not stopped twice.
        if (pid_ > 0) stop();
    }
    std::uint16_t port() const { return port_; }
    // Stops it; what it says it did.
    std::string stop() {
        // After SIGTERM everything the relay still prints up to end of file is its report. waitpid
        // then reaps the child.
        kill(pid_, SIGTERM);
        std::string said;
        char line[128];
        while (std::fgets(line, sizeof line, output_)) said += line;
        waitpid(pid_, nullptr, 0);
        std::fclose(output_);
        pid_ = -1;
        return said;
    }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    std::uint16_t port_ = 0;
};

TEST(NetLink, ASessionSurvivesABadNetwork) {
    Hosting hosting(LinkOptions{});
    FaultRelay relay(hosting.link.port(),
                     {"--latency", "100", "--jitter", "30", "--loss", "0.05", "--duplicate", "0.05",
                      "--reorder", "0.05", "--garbage", "0.05", "--seed", "7"});
    // A port of 0 means the relay never reported listening.
    ASSERT_NE(relay.port(), 0);
    NetLink guest;
    Handshake joined;
    std::atomic<bool> done{false};
    std::thread joining([&] {
        // The guest joins the relay's port, so every packet passes through the faults.
        joined = guest.join("127.0.0.1", relay.port(), kBuild);
        done = true;
    });
    const Handshake hosted = hosting.started();
    // The host goes on serving the guest, which may need the start again.
    while (!done) EXPECT_TRUE(hosting.link.poll(10).messages.empty());
    joining.join();
    ASSERT_TRUE(joined) << joined.error;
    ASSERT_TRUE(hosted) << hosted.error;
    // The relay's added latency must show in the round trip the host measured.
    EXPECT_GE(hosted.round_trip_ms, 140u);
    // Both sides must agree on the input delay negotiated through the relay.
    EXPECT_EQ(joined.input_delay_ms, hosted.input_delay_ms);

    // Each side sends its frontiers 1..300, one every few milliseconds, and
    // must get the other's, each once and in order.
    constexpr std::uint32_t kCount = 300;
    // Index 0 is the host and 1 the guest. heard[i] holds the frontiers each side received.
    NetLink* sides[] = {&hosting.link, &guest};
    std::vector<std::uint32_t> heard[2];
    std::uint32_t sent = 0;
    const auto deadline = steady_clock::now() + std::chrono::seconds(60);
    while ((heard[0].size() < kCount || heard[1].size() < kCount) && steady_clock::now() < deadline) {
        if (sent < kCount) {
            ++sent;
            // Each pass sends one Inputs from each side until 300 are sent. The passes then go on
            // only polling.
            for (NetLink* side : sides) EXPECT_TRUE(side->send(Inputs{sent, {{sent, InputVerb::tap, 9}}}));
        }
        for (int i = 0; i < 2; ++i) {
            const Arrivals arrivals = sides[i]->poll(2);
            // describe is evaluated only when the assertion fails, that is, when end is set.
            ASSERT_FALSE(arrivals.end) << describe(*arrivals.end);
            for (const Message::Body& body : arrivals.messages)
                heard[i].push_back(std::get<Inputs>(body).frontier);
        }
    }
    std::vector<std::uint32_t> expected(kCount);
    // Loss, duplicates and reordering must all disappear: each frontier 1..300 exactly once and in
    // order.
    for (std::uint32_t i = 0; i < kCount; ++i) expected[i] = i + 1;
    EXPECT_EQ(heard[0], expected);
    EXPECT_EQ(heard[1], expected);

    std::thread closing([&] { guest.close(ByeReason::quit); });
    EXPECT_EQ(end_within(hosting.link, std::chrono::seconds(5)),
              (LinkEnd{LinkEnd::Why::bye, ByeReason::quit}));
    closing.join();
    // Read before the relay stops; garbage dropped on either side counts.
    const std::uint64_t garbage = hosting.link.counters().garbage + guest.counters().garbage;
    const std::string said = relay.stop();
    EXPECT_GT(garbage, 0u) << said;
    EXPECT_NE(said.find("to host garbage"), std::string::npos) << said;
    // Printed so that a run shows what the relay did to the packets.
    std::printf("relay:\n%sgarbage dropped by the two sides: %llu\n", said.c_str(),
                static_cast<unsigned long long>(garbage));
}

}  // namespace
}  // namespace vuro::net
