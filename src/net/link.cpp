#include "net/link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>
#include <utility>

#include <enet/enet.h>

#include "net/enet_datagrams.h"
#include "net/packet_hops.h"

namespace vuro::net {
namespace {

// The friend, and places for callers who come meanwhile: strangers who
// connect and say nothing hold one each for a stage's time at most.
constexpr std::size_t kHostPeers = 8;
constexpr std::uint32_t kSliceMs = 50;      // how long the waits sleep on the socket at most
constexpr std::uint32_t kCloseSliceMs = 5;  // and the close, for the acknowledgement
constexpr std::uint32_t kLeaving = 1;       // ENet's disconnect data: the peer left on purpose
// Through a relay, how long the two games try to reach each other directly,
// and how often the host knocks meanwhile.
constexpr std::uint64_t kDirectTryMs = 2000;
constexpr std::uint64_t kKnockEveryMs = 100;
constexpr std::uint64_t kFirstKnocksMs = 250;
// A knock's life in hops: out of the host's home and its router, no further.
constexpr int kKnockHops = 2;
constexpr int kUsualHops = 64;
// A packet longer than a message, up to this, is taken whole to be dropped
// and counted; one ENet refused would hold up all that follows it.
constexpr std::size_t kLongestPacketTaken = 64 * 1024;
constexpr std::size_t kMaxWaitingData = 4 * kLongestPacketTaken;
constexpr int kMaxEventsPerPoll = 256;  // a flood of packets cannot keep poll or advance from returning
// A game waiting for its friend pings it this often, directly: the friend's
// machine answers at once, so that either side can tell a friend whose
// messages are late (held up behind one ENet sends again) from one gone.
constexpr std::uint64_t kTouchEveryMs = 100;
// A friend whose machine answers but who sends no message this many times
// the silence is not playing: ENet would have given up a message lost that long.
constexpr std::uint32_t kMessageSilences = 3;

thread_local NetLink* servicing_link = nullptr;  // the link whose ENet host is being serviced

bool enet_ready() {
    static const bool ready = enet_initialize() == 0;
    return ready;
}

// Everything sent to the peer has gone and been acknowledged.
bool all_acknowledged(ENetPeer& peer) {
    return enet_list_empty(&peer.outgoingCommands) && enet_list_empty(&peer.sentReliableCommands);
}

bool same_address(const ENetAddress& a, const ENetAddress& b) {
    return a.host == b.host && a.port == b.port;
}

Handshake failed(std::string error) {
    return Handshake{std::move(error)};
}

std::uint8_t room_flags(bool hide_address) {
    return hide_address ? kHideMyAddress : 0;
}

ENetAddress enet_address_of(const PublicAddress& address) {
    ENetAddress enet{};
    std::memcpy(&enet.host, address.ip.data(), sizeof enet.host);  // both in network order
    enet.port = address.port;
    return enet;
}

}  // namespace

NetLink::NetLink(LinkOptions options) : options_(options) {}

NetLink::~NetLink() {
    if (host_) enet_host_destroy(host_);
}

std::string NetLink::create(const std::string& build_id, bool listening, std::uint16_t port,
                            std::size_t peers) {
    if (host_) return "the link is already in use";
    if (!enet_ready()) return "the network could not be started";
    build_id_ = build_id;
    const ENetAddress address{.host = ENET_HOST_ANY, .port = port};
    host_ = enet_host_create(listening ? &address : nullptr, peers, 1, 0, 0);
    if (!host_)
        return listening
                   ? "cannot listen on port " + std::to_string(port) + ": is another game hosting there?"
                   : "the network could not be started";
    host_->checksum = enet_crc32;
    host_->intercept = &NetLink::intercept;
    host_->maximumPacketSize = kLongestPacketTaken;
    host_->maximumWaitingData = kMaxWaitingData;
    peers_.assign(host_->peerCount, {});
    return "";
}

std::string NetLink::host(std::uint16_t port, const std::string& build_id) {
    return create(build_id, true, port, kHostPeers);
}

std::uint16_t NetLink::port() const {
    return host_ ? host_->address.port : 0;
}

// Every datagram passes here before ENet reads it.
int NetLink::intercept(ENetHost* host, ENetEvent*) {
    NetLink* link = servicing_link;
    if (!link) return 0;
    if (!passes_checksum(*host)) {
        ++link->counters_.garbage;
        return 1;  // ENet skips it
    }
    if (link->friend_ && same_address(host->receivedAddress, link->friend_->address)) {
        link->last_datagram_ms_ = now_ms();
        // ENet refuses a packet this long, and holds up all the friend sends after it.
        if (carries_packet_longer_than(*host, kLongestPacketTaken) && !link->held_up_) {
            link->held_up_ = true;
            ++link->counters_.oversize;
        }
        if (link->started_) link->counters_.bytes_received += host->receivedDataLength;
    }
    return 0;
}

int NetLink::service(ENetEvent& event, std::uint32_t timeout_ms) {
    servicing_link = this;
    const int got = enet_host_service(host_, &event, timeout_ms);
    servicing_link = nullptr;
    const std::uint32_t sent = std::exchange(host_->totalSentData, 0);
    host_->totalReceivedData = 0;
    if (started_) counters_.bytes_sent += sent;
    return got;
}

void NetLink::prepare(ENetPeer* peer) {
    peers_[peer->incomingPeerID] = {};
    peers_[peer->incomingPeerID].since_ms = now_ms();
    // The link's own check ends a silent session on time (friend_silent); ENet's
    // timeout, which may fire before it reads what has come, only backs it up.
    enet_peer_timeout(peer, 0, 2 * options_.silence_ms, 2 * options_.silence_ms);
    enet_peer_ping_interval(peer,
                            std::clamp<std::uint32_t>(options_.silence_ms / 4, 1, ENET_PEER_PING_INTERVAL));
}

// Through a relay, the message goes in a frame for the friend.
void NetLink::send_to(ENetPeer* peer, const Message::Body& body) {
    const std::vector<std::uint8_t> bytes = encode_message({peers_[peer->incomingPeerID].next_send++, body});
    send_packet(peer, peer == relay_ ? encode_relay_frame(Forward{bytes}) : bytes);
}

void NetLink::send_packet(ENetPeer* peer, const std::vector<std::uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
}

void NetLink::turn_away(ENetPeer* peer, RefuseReason reason) {
    send_to(peer, Refuse{reason, options_.protocol, version_of(build_id_)});
    enet_peer_disconnect_later(peer, kLeaving);
}

NetLink::Heard NetLink::next(std::uint32_t timeout_ms) {
    ENetEvent event;
    if (service(event, timeout_ms) <= 0) return {};
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            prepare(event.peer);
            if (started_ && event.peer != friend_) {
                turn_away(event.peer, RefuseReason::full);
                return {Heard::Kind::dropped};
            }
            return {Heard::Kind::connected, event.peer};
        case ENET_EVENT_TYPE_RECEIVE:
            return heard_packet(event);
        case ENET_EVENT_TYPE_DISCONNECT:
            if (friend_ && event.peer != friend_) return {Heard::Kind::dropped};
            return {Heard::Kind::left, event.peer, {}, event.data == kLeaving};
        default:
            return {Heard::Kind::dropped};
    }
}

// The message in a packet, when it comes from the friend (or, while the
// host has none, from anyone), decodes, and is the next in its sender's sequence.
// Through a relay, the packet is a frame of the relay's: the friend's
// message, or a word of the relay's own (the friend gone is told as left).
NetLink::Heard NetLink::heard_packet(ENetEvent& event) {
    const std::vector<std::uint8_t> packet(event.packet->data, event.packet->data + event.packet->dataLength);
    enet_packet_destroy(event.packet);
    if (started_ && event.peer != friend_) {
        ++counters_.strangers;
        return {Heard::Kind::dropped};
    }
    std::span<const std::uint8_t> bytes = packet;
    std::optional<RelayFrame> frame;
    if (event.peer == relay_) {
        if (friend_ != relay_) return {Heard::Kind::dropped};  // gone direct: the relay has nothing to say
        frame = decode_relay_frame(bytes);
        if (!frame) {
            ++counters_.undecodable;
            return {Heard::Kind::dropped};
        }
        if (std::holds_alternative<FriendLeft>(*frame)) return {Heard::Kind::left, event.peer, {}, true};
        const Forward* forward = std::get_if<Forward>(&*frame);
        if (!forward) return {Heard::Kind::relay, event.peer, {}, false, std::move(*frame)};
        bytes = forward->payload;
    }
    std::optional<Message::Body> message = peers_[event.peer->incomingPeerID].incoming.take(bytes, counters_);
    if (!message) return {Heard::Kind::dropped};
    // The friend is alive while its messages come: ENet's own traffic goes
    // on even when a packet it refused holds up everything after it.
    if (event.peer == friend_) last_heard_ms_ = now_ms();
    return {Heard::Kind::message, event.peer, std::move(*message)};
}

// Nothing at all from the friend's address for the silence; or its
// messages stopped while it is held up behind a packet ENet refused, or for
// far longer than any message is late.
bool NetLink::friend_silent() const {
    if (!friend_) return false;
    const std::uint64_t no_message_ms = now_ms() - last_heard_ms_;
    return static_cast<std::uint64_t>(quiet_for().count()) > options_.silence_ms ||
           (held_up_ && no_message_ms > options_.silence_ms) ||
           no_message_ms > kMessageSilences * options_.silence_ms;
}

// While this side waits, the friend reached directly is pinged (see
// kTouchEveryMs). Through a relay, the relay would answer, not the friend.
void NetLink::keep_in_touch() {
    if (!friend_ || relayed() || now_ms() - last_touch_ms_ < kTouchEveryMs) return;
    enet_peer_ping(friend_);
    last_touch_ms_ = now_ms();
}

// The session is over: the friend is let go at once (it has left, said bye
// or gone silent, so nothing it sends matters now).
void NetLink::end_with(LinkEnd end) {
    end_ = end;
    if (friend_) enet_peer_disconnect_now(friend_, kLeaving);
    friend_ = nullptr;
}

// ---- Finding the friend, a step at a time ----

std::optional<Handshake> NetLink::advance() {
    room_just_opened_ = false;
    if (outcome_ || way_ == Way::none) return outcome_;
    if (given_up_) {
        outcome_ = stop_finding();
        return outcome_;
    }
    for (int steps = 0; !outcome_ && steps < kMaxEventsPerPoll; ++steps)
        if (!step()) break;
    if (!room_open_ && !room_code().empty()) room_open_ = room_just_opened_ = true;
    return outcome_;
}

// One step of the finding, for one event or none: false when nothing came.
bool NetLink::step() {
    switch (way_) {
        case Way::hosting:
            return step_hosting();
        case Way::hosting_in_room:
            return step_hosting_in_room();
        case Way::joining:
            return step_joining();
        case Way::joining_room:
            return direct_try_ ? step_direct_try() : step_joining_room();
        case Way::none:
            break;
    }
    return false;
}

// The player gave up: a host tells the caller it was busy with that it
// quits (a room not yet open is simply left); a guest lets its host go.
Handshake NetLink::stop_finding() {
    const Handshake stopped = failed(kStoppedWaiting);
    if (way_ == Way::joining || way_ == Way::joining_room) return joined(stopped);
    const bool room_not_open = way_ == Way::hosting_in_room && room_code().empty();
    if (friend_ && !room_not_open) close(ByeReason::quit);
    return stopped;
}

std::vector<std::string> NetLink::take_turned_away() {
    return std::exchange(turned_away_, {});
}

// Sleeps until something comes to the socket, or `ms` passed; not at all
// while ENet holds events not yet taken.
void NetLink::wait(std::uint32_t ms) {
    if (!host_ || !enet_list_empty(&host_->dispatchQueue)) return;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(host_->socket, &condition, ms);
}

// ---- The same, waiting on the socket between the steps ----

// The steps taken until the handshake ends or `enough` says so first
// (asked after every step).
std::optional<Handshake> NetLink::advance_until(const std::function<bool()>& enough) {
    for (;;) {
        const std::optional<Handshake> ended = advance();
        if (enough() || ended) return ended;
        wait(kSliceMs);
    }
}

Handshake NetLink::wait_for_friend(const std::function<bool()>& stop,
                                   const std::function<void(const std::string&)>& turned_away,
                                   std::optional<std::uint16_t> input_delay_ms) {
    begin_waiting_for_friend(input_delay_ms);
    return *advance_until([&] {
        for (const std::string& why : take_turned_away())
            if (turned_away) turned_away(why);
        if (stop()) give_up();
        return false;
    });
}

Handshake NetLink::join(const std::string& host_name, std::uint16_t port, const std::string& build_id) {
    begin_join(host_name, port, build_id);
    return *advance_until([] { return false; });
}

std::string NetLink::open_room(const NetAddress& relay, const std::string& build_id, bool hide_address) {
    begin_open_room(relay, build_id, hide_address);
    const std::optional<Handshake> ended = advance_until([this] { return room_open_; });
    return ended ? ended->error : "";
}

Handshake NetLink::join_room(const NetAddress& relay, const std::string& code, const std::string& build_id,
                             bool hide_address) {
    begin_join_room(relay, code, build_id, hide_address);
    return *advance_until([] { return false; });
}

// ---- The host ----

void NetLink::begin_waiting_for_friend(std::optional<std::uint16_t> input_delay_ms) {
    input_delay_ms_ = input_delay_ms;
    if (room_)
        room_->choose_input_delay(input_delay_ms);
    else if (!host_)
        outcome_ = failed("not hosting");
    else if (way_ == Way::none)
        way_ = Way::hosting;
}

// The host waiting directly: each caller's hello begins a handshake with
// it, one caller at a time; another caller's hello meanwhile waits its turn.
bool NetLink::step_hosting() {
    if (!caller_) let_slow_callers_go();
    const Heard heard = caller_ ? next(0) : next_hello();
    if (caller_)
        step_caller(heard);
    else if (heard.kind == Heard::Kind::message)
        begin_caller(heard);
    if (caller_ && caller_->outcome()) end_caller();
    return heard.kind != Heard::Kind::nothing;
}

// In a relay's room there is one caller, the friend who entered it: turned
// away or gone, the room is closed, and a new one is needed. Told the
// friend's address, the host knocks on it for a while, so that the friend's
// attempt to reach it directly finds a way in through the host's router;
// the friend's hello comes either way, directly or through the relay.
bool NetLink::step_hosting_in_room() {
    knock();
    Heard heard = next(0);
    if (heard.kind == Heard::Kind::connected && heard.peer != relay_ &&
        (!knocking_.on || !same_address(heard.peer->address, enet_address_of(knocking_.at))))
        enet_peer_reset(heard.peer);
    if (heard.kind == Heard::Kind::left && !room_->heard_hello() && reached_directly())
        heard = {};  // the relay let go of a friend who reached this side directly
    if (const auto* paired = std::get_if<Paired>(&heard.relay); paired && paired->friend_address)
        knocking_ = {true, *paired->friend_address, now_ms() + kDirectTryMs, 0};
    // The friend's hello comes through the relay or directly: the friend is where it came from.
    if (heard.kind == Heard::Kind::message && !room_->heard_hello() &&
        std::holds_alternative<Hello>(heard.message)) {
        friend_ = heard.peer;
        last_heard_ms_ = now_ms();
    }
    step_in_room(heard);
    if (room_->outcome()) end_room_hosting();
    return heard.kind != Heard::Kind::nothing;
}

// The game starts with the friend in the room (the relay let go when the
// friend came directly); a friend refused, or the relay, has all it was
// sent (a refusal) before it is let go.
void NetLink::end_room_hosting() {
    const Handshake handshake = *room_->outcome();
    if (handshake) {
        start_with(friend_);
        let_relay_go();
    } else {
        if (friend_) enet_peer_disconnect_later(friend_, kLeaving);
        friend_ = nullptr;
    }
    outcome_ = handshake;
}

// A datagram to the friend's address every kKnockEveryMs while knocking is
// on: the host's router then lets the friend's packets from there in. It
// goes out with a short life (kKnockHops), so that it dies past the host's
// router and before the friend's: one that reached the friend's router
// first would leave it a mapping in the way of the friend's own, and the
// router would send the friend's packets out from another port than the
// one the host's router now lets in.
void NetLink::knock() {
    if (!knocking_.on || now_ms() >= knocking_.until) return;
    if (now_ms() < knocking_.next) return;
    static constexpr std::uint8_t kKnock[] = {'v', 'u', 'r', 'o'};
    // Set by name: the fields lie in another order on Windows.
    ENetBuffer buffer{};
    buffer.data = const_cast<std::uint8_t*>(kKnock);
    buffer.dataLength = sizeof kKnock;
    const ENetAddress at = enet_address_of(knocking_.at);
    set_packet_hops(host_->socket, kKnockHops);
    enet_socket_send(host_->socket, &at, &buffer, 1);
    set_packet_hops(host_->socket, kUsualHops);
    knocking_.next = now_ms() + kKnockEveryMs;
}

// Whether the friend reached the host directly, so that the relay is no longer needed.
bool NetLink::reached_directly() const {
    for (std::size_t i = 0; knocking_.on && i < host_->peerCount; ++i) {
        const ENetPeer& peer = host_->peers[i];
        if (&peer != relay_ && peer.state == ENET_PEER_STATE_CONNECTED &&
            same_address(peer.address, enet_address_of(knocking_.at)))
            return true;
    }
    return false;
}

// Once the game starts directly, the relay's room is closed.
void NetLink::let_relay_go() {
    if (!relay_ || friend_ == relay_) return;
    enet_peer_disconnect(relay_, kLeaving);
    relay_ = nullptr;
}

// The next caller's hello: one that came while the host was busy with
// another caller, or the next event. A caller's message other than hello
// is dropped.
NetLink::Heard NetLink::next_hello() {
    while (!waiting_hellos_.empty()) {
        const WaitingHello waiting = waiting_hellos_.front();
        waiting_hellos_.pop_front();
        if (waiting.peer->state == ENET_PEER_STATE_CONNECTED)
            return Heard{Heard::Kind::message, waiting.peer, waiting.hello};
    }
    Heard heard = next(0);
    if (heard.kind != Heard::Kind::message) return heard;
    if (!std::holds_alternative<Hello>(heard.message)) {
        ++counters_.unexpected;
        return {Heard::Kind::dropped};
    }
    peers_[heard.peer->incomingPeerID].said_hello = true;
    return heard;
}

// A caller has one stage's time to connect and then to say hello: a stranger
// who holds a place and says nothing is let go, and so is a connection
// request never completed (forged, or from a caller who gave up).
void NetLink::let_slow_callers_go() {
    const std::uint64_t now = now_ms();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        PeerState& state = peers_[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) state = {};
        if (peer == friend_ || peer->state == ENET_PEER_STATE_DISCONNECTED || state.said_hello) continue;
        if (state.since_ms == 0) state.since_ms = now;
        if (now - state.since_ms <= options_.stage_ms) continue;
        const bool connected = peer->state == ENET_PEER_STATE_CONNECTED;
        ++counters_.strangers;
        enet_peer_reset(peer);
        state = {};
        turned_away_.push_back(connected ? "a caller that said no hello within " + duration(options_.stage_ms)
                                         : "a connection request not completed within " +
                                               duration(options_.stage_ms));
    }
}

// The game starts with the guest as the friend; anyone else still connected
// is told the game is full.
void NetLink::start_with(ENetPeer* peer) {
    started_ = true;
    host_->totalSentData = 0;
    waiting_hellos_.clear();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* other = &host_->peers[i];
        if (other != peer && other->state == ENET_PEER_STATE_CONNECTED) turn_away(other, RefuseReason::full);
    }
}

// The caller who said `hello` becomes the friend while its handshake goes on.
void NetLink::begin_caller(const Heard& hello) {
    friend_ = hello.peer;
    last_heard_ms_ = now_ms();
    caller_.emplace(build_id_, options_, input_delay_ms_);
    caller_->heard(hello.message, now_ms());
    send_to_friend(caller_->take_outgoing());
}

// One step of the caller's handshake, for what one event brought.
void NetLink::step_caller(const Heard& heard) {
    if (heard.kind == Heard::Kind::left && heard.peer == friend_) caller_->friend_left();
    if (heard.kind == Heard::Kind::message && heard.peer != friend_) hold_hello(heard);
    if (heard.kind == Heard::Kind::message && heard.peer == friend_ &&
        !caller_->heard(heard.message, now_ms()))
        ++counters_.unexpected;
    if (friend_silent()) caller_->friend_silent();
    caller_->tick(now_ms());
    send_to_friend(caller_->take_outgoing());
}

void NetLink::hold_hello(const Heard& heard) {
    const Hello* hello = std::get_if<Hello>(&heard.message);
    if (!hello || waiting_hellos_.size() >= kHostPeers) {
        ++counters_.unexpected;
        return;
    }
    peers_[heard.peer->incomingPeerID].said_hello = true;
    waiting_hellos_.push_back({heard.peer, *hello});
}

// The caller's handshake over: the game starts with it, or it is let go
// and the host waits on.
void NetLink::end_caller() {
    if (caller_->ending() == HostHandshake::Ending::started) {
        start_with(friend_);
        outcome_ = *caller_->outcome();
    } else {
        let_caller_go();
    }
    caller_.reset();
}

// A caller the handshake failed with is let go (a refused one once its
// refusal has gone), and the player told why.
void NetLink::let_caller_go() {
    switch (caller_->ending()) {
        case HostHandshake::Ending::refused:
            enet_peer_disconnect_later(friend_, kLeaving);
            turned_away_.push_back(caller_->outcome()->error);
            break;
        case HostHandshake::Ending::unanswered:
            enet_peer_disconnect_now(friend_, kLeaving);
            turned_away_.push_back("a game that did not answer its pings within " +
                                   duration(options_.pings_within_ms()));
            break;
        default:
            enet_peer_disconnect_now(friend_, kLeaving);
            turned_away_.push_back(caller_->outcome()->error);
    }
    friend_ = nullptr;
}

// What a handshake says goes to the friend.
void NetLink::send_to_friend(std::vector<Message::Body> messages) {
    for (const Message::Body& message : messages) send_to(friend_, message);
}

// ---- Through a relay ----

// The relay, the friend reached directly, and places for strangers knocking.
constexpr std::size_t kRelayClientPeers = 4;

std::string NetLink::connect_to_relay(const NetAddress& relay, const std::string& build_id) {
    if (const std::string error = connect_out(relay, build_id, kRelayClientPeers, "the relay ");
        !error.empty())
        return error;
    relay_ = friend_;
    relay_where_ = relay.host + ":" + std::to_string(relay.port);
    return "";
}

void NetLink::begin_open_room(const NetAddress& relay, const std::string& build_id, bool hide_address) {
    way_ = Way::hosting_in_room;
    if (const std::string error = connect_to_relay(relay, build_id); !error.empty()) {
        outcome_ = failed(error);
        return;
    }
    room_ = RoomHandshake::open(build_id, options_, relay_where_, room_flags(hide_address), now_ms());
}

const std::string& NetLink::room_code() const {
    static const std::string kNone;
    return room_ ? room_->room_code() : kNone;
}

void NetLink::begin_join_room(const NetAddress& relay, const std::string& code, const std::string& build_id,
                              bool hide_address) {
    way_ = Way::joining_room;
    if (const std::string error = connect_to_relay(relay, build_id); !error.empty()) {
        outcome_ = failed(error);
        return;
    }
    room_ = RoomHandshake::join(build_id, options_, relay_where_, room_flags(hide_address), code, now_ms());
}

// The guest through a relay, told the host's address, tries to reach it
// directly before it says hello.
bool NetLink::step_joining_room() {
    const Heard heard = next(0);
    if (const auto* paired = std::get_if<Paired>(&heard.relay); paired && paired->friend_address) {
        direct_try_ = DirectTry{heard, now_ms() + kFirstKnocksMs, now_ms() + kDirectTryMs};
        return true;
    }
    step_joined_room(heard);
    return heard.kind != Heard::Kind::nothing;
}

void NetLink::step_joined_room(const Heard& heard) {
    step_in_room(heard);
    if (room_->outcome()) outcome_ = joined(*room_->outcome());
}

// The guest, told the host's address: connects to it directly, for a while.
// Reached, the host is the friend from now on; else the relay stays between
// them. Then the room hears that the two are paired.
//
// The host's first knocks go out before the friend's first try: a try that
// reached the host's router first would leave it a mapping in the way of
// the host's own, as a knock would at the friend's.
bool NetLink::step_direct_try() {
    DirectTry& attempt = *direct_try_;
    if (!attempt.peer && now_ms() >= attempt.knocked_ms) {
        ENetAddress address = enet_address_of(*std::get<Paired>(attempt.paired.relay).friend_address);
        attempt.peer = enet_host_connect(host_, &address, 1, 0);
        if (!attempt.peer) attempt.until_ms = 0;
    }
    Heard heard;
    if (now_ms() < attempt.until_ms) {
        heard = next(0);
        const bool reached =
            attempt.peer && heard.kind == Heard::Kind::connected && heard.peer == attempt.peer;
        const bool relay_gone = heard.kind == Heard::Kind::left && heard.peer == relay_;
        if (!reached && !relay_gone) return heard.kind != Heard::Kind::nothing;
        if (reached) friend_ = std::exchange(attempt.peer, nullptr);
    }
    if (attempt.peer) enet_peer_reset(attempt.peer);
    const Heard paired = std::move(attempt.paired);
    direct_try_.reset();
    step_joined_room(paired);
    if (heard.kind == Heard::Kind::left && !outcome_) step_joined_room(heard);  // the relay gone
    return true;
}

// One step of the handshake in the room, for what one event brought.
void NetLink::step_in_room(const Heard& heard) {
    const std::uint64_t now = now_ms();
    if (heard.kind == Heard::Kind::connected && heard.peer == relay_) room_->opened();
    if (heard.kind == Heard::Kind::relay) room_->heard_relay(heard.relay, now);
    if (heard.kind == Heard::Kind::left) room_->lost();
    if (heard.kind == Heard::Kind::message && (heard.peer != friend_ || !room_->heard(heard.message, now)))
        ++counters_.unexpected;
    if (friend_silent()) room_->friend_silent();
    room_->tick(now);
    if (const std::optional<RelayFrame> request = room_->take_request())
        send_packet(relay_, encode_relay_frame(*request));
    send_to_friend(room_->take_outgoing());
}

// ---- The guest ----

void NetLink::begin_join(const std::string& host_name, std::uint16_t port, const std::string& build_id) {
    way_ = Way::joining;
    if (const std::string error = connect_out({host_name, port}, build_id, 1, ""); !error.empty()) {
        outcome_ = failed(error);
        return;
    }
    guest_.emplace(build_id_, options_, guest_at_game(host_name + ":" + std::to_string(port), options_),
                   now_ms());
}

bool NetLink::step_joining() {
    const Heard heard = next(0);
    const std::uint64_t now = now_ms();
    if (heard.kind == Heard::Kind::connected) guest_->reachable(now);
    if (heard.kind == Heard::Kind::left) guest_->friend_left();
    if (heard.kind == Heard::Kind::message && !guest_->heard(heard.message, now)) ++counters_.unexpected;
    if (friend_silent()) guest_->friend_silent();
    guest_->tick(now);
    send_to_friend(guest_->take_outgoing());
    if (guest_->outcome()) outcome_ = joined(*guest_->outcome());
    return heard.kind != Heard::Kind::nothing;
}

// A link of `peers` places connecting to `place` (named `what` in the error
// sentence), which is the friend until told otherwise.
std::string NetLink::connect_out(const NetAddress& place, const std::string& build_id, std::size_t peers,
                                 const std::string& what) {
    if (const std::string error = create(build_id, false, 0, peers); !error.empty()) return error;
    ENetAddress address{.host = 0, .port = place.port};
    if (enet_address_set_host(&address, place.host.c_str()) != 0) return "cannot find " + what + place.host;
    friend_ = enet_host_connect(host_, &address, 1, 0);
    if (!friend_) return "the network could not be started";
    prepare(friend_);
    return "";
}

// The guest's handshake over: the game starts (the relay let go when the
// host is reached directly), or the friend is let go.
Handshake NetLink::joined(Handshake handshake) {
    if (handshake) {
        started_ = true;
        let_relay_go();
    } else if (friend_) {
        end_with({LinkEnd::Why::left});
    }
    return handshake;
}

// ---- The game ----

bool NetLink::send(const Message::Body& body) {
    if (!friend_ || end_ || !well_formed(body)) return false;
    send_to(friend_, body);
    return true;
}

Arrivals NetLink::poll(std::uint32_t timeout_ms) {
    Arrivals arrivals;
    if (timeout_ms > 0) keep_in_touch();
    std::uint32_t wait = timeout_ms;
    for (int events = 0; friend_ && events < kMaxEventsPerPoll; ++events, wait = 0) {
        const Heard heard = next(wait);
        if (heard.kind == Heard::Kind::nothing) break;
        if (heard.kind == Heard::Kind::left)
            end_with({heard.on_purpose ? LinkEnd::Why::left : LinkEnd::Why::silence});
        if (heard.kind == Heard::Kind::message) take(heard.message, arrivals);
    }
    if (friend_silent()) end_with({LinkEnd::Why::silence});
    if (!friend_ && !end_) end_ = LinkEnd{LinkEnd::Why::left};
    arrivals.end = end_;
    return arrivals;
}

// A message of the game: handed on, or answered here (a ping), or the end (a bye).
void NetLink::take(const Message::Body& message, Arrivals& arrivals) {
    const Taken taken = take_game_message(message, arrivals);
    if (taken.answer) send_to(friend_, *taken.answer);
    if (taken.end) end_with(*taken.end);
    counters_.unexpected += taken.unexpected;
}

// The bye and all before it reach the friend unless it is gone: the link
// waits until ENet has them acknowledged, while the friend's machine
// answers (a message lost on the way is sent again), up to the silence.
void NetLink::close(ByeReason reason, std::chrono::milliseconds wait) {
    if (friend_ && !end_) {
        send_to(friend_, Bye{reason});
        const std::uint64_t deadline = now_ms() + options_.silence_ms;
        ENetEvent event;
        while (friend_ && !all_acknowledged(*friend_) && now_ms() < deadline && quiet_for() < wait &&
               service(event, kCloseSliceMs) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == friend_) friend_ = nullptr;
        }
        // Told once its machine has everything (it reads that before a
        // disconnect that comes after); otherwise let go without a word, as
        // a disconnect would throw away what it has not read yet.
        if (friend_ && all_acknowledged(*friend_))
            enet_peer_disconnect_now(friend_, kLeaving);
        else if (friend_)
            enet_peer_reset(friend_);
    }
    friend_ = nullptr;
    if (!end_) end_ = LinkEnd{LinkEnd::Why::left};
}

std::chrono::milliseconds NetLink::quiet_for() const {
    return std::chrono::milliseconds(now_ms() - std::max(last_datagram_ms_, last_heard_ms_));
}

LinkCounters NetLink::counters() const {
    LinkCounters counters = counters_;
    if (host_ && started_) counters.bytes_sent += host_->totalSentData;
    return counters;
}

std::string NetLink::friend_address() const {
    if (!friend_ || relayed()) return {};
    char ip[64] = {};
    if (enet_address_get_host_ip(&friend_->address, ip, sizeof ip) != 0) return {};
    return std::string(ip) + ":" + std::to_string(friend_->address.port);
}

}  // namespace vuro::net
