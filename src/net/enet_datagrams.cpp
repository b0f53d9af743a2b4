/*
 * Reads the datagram ENet just received, straight from the host's receive buffer, before ENet
 * parses it. The first two bytes form a big-endian field holding flags, session bits and the peer
 * id; the checksum follows at offset 2, or at 4 when a sent time comes first. passes_checksum
 * recomputes the CRC with the seed in place of the checksum, sending_peer checks the peer id
 * against the peer's address and state, and carries_packet_longer_than walks the commands. Each of
 * the three parses the header again and reads no byte past the received length.
 */
#include "net/enet_datagrams.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include <enet/enet.h>

namespace vuro::net {
namespace {

// The fields of a datagram's header that say whose it is and where its
// commands begin (it has a checksum: every host here sets one).
struct Header {
    // The header field with the flag and session bits cleared; ENET_PROTOCOL_MAXIMUM_PEER_ID marks
    // a datagram from no peer yet.
    unsigned peer_id;
    std::size_t checksum_at;
    std::size_t commands_at;
};

std::span<const std::uint8_t> received(const ENetHost& host) {
    return {host.receivedData, host.receivedDataLength};
}

std::optional<Header> header_of(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof(enet_uint16)) return std::nullopt;
    // For example, bytes 0x80 0x05 give 0x8005.
    const auto field = static_cast<enet_uint16>(data[0] << 8 | data[1]);  // big-endian
    // A sent time takes two bytes before the checksum, so the checksum moves from offset 2 to
    // offset 4.
    const std::size_t checksum_at = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    const std::size_t commands_at = checksum_at + sizeof(enet_uint32);
    // Rejects a datagram too short to hold the checksum, and one longer than the maximum MTU,
    // which also bounds the copy in passes_checksum.
    if (data.size() < commands_at || data.size() > ENET_PROTOCOL_MAXIMUM_MTU) return std::nullopt;
    const unsigned peer_id =
        field & ~unsigned{ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK};
    return Header{peer_id, checksum_at, commands_at};
}

// The length of the packet a command carries, and how many of its bytes
// follow the command in this datagram.
struct Carried {
    std::size_t packet_length = 0;
    std::size_t here = 0;
};

// Whole-packet sends carry their full length in this datagram; fragments report the whole packet's
// length and only this fragment's bytes; any other command carries no packet.
Carried carried_by(const ENetProtocol& command, std::uint8_t number) {
    switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: {
            const std::size_t length = ENET_NET_TO_HOST_16(command.sendReliable.dataLength);
            return {length, length};
        }
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: {
            const std::size_t length = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength);
            return {length, length};
        }
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: {
            const std::size_t length = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength);
            return {length, length};
        }
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            // For example, a 1000-byte fragment of a 10000-byte packet gives {10000, 1000}, so an
            // oversize packet is caught from its first fragment.
            return {ENET_NET_TO_HOST_32(command.sendFragment.totalLength),
                    ENET_NET_TO_HOST_16(command.sendFragment.dataLength)};
        default:
            return {};
    }
}

}  // namespace

bool passes_checksum(const ENetHost& host) {
    const std::span<const std::uint8_t> data = received(host);
    const std::optional<Header> header = header_of(data);
    if (!header) return false;
    enet_uint32 seed = 0;
    // A connection request is checked with seed 0; any other datagram with its peer's connectID.
    if (header->peer_id != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        if (header->peer_id >= host.peerCount) return false;
        seed = host.peers[header->peer_id].connectID;
    }
    // A copy, so the checksum field can be overwritten with the seed while ENet's own buffer stays
    // as received; header_of has already capped the length at the MTU.
    std::uint8_t copy[ENET_PROTOCOL_MAXIMUM_MTU];
    std::memcpy(copy, data.data(), data.size());
    enet_uint32 sent;
    // Read with memcpy and compared as a raw 32-bit word, with no byte swapping on either side.
    std::memcpy(&sent, copy + header->checksum_at, sizeof sent);
    std::memcpy(copy + header->checksum_at, &seed, sizeof seed);
    // Set by name: the fields lie in another order on Windows.
    ENetBuffer buffer{};
    buffer.data = copy;
    buffer.dataLength = data.size();
    return enet_crc32(&buffer, 1) == sent;
}

ENetPeer* sending_peer(ENetHost& host) {
    const std::optional<Header> header = header_of(received(host));
    if (!header || header->peer_id >= host.peerCount) return nullptr;
    ENetPeer* peer = &host.peers[header->peer_id];
    // Without this address check, any sender could name another connected peer's id.
    const bool same_address =
        peer->address.host == host.receivedAddress.host && peer->address.port == host.receivedAddress.port;
    return same_address && peer->state == ENET_PEER_STATE_CONNECTED ? peer : nullptr;
}

// Walks the commands as ENet does, stopping where ENet would stop.
bool carries_packet_longer_than(const ENetHost& host, std::size_t longest) {
    const std::span<const std::uint8_t> data = received(host);
    const std::optional<Header> header = header_of(data);
    if (!header) return false;
    std::size_t at = header->commands_at;
    // The walk stops once the remaining bytes cannot hold a command header.
    while (at + sizeof(ENetProtocolCommandHeader) <= data.size()) {
        const std::uint8_t number = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        // An unknown command number ends the walk with false.
        if (number == ENET_PROTOCOL_COMMAND_NONE || number >= ENET_PROTOCOL_COMMAND_COUNT) return false;
        const std::size_t size = enet_protocol_command_size(number);
        // A command cut off by the end of the datagram also ends the walk.
        if (size == 0 || at + size > data.size()) return false;
        ENetProtocol command;
        // Copies only the command's own size into the union, which keeps the read aligned.
        std::memcpy(&command, data.data() + at, size);
        const Carried carried = carried_by(command, number);
        if (carried.packet_length > longest) return true;
        // Skips the command and the payload bytes it carries here; for example, a reliable send
        // with data length 40 moves on by the command's size plus 40.
        at += size + carried.here;
    }
    return false;
}

}  // namespace vuro::net
