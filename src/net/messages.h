// What two games say to each other over the network, and its bytes.
//
// Every message is one packet: a type byte, the sender's sequence number
// (u32, from 1, one more per message), then the fields of its kind, all
// little-endian in a fixed layout. The decoder takes only what this game
// itself sends: anything else, from a damaged packet to a friend's game gone
// wrong, is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vuro::net {

// Raised whenever a message's meaning or layout changes. Hello, welcome and
// refuse keep their layout for ever, so that games of different versions can
// still tell each other why they cannot play.
constexpr std::uint16_t kProtocolVersion = 1;

constexpr std::size_t kMaxMessageSize = 1024;
constexpr std::size_t kMaxBuildIdLength = 64;
constexpr std::size_t kMaxEventsPerMessage = 64;
constexpr std::uint16_t kMaxInputDelayMs = 1000;
// Each player's own keys show at once: the games play ahead of each other
// and correct what a late key changed.
constexpr std::uint16_t kDefaultInputDelayMs = 0;

// The guest asks to play.
struct Hello {
    std::uint16_t protocol = kProtocolVersion;
    std::string build_id;
    bool operator==(const Hello&) const = default;
};

// The host takes the guest as its friend.
struct Welcome {
    std::uint16_t protocol = kProtocolVersion;
    std::string build_id;
    bool operator==(const Welcome&) const = default;
};

// Either side turns the other away, saying what it is itself.
enum class RefuseReason : std::uint8_t { protocol_mismatch, build_mismatch, full };
struct Refuse {
    RefuseReason reason = RefuseReason::full;
    std::uint16_t protocol = kProtocolVersion;
    std::string build_id;
    bool operator==(const Refuse&) const = default;
};

// The round trip, in real milliseconds: a pong carries back its ping's stamp.
struct Ping {
    std::uint32_t stamp = 0;
    bool operator==(const Ping&) const = default;
};
struct Pong {
    std::uint32_t stamp = 0;
    bool operator==(const Pong&) const = default;
};

// The host starts both game clocks; key events apply this long after they happen.
struct Start {
    std::uint16_t input_delay_ms = kDefaultInputDelayMs;  // 0..kMaxInputDelayMs
    bool operator==(const Start&) const = default;
};

// One key event at a game millisecond: a key (1..255) down, up or tapped,
// or the window closed (key 0).
enum class InputVerb : std::uint8_t { down, up, tap, close };
struct InputEvent {
    std::uint32_t ms = 0;
    InputVerb verb = InputVerb::tap;
    std::uint8_t key = 0;
    bool operator==(const InputEvent&) const = default;
};

// The sender's key events, in the order they apply, and how far its game
// clock's events are complete: nothing more will come at or before `frontier`.
struct Inputs {
    std::uint32_t frontier = 0;
    std::vector<InputEvent> events;  // at most kMaxEventsPerMessage, ms sorted, each <= frontier
    bool operator==(const Inputs&) const = default;
};

// The state's hash at a game millisecond, to find games that went apart.
struct Check {
    std::uint32_t ms = 0;
    std::uint64_t hash = 0;
    bool operator==(const Check&) const = default;
};

// The sender leaves.
enum class ByeReason : std::uint8_t { quit, closed, desync, ended };
struct Bye {
    ByeReason reason = ByeReason::quit;
    bool operator==(const Bye&) const = default;
};

struct Message {
    using Body = std::variant<Hello, Welcome, Refuse, Ping, Pong, Start, Inputs, Check, Bye>;
    std::uint32_t sequence = 1;
    Body body;
    bool operator==(const Message&) const = default;
};

// Whether the decoder would take this body: fields in range, events in order
// and within the frontier, a build id of 1..64 printable ASCII characters.
bool well_formed(const Message::Body& body);

// The message's bytes; a well-formed message with a sequence number above 0
// decodes back to itself.
std::vector<std::uint8_t> encode_message(const Message& message);

// The message in `packet`, or nothing when the packet is not exactly one
// well-formed message.
std::optional<Message> decode_message(std::span<const std::uint8_t> packet);

}  // namespace vuro::net
