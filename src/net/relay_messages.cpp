/*
 * Turns relay frames into bytes and back. encode_relay_frame writes the kind byte that kind_of
 * picks, then encode_fields writes that alternative's fields through a FieldWriter.
 * decode_relay_frame reads the kind byte and lets read_fields read the matching layout with a
 * FieldReader. It then refuses the packet unless the reader is left whole and well_formed accepts
 * the values, so a decoded frame always passes well_formed.
 */
#include "net/relay_messages.h"

#include <algorithm>

#include "net/byte_fields.h"

namespace vuro::net {
namespace {

// Only the hide-address bit may be set: flags 0x03 leave 0x02 after masking and are refused.
bool good_flags(std::uint8_t flags) {
    return (flags & ~kHideMyAddress) == 0;
}

bool good_code(const std::string& code) {
    return printable_text(code, kMaxRoomCodeLength);
}

// Writes only the fields after the kind byte, in the order read_fields reads them back, with
// protocol in 2 bytes and flags in 1.
void encode_fields(FieldWriter& out, const RelayFrame& frame) {
    std::visit(Overloaded{
                   [&](const OpenRoom& m) {
                       out.put(m.protocol, 2);
                       out.put(m.flags, 1);
                   },
                   [&](const JoinRoom& m) {
                       out.put(m.protocol, 2);
                       out.put(m.flags, 1);
                       out.put_text(m.code);
                   },
                   [&](const Forward& m) { out.put_bytes(m.payload); },
                   [&](const RoomMade& m) { out.put_text(m.code); },
                   [&](const Paired& m) {
                       // An unknown address still writes zeros, so every Paired frame is 8 bytes:
                       // the kind, the known byte, four ip bytes and two port bytes.
                       const PublicAddress address = m.friend_address.value_or(PublicAddress{});
                       out.put(m.friend_address.has_value(), 1);
                       out.put_bytes(address.ip);
                       out.put(address.port, 2);
                   },
                   [&](const RelayRefused& m) { out.put(static_cast<std::uint8_t>(m.reason), 1); },
                   [&](const FriendLeft&) {},
               },
               frame);
}

// Reads every field before judging them, so a known byte other than 0 or 1, or a 0 with a nonzero
// address or port, marks the reader failed.
Paired read_paired(FieldReader& in) {
    const auto known = in.get<std::uint8_t>();
    PublicAddress address;
    const std::vector<std::uint8_t> ip = in.get_bytes(address.ip.size());
    std::copy(ip.begin(), ip.end(), address.ip.begin());
    address.port = in.get<std::uint16_t>();
    if (known == 1) return {address};
    // Not known: every field must be zero, or the frame is not one the relay sends.
    if (known != 0 || address != PublicAddress{}) in.fail();
    return {};
}

// The fields of the kind `kind` names, or nothing for a kind no frame has.
std::optional<RelayFrame> read_fields(FieldReader& in, std::uint8_t kind) {
    switch (static_cast<RelayKind>(kind)) {
        case RelayKind::open_room: {
            const auto protocol = in.get<std::uint16_t>();
            return OpenRoom{protocol, in.get<std::uint8_t>()};
        }
        case RelayKind::join_room: {
            const auto protocol = in.get<std::uint16_t>();
            const auto flags = in.get<std::uint8_t>();
            return JoinRoom{protocol, flags, in.get_text()};
        }
        case RelayKind::forward:
            // A Forward's payload is every byte left after the kind, so nothing can follow it.
            return Forward{in.get_bytes(in.left())};
        case RelayKind::room_made:
            return RoomMade{in.get_text()};
        case RelayKind::paired:
            return read_paired(in);
        case RelayKind::relay_refused:
            // Any byte is cast here; well_formed later refuses values past bad_request.
            return RelayRefused{static_cast<RefusedReason>(in.get<std::uint8_t>())};
        case RelayKind::friend_left:
            return FriendLeft{};
    }
    // A kind byte outside the enum, such as 0x03, falls past the switch and gives no frame.
    return std::nullopt;
}

}  // namespace

RelayKind kind_of(const RelayFrame& frame) {
    return std::visit(Overloaded{
                          [](const OpenRoom&) { return RelayKind::open_room; },
                          [](const JoinRoom&) { return RelayKind::join_room; },
                          [](const Forward&) { return RelayKind::forward; },
                          [](const RoomMade&) { return RelayKind::room_made; },
                          [](const Paired&) { return RelayKind::paired; },
                          [](const RelayRefused&) { return RelayKind::relay_refused; },
                          [](const FriendLeft&) { return RelayKind::friend_left; },
                      },
                      frame);
}

// Checks values only, since read_fields already settled the layout; Paired and FriendLeft have no
// value rule.
bool well_formed(const RelayFrame& frame) {
    return std::visit(
        Overloaded{
            [](const OpenRoom& m) { return good_flags(m.flags); },
            [](const JoinRoom& m) { return good_flags(m.flags) && good_code(m.code); },
            [](const Forward& m) { return !m.payload.empty() && m.payload.size() <= kMaxMessageSize; },
            [](const RoomMade& m) { return good_code(m.code); },
            [](const Paired&) { return true; },
            [](const RelayRefused& m) { return m.reason <= RefusedReason::bad_request; },
            [](const FriendLeft&) { return true; },
        },
        frame);
}

std::vector<std::uint8_t> encode_relay_frame(const RelayFrame& frame) {
    FieldWriter out;
    out.put(static_cast<std::uint8_t>(kind_of(frame)), 1);
    encode_fields(out, frame);
    return out.take();
}

std::optional<RelayFrame> decode_relay_frame(std::span<const std::uint8_t> packet) {
    // Packets longer than the largest Forward are refused before any byte is read.
    if (packet.size() > kMaxRelayFrameSize) return std::nullopt;
    FieldReader in(packet);
    const auto kind = in.get<std::uint8_t>();
    std::optional<RelayFrame> frame = read_fields(in, kind);
    // All three must hold: a known kind, a reader whole after the fields, and values that
    // well_formed accepts.
    if (!frame || !in.whole() || !well_formed(*frame)) return std::nullopt;
    return frame;
}

}  // namespace vuro::net
