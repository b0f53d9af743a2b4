// What a game and the relay say to each other, and its bytes.
//
// Two games that cannot reach each other (each behind a home router) both
// connect to the relay over ENet. One opens a room and is given its code,
// the friend joins with that code, and from then on the relay hands each
// one's frames to the other unchanged, never reading them.
//
// Every ENet packet between a game and the relay is one frame: a kind byte,
// then the fields of its kind, little-endian in a fixed layout. The decoder
// refuses whole anything that is not exactly one well-formed frame.
//
//   game -> relay
//     0x01 OpenRoom      u16 relay protocol, u8 flags
//     0x02 JoinRoom      u16 relay protocol, u8 flags, u8 code length (1..16), the code (printable ASCII)
//     0x10 Forward       the payload, 1..kMaxMessageSize bytes, for the friend
//   relay -> game
//     0x81 RoomMade      u8 code length (1..16), the code as shown to players ("7K3M-Q9XF-R2")
//     0x82 Paired        u8 address known (0/1), the friend's IPv4 address (4 bytes, network
//                        order), u16 port; all zero when not known
//     0x83 RelayRefused  u8 reason
//     0x84 FriendLeft    (nothing)
//     0x10 Forward       the friend's payload, unchanged
//
// Flags: bit 0 asks the relay not to tell the friend this game's address;
// the other bits are 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/messages.h"

namespace vuro::net {

// Raised whenever a frame's meaning or layout changes. OpenRoom, JoinRoom
// and RelayRefused keep their layout for ever, so that a relay can tell an
// older or newer game that it speaks another version.
constexpr std::uint16_t kRelayProtocol = 1;

// The longest room code a frame carries, as typed or as shown.
constexpr std::size_t kMaxRoomCodeLength = 16;
// The longest frame: a Forward's kind byte and its payload.
constexpr std::size_t kMaxRelayFrameSize = 1 + kMaxMessageSize;

enum class RelayKind : std::uint8_t {
    open_room = 0x01,
    join_room = 0x02,
    forward = 0x10,
    room_made = 0x81,
    paired = 0x82,
    relay_refused = 0x83,
    friend_left = 0x84,
};

// Ask the relay not to tell the friend this game's address.
constexpr std::uint8_t kHideMyAddress = 0x01;

// A game asks for a new room.
struct OpenRoom {
    std::uint16_t protocol = kRelayProtocol;
    std::uint8_t flags = 0;
    bool operator==(const OpenRoom&) const = default;
};

// A game asks to enter its friend's room, by the code the friend was shown
// (as the player typed it: the relay ignores case, dashes and spaces).
struct JoinRoom {
    std::uint16_t protocol = kRelayProtocol;
    std::uint8_t flags = 0;
    std::string code;
    bool operator==(const JoinRoom&) const = default;
};

// A game's message for its friend, or the friend's handed on: the relay
// never reads the payload.
struct Forward {
    std::vector<std::uint8_t> payload;  // 1..kMaxMessageSize bytes
    bool operator==(const Forward&) const = default;
};

// The room is open: its code, to be passed to the friend.
struct RoomMade {
    std::string code;
    bool operator==(const RoomMade&) const = default;
};

// An address on the internet as the relay sees it.
struct PublicAddress {
    std::array<std::uint8_t, 4> ip{};  // IPv4, in network order
    std::uint16_t port = 0;
    bool operator==(const PublicAddress&) const = default;
};

// Both games are in the room: sent to each, with the other's address
// unless either asked to hide its own.
struct Paired {
    std::optional<PublicAddress> friend_address;
    bool operator==(const Paired&) const = default;
};

enum class RefusedReason : std::uint8_t {
    no_such_room,
    room_full,
    too_many_rooms,
    slow_down,
    wrong_version,
    bad_request,
};

// The relay will not do what the game asked.
struct RelayRefused {
    RefusedReason reason = RefusedReason::bad_request;
    bool operator==(const RelayRefused&) const = default;
};

// The friend has gone (it left, was dropped or the room expired): the relay
// closes the room and lets this game go too.
struct FriendLeft {
    bool operator==(const FriendLeft&) const = default;
};

using RelayFrame = std::variant<OpenRoom, JoinRoom, Forward, RoomMade, Paired, RelayRefused, FriendLeft>;

RelayKind kind_of(const RelayFrame& frame);

// Whether the decoder would take this frame: no flag but kHideMyAddress, a
// code of 1..16 printable ASCII characters, a payload of 1..kMaxMessageSize
// bytes, a reason the relay gives, no address fields when none is known.
bool well_formed(const RelayFrame& frame);

// The frame's bytes; a well-formed frame decodes back to itself.
std::vector<std::uint8_t> encode_relay_frame(const RelayFrame& frame);

// The frame in `packet`, or nothing when the packet is not exactly one
// well-formed frame.
std::optional<RelayFrame> decode_relay_frame(std::span<const std::uint8_t> packet);

}  // namespace vuro::net
