// The relay's ENet transport: the games on the desktop connect to it over
// UDP, and each connection is a member of the room registry.
//
// One ENet host takes every game, checksummed with enet_crc32. Datagrams
// failing the checksum are dropped and counted before ENet reads them; a
// packet longer than a frame is refused by ENet itself, which then never
// acknowledges it, so its sender is counted and let go at once rather than
// left to time out. What ENet holds for one game is bounded (the longest
// packet, the data waiting to be put in order), as is what a game may send
// (the registry's rate).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "relay/room_registry.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace vuro::relay {

class EnetRelay final : public MemberLinks {
public:
    explicit EnetRelay(RoomRegistry& registry);
    ~EnetRelay();
    EnetRelay(const EnetRelay&) = delete;
    EnetRelay& operator=(const EnetRelay&) = delete;

    // Listens on UDP `port` (0: a free one, see port()) of every interface,
    // or of the IPv4 address `ip` in network order. Returns an error
    // sentence, or "" when listening.
    std::string listen(std::uint16_t port, std::uint32_t ip = 0);
    std::uint16_t port() const;
    // The UDP socket, for a loop that waits on it beside others; -1 before listening.
    int socket() const;

    // Waits up to `timeout_ms` for the games, handles what came (a bounded
    // number of events, so that a flood cannot hold the rooms' expiry off),
    // expires what is due and sends what the registry asked for.
    void service(std::uint32_t timeout_ms);

    // Closes every room and disconnects every game at once.
    void stop();

    // Both go out at once when another transport's member asked for them,
    // and at the end of service() otherwise.
    void send(MemberId member, std::span<const std::uint8_t> frame) override;
    void let_go(MemberId member) override;

private:
    static int intercept(ENetHost* host, ENetEvent* event);
    void handle(const ENetEvent& event);
    void let_stuck_members_go();
    ENetPeer* release(MemberId member);
    void flush_unless_servicing();

    RoomRegistry& registry_;
    ENetHost* host_ = nullptr;
    std::unordered_map<MemberId, ENetPeer*> peers_;
    std::vector<MemberId> stuck_;  // sent a packet ENet refused: let go after this service
};

}  // namespace vuro::relay
