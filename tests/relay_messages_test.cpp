// The relay's frames: every kind comes back from its bytes as it was, the
// bytes are the layout the game's side is written against, and the decoder
// refuses every packet that is not exactly one well-formed frame.
#include "net/relay_messages.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vuro::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the characters of tail as bytes, for frames whose last field is a code.
Bytes with(Bytes head, const std::string& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A frame together with the exact bytes it encodes to.
struct Layout {
    RelayFrame frame;
    Bytes bytes;
};

// One of each kind, at the edges of its fields, with the bytes it must have.
std::vector<Layout> one_of_each() {
    // The kind byte 0x10 followed by kMaxMessageSize payload bytes of 0xAB: the encoding of the
    // largest Forward in the table.
    Bytes longest_forward(1 + kMaxMessageSize, 0xAB);
    longest_forward[0] = 0x10;
    // Two-byte fields are little-endian: version 0x0302 is written as 0x02, 0x03, and port 0x7153
    // as 0x53, 0x71.
    return {
        {OpenRoom{}, {0x01, 0x01, 0x00, 0x00}},
        {OpenRoom{0x0302, kHideMyAddress}, {0x01, 0x02, 0x03, 0x01}},
        {JoinRoom{1, 0, "7K3M-Q9XF-R2"}, with({0x02, 0x01, 0x00, 0x00, 12}, "7K3M-Q9XF-R2")},
        {JoinRoom{1, kHideMyAddress, "~"}, {0x02, 0x01, 0x00, 0x01, 1, '~'}},
        {JoinRoom{1, 0, std::string(16, ' ')}, with({0x02, 0x01, 0x00, 0x00, 16}, std::string(16, ' '))},
        {Forward{{0x00}}, {0x10, 0x00}},
        {Forward{Bytes(kMaxMessageSize, 0xAB)}, longest_forward},
        {RoomMade{"7K3M-Q9XF-R2"}, with({0x81, 12}, "7K3M-Q9XF-R2")},
        {Paired{PublicAddress{{203, 0, 113, 7}, 0x7153}}, {0x82, 1, 203, 0, 113, 7, 0x53, 0x71}},
        {Paired{}, {0x82, 0, 0, 0, 0, 0, 0, 0}},
        {RelayRefused{RefusedReason::no_such_room}, {0x83, 0}},
        {RelayRefused{RefusedReason::bad_request}, {0x83, 5}},
        {FriendLeft{}, {0x84}},
    };
}

TEST(RelayMessages, EveryKindHasItsLayoutAndComesBackFromItsBytes) {
    // Each entry's frame must pass well_formed, encode to exactly its bytes, and decode from those
    // bytes to an equal frame.
    for (const Layout& layout : one_of_each()) {
        EXPECT_TRUE(well_formed(layout.frame));
        // index() identifies which alternative of the frame variant failed.
        EXPECT_EQ(encode_relay_frame(layout.frame), layout.bytes) << "kind " << layout.frame.index();
        EXPECT_EQ(decode_relay_frame(layout.bytes), layout.frame) << "kind " << layout.frame.index();
    }
}

TEST(RelayMessages, EveryCutOrLengthenedFrameIsRefused) {
    for (const Layout& layout : one_of_each()) {
        // A Forward's length is its payload's: its bounds are in the table of malformed frames.
        if (std::holds_alternative<Forward>(layout.frame)) continue;
        // Every strict prefix, down to no bytes at all, must be refused, and so must the frame
        // with one extra zero byte: the decoder accepts exactly one whole frame.
        for (std::size_t size = 0; size < layout.bytes.size(); ++size) {
            const Bytes cut(layout.bytes.begin(), layout.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(decode_relay_frame(cut))
                << "kind " << layout.frame.index() << ", " << size << " bytes";
        }
        Bytes longer = layout.bytes;
        longer.push_back(0);
        EXPECT_FALSE(decode_relay_frame(longer)) << "kind " << layout.frame.index() << " lengthened";
    }
}

TEST(RelayMessages, MalformedFramesAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case breaks one rule: an unknown kind, a flag bit other than bit 0, a code that is
    // empty, too long, cut short or not printable ASCII, a Forward with no payload or too much, a
    // Paired whose known byte is neither 0 nor 1 or that is unknown yet carries an address or
    // port, or a reason past 5.
    const Case cases[] = {
        {"nothing", {}},
        {"kind 0", {0x00, 0x01, 0x00, 0x00}},
        {"kind 3", {0x03, 0x01, 0x00, 0x00}},
        {"kind 0x85", {0x85}},
        {"open with flag bit 1", {0x01, 0x01, 0x00, 0x02}},
        {"join with flag bit 7", with({0x02, 0x01, 0x00, 0x80, 1}, "A")},
        {"join with no code", {0x02, 0x01, 0x00, 0x00, 0}},
        {"join with a 17-character code", with({0x02, 0x01, 0x00, 0x00, 17}, std::string(17, 'A'))},
        {"join with a code longer than the frame", with({0x02, 0x01, 0x00, 0x00, 5}, "AB")},
        {"join with a control character", with({0x02, 0x01, 0x00, 0x00, 2}, "A\n")},
        {"join with a byte beyond ASCII", with({0x02, 0x01, 0x00, 0x00, 2}, "A\x80")},
        {"room made with no code", {0x81, 0}},
        {"forward with no payload", {0x10}},
        {"forward of 1025 bytes", Bytes(2 + kMaxMessageSize, 0x10)},
        {"paired, known 2", {0x82, 2, 203, 0, 113, 7, 0x53, 0x71}},
        {"paired, not known, with an address", {0x82, 0, 203, 0, 113, 7, 0, 0}},
        {"paired, not known, with a port", {0x82, 0, 0, 0, 0, 0, 1, 0}},
        {"refused, reason 6", {0x83, 6}},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode_relay_frame(c.bytes)) << c.what;
}

TEST(RelayMessages, IllFormedFramesAreNotWellFormed) {
    // well_formed applies the same field rules to a frame before it is encoded: an unknown flag
    // bit, an empty code, an empty or overlong payload and an out-of-range reason each fail it.
    EXPECT_FALSE(well_formed(OpenRoom{1, 0x02}));
    EXPECT_FALSE(well_formed(JoinRoom{1, 0, ""}));
    EXPECT_FALSE(well_formed(Forward{}));
    EXPECT_FALSE(well_formed(Forward{Bytes(kMaxMessageSize + 1, 1)}));
    EXPECT_FALSE(well_formed(RelayRefused{RefusedReason{6}}));
    // The version is not checked here; the registry answers a wrong version with wrong_version,
    // which requires the frame to decode first.
    EXPECT_TRUE(well_formed(OpenRoom{7, 0})) << "another version still decodes, to be told it is wrong";
}

}  // namespace
}  // namespace vuro::net
