// What a datagram that ENet has just received holds, read in an intercept
// (ENetHost::intercept) before ENet reads it: so that what ENet would drop
// without a word can be counted, and a peer that sends what ENet refuses
// can be let go.
#pragma once

#include <cstddef>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace vuro::net {

// Whether ENet would take the datagram just received: long enough for its
// header, and with the checksum its sender computed (enet_crc32, seeded
// with the connection's id, or 0 for a connection request).
bool passes_checksum(const ENetHost& host);

// The connected peer that sent the datagram just received, or nullptr
// (a connection request, or a header naming another peer or address).
ENetPeer* sending_peer(ENetHost& host);

// Whether the datagram just received carries a packet (or a fragment of
// one) longer than `longest`. ENet refuses such a packet and never
// acknowledges it, so a reliable channel stalls behind it for good.
bool carries_packet_longer_than(const ENetHost& host, std::size_t longest);

}  // namespace vuro::net
