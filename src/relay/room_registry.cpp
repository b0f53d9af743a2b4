/*
 * Keeps three maps: members_ by id, rooms_ by dashless code, and addresses_ by Origin::key, which
 * counts open rooms and failed joins. received checks a frame's size, then the member's rate, then
 * decodes it and sends it on to open_room, join_room or forward. forward passes the frame's own
 * bytes to the other member of the room. A room ends through close_room, which tells and lets go
 * the members still there, then forget_room, which erases the room and lowers its address's room
 * count. Every timestamp comes from setup_.clock.
 */
#include "relay/room_registry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "net/byte_fields.h"

namespace vuro::relay {
namespace {

using net::RefusedReason;

constexpr std::uint64_t kExpiryEveryMs = 1000;
// Spans one run of counted failed joins; expire also keeps an address record with no rooms until
// this long after its run began.
constexpr std::uint64_t kFailedJoinsWindowMs = 60'000;

// IPv4 addresses count under keys no IPv6 prefix in use has (::ffff:0:0/96
// is where IPv4 lies in IPv6's space).
constexpr std::uint64_t kIpv4Keys = std::uint64_t{0xFFFF} << 32;

std::string describe_address(const PublicAddress& address) {
    std::string text;
    for (const std::uint8_t part : address.ip) text += std::to_string(part) + '.';
    text.back() = ':';
    return text + std::to_string(address.port);
}

// "45 s", "3 min 12 s", "2 h 5 min".
std::string describe_duration(std::uint64_t ms) {
    // Whole seconds, truncated: 59 999 ms gives "59 s".
    const std::uint64_t seconds = ms / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    // Seconds are dropped at this scale: 7 500 s gives "2 h 5 min".
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

bool hides(std::uint8_t flags) {
    return (flags & net::kHideMyAddress) != 0;
}

}  // namespace

Origin::Origin(const PublicAddress& ipv4)
    : address(ipv4),
      key(kIpv4Keys | std::uint64_t{ipv4.ip[0]} << 24 | std::uint64_t{ipv4.ip[1]} << 16 |
          std::uint64_t{ipv4.ip[2]} << 8 | ipv4.ip[3]),
      shown(describe_address(ipv4)) {}

// The key is the first eight bytes, read big-endian. address stays empty, so a friend is told
// nothing. Every 16-bit group is written in hex with no leading zeros and no "::" shortening.
Origin Origin::ipv6(std::span<const std::uint8_t, 16> ip, std::uint16_t port) {
    Origin origin;
    origin.key = 0;
    for (std::size_t i = 0; i < 8; ++i) origin.key = origin.key << 8 | ip[i];
    origin.shown = "[";
    for (std::size_t i = 0; i < 16; i += 2) {
        char group[8];
        std::snprintf(group, sizeof group, "%x:", unsigned{ip[i]} << 8 | ip[i + 1]);
        origin.shown += group;
    }
    // This overwrites the ':' left after the last group.
    origin.shown.back() = ']';
    origin.shown += ':' + std::to_string(port);
    return origin;
}

std::string describe(const RelayCounters& c) {
    const auto n = [&](Dropped kind) { return std::to_string(c[kind]); };
    return std::to_string(c.rooms_opened) + " rooms opened, " + std::to_string(c.rooms_paired) + " paired, " +
           std::to_string(c.rooms_closed) + " closed, " + std::to_string(c.frames_forwarded) +
           " frames forwarded; dropped: " + n(Dropped::garbage) + " garbage, " + n(Dropped::too_long) +
           " too long, " + n(Dropped::undecodable) + " undecodable, " + n(Dropped::over_rate) +
           " over the rate, " + n(Dropped::before_pairing) + " before pairing, " + n(Dropped::out_of_place) +
           " out of place";
}

// The epoch is unspecified, so only differences between these values mean anything.
std::uint64_t steady_clock_ms() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

RoomRegistry::RoomRegistry(Setup setup) : setup_(std::move(setup)) {}

MemberId RoomRegistry::connected(MemberLinks& links, const Origin& origin) {
    // last_id_ starts at 0 and is raised before use, so ids start at 1 and 0 is free to mean
    // "nobody" in Room::guest and the transports.
    const MemberId id = ++last_id_;
    const RelayLimits& limits = setup_.limits;
    const std::uint64_t now = setup_.clock();
    // A newcomer starts with both allowances at their full burst, refilled as of now.
    members_.emplace(id, Member{&links, origin, now, {}, limits.frame_burst, limits.byte_burst, now});
    return id;
}

void RoomRegistry::received(MemberId id, std::span<const std::uint8_t> frame) {
    const auto found = members_.find(id);
    if (found == members_.end()) return;  // let go: what it still sends goes nowhere
    Member& member = found->second;
    // Size is checked before rate, so an oversized frame spends nothing.
    if (frame.size() > net::kMaxRelayFrameSize) return count_dropped(Dropped::too_long);
    if (!within_rate(member, frame.size())) return count_dropped(Dropped::over_rate);
    const std::optional<net::RelayFrame> decoded = net::decode_relay_frame(frame);
    if (!decoded) return count_dropped(Dropped::undecodable);
    // A Forward passes on the bytes as received, not a re-encoding. Any other decoded kind is one
    // only the relay sends.
    std::visit(net::Overloaded{
                   [&](const net::OpenRoom& open) { open_room(id, member, open); },
                   [&](const net::JoinRoom& join) { join_room(id, member, join); },
                   [&](const net::Forward&) { forward(id, member, frame); },
                   [&](const auto&) { count_dropped(Dropped::out_of_place); },
               },
               *decoded);
}

// A frame is within the member's rate when both its frames and its bytes
// allow it; a frame over the rate spends neither.
bool RoomRegistry::within_rate(Member& member, std::size_t bytes) {
    const RelayLimits& limits = setup_.limits;
    const std::uint64_t now = setup_.clock();
    // Time since the last refill, in seconds; filled_ms moves to now. With 200 frames a second and
    // a burst of 400, an emptied member has 100 frames again 0.5 s later.
    const double seconds = static_cast<double>(now - std::exchange(member.filled_ms, now)) / 1000;
    member.frames_left =
        std::min(member.frames_left + seconds * limits.frames_per_second, limits.frame_burst);
    member.bytes_left = std::min(member.bytes_left + seconds * limits.bytes_per_second, limits.byte_burst);
    const auto size = static_cast<double>(bytes);
    // A frame larger than byte_burst can never pass.
    if (member.frames_left < 1 || member.bytes_left < size) return false;
    member.frames_left -= 1;
    member.bytes_left -= size;
    return true;
}

// Refuses a request of the wrong version, or a second one from a member
// that has a room already.
bool RoomRegistry::misplaced(MemberId id, const Member& member, std::uint16_t protocol) {
    // The version is checked first, and only the second refusal below counts as a dropped frame.
    if (protocol != net::kRelayProtocol) {
        tell(id, net::RelayRefused{RefusedReason::wrong_version});
        return true;
    }
    if (!member.room.empty()) {
        count_dropped(Dropped::out_of_place);
        tell(id, net::RelayRefused{RefusedReason::bad_request});
        return true;
    }
    return false;
}

void RoomRegistry::open_room(MemberId id, Member& member, const net::OpenRoom& open) {
    if (misplaced(id, member, open.protocol)) return;
    const std::uint64_t address = member.origin.key;
    const auto record = addresses_.find(address);
    const std::size_t rooms_here = record == addresses_.end() ? 0 : record->second.rooms;
    // The global cap and the per-address cap are both checked before any code is drawn.
    if (rooms_.size() >= setup_.limits.rooms_in_all || rooms_here >= setup_.limits.rooms_per_address)
        return tell(id, net::RelayRefused{RefusedReason::too_many_rooms});
    const std::string code = unused_code();
    const std::uint64_t now = setup_.clock();
    // active_ms starts equal to opened_ms, and guest 0 marks the room as waiting.
    rooms_.emplace(code, Room{id, 0, address, hides(open.flags), now, now});
    member.room = code;
    // operator[] creates the address record if this address had none.
    ++addresses_[address].rooms;
    ++counters_.rooms_opened;
    // The member is told the dashed form, while rooms_ and Member::room keep the dashless one.
    tell(id, net::RoomMade{shown_code(code)});
    setup_.log("room " + shown_code(code) + " opened" + from(member) + " (" + std::to_string(rooms_.size()) +
               " open)");
}

void RoomRegistry::join_room(MemberId id, Member& member, const net::JoinRoom& join) {
    if (misplaced(id, member, join.protocol)) return;
    const std::uint64_t address = member.origin.key;
    // Too many wrong codes from one address: the code is not even looked up,
    // so that guessing a friend's room takes more than a lifetime.
    if (slowed_down(address)) return tell(id, net::RelayRefused{RefusedReason::slow_down});
    // A code typed_code cannot read counts as a failed join, just like an unknown one.
    const std::optional<std::string> code = typed_code(join.code);
    const auto room = code ? rooms_.find(*code) : rooms_.end();
    if (room == rooms_.end()) {
        note_failed_join(address);
        return tell(id, net::RelayRefused{RefusedReason::no_such_room});
    }
    // A full room is refused without counting a failure against the address.
    if (room->second.guest != 0) return tell(id, net::RelayRefused{RefusedReason::room_full});
    pair(room->second, room->first, id, member, hides(join.flags));
}

void RoomRegistry::pair(Room& room, const std::string& code, MemberId guest_id, Member& guest,
                        bool guest_hides) {
    // Relies on the host still being in members_: disconnected and expire close a room before its
    // host's entry goes.
    Member& host = members_.at(room.host);
    room.guest = guest_id;
    room.active_ms = setup_.clock();
    guest.room = code;
    ++counters_.rooms_paired;
    // If either side asks, neither side is told the other's address. An IPv6 origin has no address
    // to give in any case.
    const bool hidden = room.host_hides || guest_hides;
    tell(room.host, net::Paired{hidden ? std::nullopt : guest.origin.address});
    tell(guest_id, net::Paired{hidden ? std::nullopt : host.origin.address});
    // The duration logged is from opening to pairing.
    setup_.log("room " + shown_code(code) + " paired" + from(guest) + " after " +
               describe_duration(room.active_ms - room.opened_ms));
}

void RoomRegistry::forward(MemberId id, const Member& member, std::span<const std::uint8_t> frame) {
    // A member with no room, or a host still waiting, has nobody to forward to.
    const auto room = member.room.empty() ? rooms_.end() : rooms_.find(member.room);
    if (room == rooms_.end() || room->second.guest == 0) return count_dropped(Dropped::before_pairing);
    Room& paired = room->second;
    const MemberId friend_id = id == paired.host ? paired.guest : paired.host;
    // Forwarding in either direction refreshes the room, which keeps expire's idle check away.
    paired.active_ms = setup_.clock();
    members_.at(friend_id).links->send(friend_id, frame);
    ++counters_.frames_forwarded;
}

bool RoomRegistry::slowed_down(std::uint64_t address) const {
    const auto record = addresses_.find(address);
    // With every place taken, an address not watched yet cannot be counted.
    if (record == addresses_.end()) return addresses_.size() >= setup_.limits.addresses_watched;
    const AddressRecord& watched = record->second;
    // Both conditions must hold: with a limit of 10 and ten failures from t = 0, joins are refused
    // until t = 60 000, then allowed again even before note_failed_join starts a new run.
    return watched.failed_joins >= setup_.limits.failed_joins_per_minute &&
           setup_.clock() - watched.failures_since_ms < kFailedJoinsWindowMs;
}

void RoomRegistry::note_failed_join(std::uint64_t address) {
    AddressRecord& record = addresses_[address];
    const std::uint64_t now = setup_.clock();
    // A new run starts when there is none or the old one is a window old.
    if (record.failed_joins == 0 || now - record.failures_since_ms >= kFailedJoinsWindowMs) {
        record.failed_joins = 0;
        record.failures_since_ms = now;
    }
    ++record.failed_joins;
}

std::string RoomRegistry::unused_code() const {
    std::string code = new_room_code(setup_.random);
    while (rooms_.contains(code)) code = new_room_code(setup_.random);
    return code;
}

void RoomRegistry::disconnected(MemberId id) {
    const auto found = members_.find(id);
    if (found == members_.end()) return;
    // The code is copied because this member's entry is erased below.
    const std::string code = found->second.room;
    // Passing id keeps the departing member from being told or let go.
    if (!code.empty()) close_room(code, rooms_.at(code).host == id ? "host left" : "guest left", id);
    members_.erase(id);
}

void RoomRegistry::count_dropped(Dropped kind) {
    ++counters_[kind];
}

void RoomRegistry::expire() {
    const std::uint64_t now = setup_.clock();
    if (now < next_expiry_ms_) return;
    next_expiry_ms_ = now + kExpiryEveryMs;
    const RelayLimits& limits = setup_.limits;
    std::vector<std::pair<std::string, const char*>> closing;
    // Codes are collected first, because close_room erases from rooms_ and would break this loop.
    for (const auto& [code, room] : rooms_) {
        // A waiting room is timed from its opening, a paired one from its last forward.
        if (room.guest == 0 && now - room.opened_ms >= limits.waiting_ms)
            closing.emplace_back(code, "no friend came");
        else if (room.guest != 0 && now - room.active_ms >= limits.idle_ms)
            closing.emplace_back(code, "idle");
    }
    for (const auto& [code, why] : closing) close_room(code, why);
    std::vector<MemberId> lingering;
    for (const auto& [id, member] : members_)
        if (member.room.empty() && now - member.connected_ms >= limits.lobby_ms) lingering.push_back(id);
    for (const MemberId id : lingering) let_go(id);
    // An address record goes only once it has no rooms and its run of failures is over, so slowing
    // down outlasts a reconnect.
    std::erase_if(addresses_, [&](const auto& entry) {
        const AddressRecord& record = entry.second;
        return record.rooms == 0 && now - record.failures_since_ms >= kFailedJoinsWindowMs;
    });
}

void RoomRegistry::close_all() {
    std::vector<std::string> codes;
    for (const auto& [code, room] : rooms_) codes.push_back(code);
    // forget_room, not close_room, so no one is told FriendLeft. Every member is let go just
    // below.
    for (const std::string& code : codes) forget_room(code, "the relay stopped");
    for (const auto& [id, member] : members_) member.links->let_go(id);
    members_.clear();
}

// The room's other members are told and let go; `leaving` has gone already.
void RoomRegistry::close_room(const std::string& code, const std::string& why, MemberId leaving) {
    // at() requires the room to exist. The guest is 0 while the room waits, and is skipped.
    const Room& room = rooms_.at(code);
    for (const MemberId member : {room.host, room.guest}) {
        if (member == 0 || member == leaving) continue;
        tell(member, net::FriendLeft{});
        let_go(member);
    }
    forget_room(code, why);
}

void RoomRegistry::forget_room(const std::string& code, const std::string& why) {
    const auto room = rooms_.find(code);
    // The age is measured before the room is erased, for the log line.
    const std::uint64_t age = setup_.clock() - room->second.opened_ms;
    // The count goes down, but the record itself stays until expire removes it.
    --addresses_.at(room->second.host_address).rooms;
    rooms_.erase(room);
    ++counters_.rooms_closed;
    setup_.log("room " + shown_code(code) + " closed: " + why + " after " + describe_duration(age));
}

void RoomRegistry::tell(MemberId id, const net::RelayFrame& frame) {
    const std::vector<std::uint8_t> bytes = net::encode_relay_frame(frame);
    // The member must still be in members_; at() enforces that.
    members_.at(id).links->send(id, bytes);
}

// An unknown id is ignored. The transport is asked to let go before the entry is erased.
void RoomRegistry::let_go(MemberId id) {
    const auto found = members_.find(id);
    if (found == members_.end()) return;
    found->second.links->let_go(id);
    members_.erase(found);
}

std::string RoomRegistry::from(const Member& member) const {
    // Addresses appear in the log only when log_addresses is set; otherwise this returns an empty
    // string.
    return setup_.log_addresses ? " from " + member.origin.shown : "";
}

}  // namespace vuro::relay
