#include "relay/enet_relay.h"

#include <cstring>

#include <enet/enet.h>

#include "net/enet_datagrams.h"

namespace vuro::relay {
namespace {

// Enough for 1,000 rooms of two with room to spare: as many as ENet allows.
constexpr std::size_t kPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
constexpr std::size_t kMaxWaitingData = 32 * net::kMaxRelayFrameSize;
constexpr int kMaxEventsPerService = 1024;
// Room for the datagrams of two thousand games that come while the relay
// works through the ones before (the kernel caps it at net.core.rmem_max
// and wmem_max).
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
// A game that stops answering is gone after 5 to 10 s.
constexpr std::uint32_t kTimeoutMinimumMs = 5000;
constexpr std::uint32_t kTimeoutMaximumMs = 10000;

thread_local EnetRelay* servicing_relay = nullptr;  // the relay whose ENet host is being serviced

bool enet_ready() {
    static const bool ready = enet_initialize() == 0;
    return ready;
}

// A peer's member, kept in its data; 0 for none (not yet, or let go).
MemberId member_of(const ENetPeer* peer) {
    return static_cast<MemberId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void set_member(ENetPeer* peer, MemberId member) {
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(member));
}

PublicAddress public_address(const ENetAddress& address) {
    PublicAddress seen;
    std::memcpy(seen.ip.data(), &address.host, seen.ip.size());  // ENet keeps it in network order
    seen.port = address.port;
    return seen;
}

}  // namespace

EnetRelay::EnetRelay(RoomRegistry& registry) : registry_(registry) {}

EnetRelay::~EnetRelay() {
    if (host_) enet_host_destroy(host_);
}

std::string EnetRelay::listen(std::uint16_t port, std::uint32_t ip) {
    if (host_) return "the relay is already listening";
    if (!enet_ready()) return "the network could not be started";
    const ENetAddress address{.host = ip == 0 ? ENET_HOST_ANY : ip, .port = port};
    host_ = enet_host_create(&address, kPeers, 1, 0, 0);
    if (!host_) return "cannot listen on UDP port " + std::to_string(port) + ": is another relay there?";
    host_->checksum = enet_crc32;
    host_->intercept = &EnetRelay::intercept;
    host_->maximumPacketSize = net::kMaxRelayFrameSize;
    host_->maximumWaitingData = kMaxWaitingData;
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    return "";
}

std::uint16_t EnetRelay::port() const {
    return host_ ? host_->address.port : 0;
}

int EnetRelay::socket() const {
    return host_ ? host_->socket : -1;
}

// Every datagram passes here before ENet reads it.
int EnetRelay::intercept(ENetHost* host, ENetEvent*) {
    EnetRelay* relay = servicing_relay;
    if (!relay) return 0;
    if (!net::passes_checksum(*host)) {
        relay->registry_.count_dropped(Dropped::garbage);
        return 1;  // ENet skips it
    }
    if (!net::carries_packet_longer_than(*host, net::kMaxRelayFrameSize)) return 0;
    const ENetPeer* peer = net::sending_peer(*host);
    if (const MemberId member = peer ? member_of(peer) : 0) {
        relay->registry_.count_dropped(Dropped::too_long);
        relay->stuck_.push_back(member);
    }
    return 1;
}

void EnetRelay::service(std::uint32_t timeout_ms) {
    if (!host_) return;
    ENetEvent event;
    servicing_relay = this;
    // One pass of sending and receiving, then what it took: each pass walks
    // through all of ENet's peers, the relay's dearest work under load.
    if (enet_host_service(host_, &event, timeout_ms) > 0) {
        handle(event);
        for (int events = 1; events < kMaxEventsPerService && enet_host_check_events(host_, &event) > 0;
             ++events)
            handle(event);
    }
    servicing_relay = nullptr;
    let_stuck_members_go();
    registry_.expire();
    enet_host_flush(host_);
}

void EnetRelay::handle(const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const MemberId member = registry_.connected(*this, public_address(event.peer->address));
            set_member(event.peer, member);
            peers_[member] = event.peer;
            enet_peer_timeout(event.peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            if (const MemberId member = member_of(event.peer))
                registry_.received(member, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (const MemberId member = member_of(event.peer)) {
                release(member);
                registry_.disconnected(member);
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

// Their rooms close as if they had left, and they are disconnected.
void EnetRelay::let_stuck_members_go() {
    for (const MemberId member : stuck_) {
        if (ENetPeer* peer = release(member)) {
            registry_.disconnected(member);
            enet_peer_disconnect_now(peer, 0);
        }
    }
    stuck_.clear();
}

// Every peer is told at once, before the registry lets its members go (a
// disconnection it asks for would wait for what is still to be sent).
void EnetRelay::stop() {
    for (std::size_t i = 0; host_ && i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        set_member(peer, 0);
        if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
    }
    peers_.clear();
    registry_.close_all();
}

void EnetRelay::send(MemberId member, std::span<const std::uint8_t> frame) {
    const auto found = peers_.find(member);
    if (found == peers_.end()) return;
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(found->second, 0, packet) != 0) enet_packet_destroy(packet);
    flush_unless_servicing();
}

void EnetRelay::let_go(MemberId member) {
    if (ENetPeer* peer = release(member)) enet_peer_disconnect_later(peer, 0);
    flush_unless_servicing();
}

// While servicing, what is sent goes out together at its end.
void EnetRelay::flush_unless_servicing() {
    if (servicing_relay != this) enet_host_flush(host_);
}

// The member's peer, no longer the member's: nothing it sends from now on
// reaches the registry.
ENetPeer* EnetRelay::release(MemberId member) {
    const auto found = peers_.find(member);
    if (found == peers_.end()) return nullptr;
    ENetPeer* peer = found->second;
    set_member(peer, 0);
    peers_.erase(found);
    return peer;
}

}  // namespace vuro::relay
