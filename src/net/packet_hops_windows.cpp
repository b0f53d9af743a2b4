/*
 * Sets the same time-to-live through Winsock, whose setsockopt takes the value as a const char
 * pointer.
 */
#include <ws2tcpip.h>

#include "net/packet_hops.h"

namespace vuro::net {

void set_packet_hops(ENetSocket socket, int hops) {
    setsockopt(socket, IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&hops), sizeof hops);
}

}  // namespace vuro::net
