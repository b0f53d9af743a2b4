// The network messages: every kind comes back from its bytes as it was, and
// the decoder refuses every packet this game would not send.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/messages.h"

namespace vuro::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A packet written field by field, little-endian.
struct Packet {
    // The packet's bytes as they have been written so far.
    Bytes bytes;
    // Writes the low byte first: put(0x0102, 2) appends 02 then 01.
    Packet& put(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    // A one-byte length and then the characters, as in the build id field.
    Packet& text(const std::string& s) {
        put(s.size(), 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// One type byte and a four-byte sequence; sequence 7 unless a case tests the sequence itself.
Packet header(int type, std::uint32_t sequence = 7) {
    return Packet{}.put(type, 1).put(sequence, 4);
}

// count is written apart from the events, so a case can claim more or fewer events than it writes.
// Each event takes 4 + 1 + 1 = 6 bytes.
Packet inputs(std::uint32_t frontier, const std::vector<InputEvent>& events, std::size_t count) {
    Packet packet = header(7).put(frontier, 4).put(count, 1);
    for (const InputEvent& e : events) packet.put(e.ms, 4).put(static_cast<int>(e.verb), 1).put(e.key, 1);
    return packet;
}

// Each kind at the edges of its ranges: the longest build id, the largest delay, sequence and
// stamp at their maximum, and a full Inputs.
std::vector<Message> one_of_each() {
    const std::string build = "1.0.0+0123456789ab";
    // kMaxEventsPerMessage events, the most a message may carry. The last is a close with key 0 at
    // 900, equal to the frontier, which is allowed.
    std::vector<InputEvent> full(kMaxEventsPerMessage, {500, InputVerb::tap, 255});
    full.back() = {900, InputVerb::close, 0};
    return {
        {1, Hello{kProtocolVersion, build}},
        {2, Welcome{65535, std::string(kMaxBuildIdLength, '~')}},
        {3, Refuse{RefuseReason::build_mismatch, 1, " "}},
        {4, Ping{0xFFFFFFFF}},
        {5, Pong{0}},
        {6, Start{kMaxInputDelayMs}},
        {7, Inputs{0, {}}},
        {8, Inputs{120, {{100, InputVerb::down, 37}, {100, InputVerb::up, 37}, {120, InputVerb::tap, 1}}}},
        {9, Inputs{900, full}},
        {10, Check{0xFFFFFFFF, 0x8877665544332211}},
        {0xFFFFFFFF, Bye{ByeReason::desync}},
    };
}

TEST(NetMessages, EveryKindComesBackFromItsBytes) {
    for (const Message& message : one_of_each()) {
        const Bytes bytes = encode_message(message);
        // Even the fullest message fits within kMaxMessageSize.
        EXPECT_LE(bytes.size(), kMaxMessageSize);
        EXPECT_EQ(decode_message(bytes), message) << "kind " << message.body.index();
    }
}

TEST(NetMessages, FieldsAreLittleEndianAfterTypeAndSequence) {
    // Check has type byte 8, and every field after it has its low byte first, 17 bytes in all.
    const Bytes bytes = encode_message({0x0A0B0C0D, Check{0x01020304, 0x1112131415161718}});
    const Bytes expected = {8,    0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01,
                            0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11};
    EXPECT_EQ(bytes, expected);
}

TEST(NetMessages, EveryCutOrLengthenedPacketIsRefused) {
    for (const Message& message : one_of_each()) {
        const Bytes bytes = encode_message(message);
        // Every prefix is refused, the empty one included.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(decode_message(Bytes(bytes.begin(), bytes.begin() + size))) << size;
        // A single extra zero byte is refused too, so only the exact length decodes.
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(decode_message(longer)) << "kind " << message.body.index();
    }
}

TEST(NetMessages, MalformedPacketsAreRefused) {
    // a and b are in order, at 10 and 20. Several cases use them swapped, miscounted or beyond the
    // frontier.
    const InputEvent a{10, InputVerb::down, 5}, b{20, InputVerb::up, 5};
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Every case is otherwise well built, so each differs from a valid packet in the one thing its
    // name says.
    const Case cases[] = {
        {"no type", {}},
        {"type 0", header(0).put(1, 4).bytes},
        {"type 10", header(10).put(1, 4).bytes},
        {"sequence 0", header(4, 0).put(1, 4).bytes},
        {"build id empty", header(1).put(1, 2).text("").bytes},
        {"build id too long", header(1).put(1, 2).text(std::string(65, 'a')).bytes},
        {"build id with a control", header(2).put(1, 2).text("1.0\n").bytes},
        {"build id beyond ASCII", header(2).put(1, 2).text("1.0\x80").bytes},
        {"build id longer than the packet", header(1).put(1, 2).put(10, 1).put('a', 1).bytes},
        {"refuse reason 3", header(3).put(3, 1).put(1, 2).text("x").bytes},
        {"delay 1001", header(6).put(1001, 2).bytes},
        {"bye reason 4", header(9).put(4, 1).bytes},
        {"events unsorted", inputs(30, {b, a}, 2).bytes},
        {"event beyond the frontier", inputs(15, {a, b}, 2).bytes},
        {"verb 4", inputs(30, {{10, InputVerb{4}, 5}}, 1).bytes},
        {"key 0 pressed", inputs(30, {{10, InputVerb::tap, 0}}, 1).bytes},
        {"close with a key", inputs(30, {{10, InputVerb::close, 5}}, 1).bytes},
        {"fewer events than counted", inputs(30, {a}, 2).bytes},
        {"more events than counted", inputs(30, {a, b}, 1).bytes},
        {"65 events", inputs(30, std::vector<InputEvent>(65, a), 65).bytes},
        {"count 255 and no events", inputs(30, {}, 255).bytes},
        {"over 1024 bytes", Bytes(kMaxMessageSize + 1, 4)},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode_message(c.bytes)) << c.what;
    // The same events, with a frontier of 20 equal to b's time, decode, so the refusals above come
    // from the fault alone.
    EXPECT_TRUE(decode_message(inputs(20, {a, b}, 2).bytes)) << "the same events, in order";
}

TEST(NetMessages, IllFormedBodiesAreNotWellFormed) {
    // well_formed is the check send applies before sending.
    EXPECT_TRUE(well_formed(Start{0})) << "no input delay: the games play ahead";
    EXPECT_FALSE(well_formed(Start{static_cast<std::uint16_t>(kMaxInputDelayMs + 1)}));
    EXPECT_FALSE(well_formed(Hello{1, ""}));
    // The event at 6 lies beyond the frontier of 5. The next line shows that an event exactly at
    // the frontier is accepted.
    EXPECT_FALSE(well_formed(Inputs{5, {{6, InputVerb::tap, 1}}}));
    EXPECT_TRUE(well_formed(Inputs{6, {{6, InputVerb::tap, 1}, {6, InputVerb::close, 0}}}));
}

}  // namespace
}  // namespace vuro::net
