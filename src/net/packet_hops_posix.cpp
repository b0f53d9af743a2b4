/*
 * Sets the IP time-to-live of the socket's later packets through POSIX setsockopt.
 */
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/packet_hops.h"

namespace vuro::net {

void set_packet_hops(ENetSocket socket, int hops) {
    setsockopt(socket, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
}

}  // namespace vuro::net
