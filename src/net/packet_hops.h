// How far the packets a socket sends from now on may go: their IP
// time-to-live, set the system's way.
#pragma once

#include <enet/enet.h>

namespace vuro::net {

void set_packet_hops(ENetSocket socket, int hops);

}  // namespace vuro::net
