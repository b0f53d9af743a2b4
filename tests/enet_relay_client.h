// A game's side of the relay for the relay's tests, as little as it takes.
#pragma once

#include <cstdint>
#include <vector>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "net/relay_messages.h"

namespace vuro::relay {

using Bytes = std::vector<std::uint8_t>;
using net::RelayFrame;

// A game's side of the relay, as little as it takes: one ENet connection
// from 127.0.0.1, the frames that came, whether it was disconnected.
class RelayClient {
public:
    explicit RelayClient(std::uint16_t relay_port) {
        const ENetAddress here{.host = htonl(INADDR_LOOPBACK), .port = 0};
        host_ = enet_host_create(&here, 1, 1, 0, 0);
        host_->checksum = enet_crc32;
        const ENetAddress relay{.host = htonl(INADDR_LOOPBACK), .port = relay_port};
        peer_ = enet_host_connect(host_, &relay, 1, 0);
    }
    ~RelayClient() { enet_host_destroy(host_); }
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    std::uint16_t port() const { return host_->address.port; }
    void send_bytes(const Bytes& bytes) {
        enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    void send(const RelayFrame& frame) { send_bytes(net::encode_relay_frame(frame)); }
    void leave() { enet_peer_disconnect(peer_, 0); }

    void service() {
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
    // The frames that came since the last look, decoded (a frame the relay
    // should not have sent fails the test).
    std::vector<RelayFrame> take() {
        std::vector<RelayFrame> frames;
        for (const Bytes& bytes : received) {
            const auto frame = net::decode_relay_frame(bytes);
            EXPECT_TRUE(frame) << bytes.size() << " bytes that are no frame";
            if (frame) frames.push_back(*frame);
        }
        received.clear();
        return frames;
    }

    bool connected = false;
    bool disconnected = false;
    std::vector<Bytes> received;

private:
    ENetHost* host_;
    ENetPeer* peer_;
};

}  // namespace vuro::relay
