// The relay's rooms: who is waiting for a friend under which code, who
// plays with whom, and what each member may still send.
//
// The registry knows nothing of sockets. A transport (ENet for the game on
// the desktop) tells it of members that come, the frames they send and
// members that go, and carries out what it asks: send this frame to that
// member, let that member go. Every transport carries the same frames
// (net/relay_messages.h), so members of different transports can share a
// room. Time comes from an injected clock, so that tests can run ten
// minutes in a moment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "net/relay_messages.h"
#include "relay/room_codes.h"

namespace vuro::relay {

using MemberId = std::uint64_t;  // from 1; never used twice by one registry
using net::PublicAddress;

// Where a member connects from, as its transport sees it. The frames carry
// only IPv4 addresses, so a member from IPv6 has none to tell its friend;
// what it opens and guesses is counted under its address's first 64 bits,
// all that one home is sure to have of its own.
struct Origin {
    Origin(const PublicAddress& ipv4);  // not explicit: an IPv4 address is an origin as it stands
    static Origin ipv6(std::span<const std::uint8_t, 16> ip, std::uint16_t port);

    std::optional<PublicAddress> address;  // what the friend may be told
    std::uint64_t key;                     // what the bounds per address count under
    std::string shown;                     // for the log: "203.0.113.5:40112", "[2001:db8:0:0:0:0:0:1]:40112"

private:
    Origin() = default;
};

// What the registry asks of the transport that carries a member's frames.
class MemberLinks {
public:
    virtual void send(MemberId member, std::span<const std::uint8_t> frame) = 0;
    // Disconnects the member once what was sent to it has gone; nothing it
    // sends afterwards reaches the registry.
    virtual void let_go(MemberId member) = 0;

protected:
    ~MemberLinks() = default;
};

// What a stranger can make the relay hold, and for how long.
struct RelayLimits {
    std::size_t rooms_per_address = 8;
    std::size_t rooms_in_all = 5000;
    int failed_joins_per_minute = 10;       // from one address; then slow_down until the minute is over
    std::size_t addresses_watched = 65536;  // addresses whose failed joins are counted at once
    double frames_per_second = 200;         // each member's rate, and its burst
    double frame_burst = 400;
    double bytes_per_second = 64 * 1024;
    double byte_burst = 128 * 1024;
    std::uint64_t lobby_ms = 10'000;     // to open or join a room after connecting
    std::uint64_t waiting_ms = 600'000;  // a room's wait for the friend
    std::uint64_t idle_ms = 600'000;     // a paired room with no frame forwarded
};

// Why a frame was dropped rather than followed.
enum class Dropped {
    garbage,         // a datagram the transport could not read (ENet: failing its checksum)
    too_long,        // longer than kMaxRelayFrameSize
    undecodable,     // not exactly one well-formed frame
    over_rate,       // beyond the member's frames or bytes a second
    before_pairing,  // a Forward with no friend to take it
    out_of_place,    // a frame only the relay sends, or a second OpenRoom or JoinRoom
};
constexpr std::size_t kDroppedKinds = 6;

struct RelayCounters {
    std::uint64_t rooms_opened = 0;
    std::uint64_t rooms_paired = 0;
    std::uint64_t rooms_closed = 0;
    std::uint64_t frames_forwarded = 0;
    std::array<std::uint64_t, kDroppedKinds> dropped{};
    std::uint64_t& operator[](Dropped kind) { return dropped[static_cast<std::size_t>(kind)]; }
    std::uint64_t operator[](Dropped kind) const { return dropped[static_cast<std::size_t>(kind)]; }
};

// "3 rooms opened, 2 paired, 3 closed, 1200 frames forwarded; dropped: 0 garbage, ..."
std::string describe(const RelayCounters& counters);

// Milliseconds of the machine's steady clock.
std::uint64_t steady_clock_ms();

class RoomRegistry {
public:
    using Clock = std::function<std::uint64_t()>;  // milliseconds, never going back
    using Log = std::function<void(const std::string&)>;

    struct Setup {
        Clock clock = steady_clock_ms;
        Log log = [](const std::string&) {};
        RandomBytes random = system_random;
        RelayLimits limits = {};
        bool log_addresses = false;  // players' addresses stay out of the log unless asked
    };

    explicit RoomRegistry(Setup setup);

    // A member has come through `links` from `origin`; it has
    // limits.lobby_ms to open or join a room.
    MemberId connected(MemberLinks& links, const Origin& origin);
    // A frame the member sent, as it came.
    void received(MemberId member, std::span<const std::uint8_t> frame);
    // The member has gone (it disconnected or went silent): its friend is told.
    void disconnected(MemberId member);
    // Counts a frame a transport dropped before it could reach the registry.
    void count_dropped(Dropped kind);
    // Closes the rooms and lets go the members whose time is up. Cheap to
    // call often: it looks at most once a second.
    void expire();
    // The relay stops: every room closes and every member is let go.
    void close_all();

    const RelayCounters& counters() const { return counters_; }
    std::size_t open_rooms() const { return rooms_.size(); }
    std::size_t members() const { return members_.size(); }

private:
    struct Member {
        MemberLinks* links;
        Origin origin;
        std::uint64_t connected_ms;
        std::string room;  // its code, empty until it opens or joins one
        // What it may still send: each refills at its rate a second, up to its burst.
        double frames_left, bytes_left;
        std::uint64_t filled_ms;  // when they were last refilled
    };
    struct Room {
        MemberId host;
        MemberId guest = 0;          // 0 until the friend comes
        std::uint64_t host_address;  // its Origin::key
        bool host_hides;
        std::uint64_t opened_ms;
        std::uint64_t active_ms;  // last frame forwarded (or the pairing)
    };
    struct AddressRecord {
        std::size_t rooms = 0;  // open rooms this address opened
        int failed_joins = 0;
        std::uint64_t failures_since_ms = 0;
    };

    bool within_rate(Member& member, std::size_t bytes);
    void open_room(MemberId id, Member& member, const net::OpenRoom& open);
    void join_room(MemberId id, Member& member, const net::JoinRoom& join);
    void forward(MemberId id, const Member& member, std::span<const std::uint8_t> frame);
    bool misplaced(MemberId id, const Member& member, std::uint16_t protocol);
    bool slowed_down(std::uint64_t address) const;
    void note_failed_join(std::uint64_t address);
    std::string unused_code() const;
    void pair(Room& room, const std::string& code, MemberId guest_id, Member& guest, bool guest_hides);

    void close_room(const std::string& code, const std::string& why, MemberId leaving = 0);
    void forget_room(const std::string& code, const std::string& why);
    void tell(MemberId id, const net::RelayFrame& frame);
    void let_go(MemberId id);
    std::string from(const Member& member) const;

    Setup setup_;
    MemberId last_id_ = 0;
    std::unordered_map<MemberId, Member> members_;
    std::unordered_map<std::string, Room> rooms_;
    std::unordered_map<std::uint64_t, AddressRecord> addresses_;
    std::uint64_t next_expiry_ms_ = 0;
    RelayCounters counters_;
};

}  // namespace vuro::relay
