/*
 * Finds the friend through a private Search, which the FriendFinder methods forward to. The
 * constructor asks plan_online for a plan and starts the link in one of four ways. Each advance()
 * polls the link, reports callers turned away and a newly opened room, and on a successful
 * handshake moves the link into an OnlineGame. Once the link has been reset or moved, the
 * forwarding methods do nothing and advance() returns an empty Found.
 */
#include "net/connect.h"

#include <cstdio>
#include <utility>

#include "net/build_id.h"
#include "net/link.h"

namespace vuro::net {

namespace {

std::string where(const NetAddress& place) {
    return place.host + ":" + std::to_string(place.port);
}

}  // namespace

// The finding over the network: the plan, the link that carries it, and
// what the player is told as it goes.
struct FriendFinder::Search {
    // The link exists from the start, even when no plan can be made, so the forwarding methods
    // have something to call until the link is reset or handed over.
    Search(const OnlineOptions& choice, LinkOptions options)
        : choice(choice), link(std::make_unique<NetLink>(options)) {}

    void begin();
    void begin_hosting(std::uint16_t port);
    std::optional<Found> advance();
    void tell_what_happened() const;
    Found start(const Handshake& handshake);

    OnlineOptions choice;
    std::optional<OnlinePlan> plan;
    std::unique_ptr<NetLink> link;  // until the game found takes it
    // Filled by plan_online or by hosting; advance() turns a non-empty error into a failed
    // handshake without asking the link.
    std::string error;              // why the finding could not begin
};

FriendFinder::FriendFinder(const OnlineOptions& choice, LinkOptions options)
    : search_(std::make_unique<Search>(choice, options)) {
    // Starting in the constructor means an error from planning or hosting only shows on the first
    // advance().
    search_->begin();
}

FriendFinder::~FriendFinder() = default;

std::optional<Found> FriendFinder::advance() {
    return search_->advance();
}

void FriendFinder::give_up() {
    if (search_->link) search_->link->give_up();
}

void FriendFinder::wait(std::uint32_t ms) {
    if (search_->link) search_->link->wait(ms);
}

const std::string& FriendFinder::room_code() const {
    // A static empty string, so the returned reference stays valid after the link has gone into
    // the game.
    static const std::string kNone;
    return search_->link ? search_->link->room_code() : kNone;
}

bool FriendFinder::room_just_opened() const {
    return search_->link && search_->link->room_just_opened();
}

// The link begins as the plan says, and the player is told what it does.
void FriendFinder::Search::begin() {
    // Without a plan nothing is started, and the next advance() reports whatever error now holds.
    plan = plan_online(choice, error);
    if (!plan) return;
    switch (plan->way) {
        case OnlinePlan::Way::host:
            return begin_hosting(plan->place.port);
        case OnlinePlan::Way::open_room:
            say("opening a room at the relay " + where(plan->place) + "...");
            link->begin_open_room(plan->place, kBuildId, choice.relay_only);
            // The room's opener, like a direct host, then waits for a friend with the chosen
            // delay.
            return link->begin_waiting_for_friend(choice.delay_ms);
        case OnlinePlan::Way::join:
            say("joining " + where(plan->place) + "...");
            return link->begin_join(plan->place.host, plan->place.port, kBuildId);
        case OnlinePlan::Way::join_room:
            say("joining the room " + plan->code + " at the relay " + where(plan->place) + "...");
            return link->begin_join_room(plan->place, plan->code, kBuildId, choice.relay_only);
    }
}

void FriendFinder::Search::begin_hosting(std::uint16_t port) {
    error = link->host(port, kBuildId);
    if (!error.empty()) return;
    const std::string port_text = std::to_string(link->port());
    // The ":port" part is only added when the port differs from kDefaultPort, since the join
    // command assumes the default otherwise.
    say("waiting for a friend on port " + port_text + " (they start: vurorudeva --join THIS-MACHINE" +
        (link->port() == kDefaultPort ? "" : ":" + port_text) + "); Ctrl+C gives up");
    link->begin_waiting_for_friend(choice.delay_ms);
}

std::optional<Found> FriendFinder::Search::advance() {
    // A missing link means the finding already ended, failed or handed over, so every later call
    // ends with an empty Found.
    if (!link) return Found{};
    const std::optional<Handshake> handshake = error.empty() ? link->advance() : Handshake{error};
    // Runs before the outcome is checked, so turned-away callers and a new room code are shown
    // while the search is still going.
    tell_what_happened();
    if (!handshake) return std::nullopt;
    if (!*handshake) {
        say(handshake->error);
        link.reset();
        // An empty Found ends the finding, while std::nullopt means it goes on.
        return Found{};
    }
    return start(*handshake);
}

// Callers turned away, and the room's code once it is open.
void FriendFinder::Search::tell_what_happened() const {
    for (const std::string& why : link->take_turned_away()) say("turned a friend away: " + why);
    if (!link->room_just_opened()) return;
    const std::string& code = link->room_code();
    // The bare code also goes on its own line, apart from the sentence below.
    std::fprintf(stderr, "room: %s\n", code.c_str());
    say("your friend joins with the code " + code + " (vurorudeva --join " + code + " --relay " +
        where(plan->place) + "); Ctrl+C gives up");
}

Found FriendFinder::Search::start(const Handshake& handshake) {
    OnlineGame game;
    // Both direct hosting and opening a relay room play the host side; both ways of joining play
    // the guest.
    game.side = plan->way == OnlinePlan::Way::host || plan->way == OnlinePlan::Way::open_room ? Side::host
                                                                                              : Side::guest;
    game.delay_ms = handshake.input_delay_ms;
    // Read before the move below, which leaves `link` empty.
    game.friend_address = link->friend_address();
    game.link = std::move(link);
    say("playing online: " + game.who_plays() + "; " +
        (game.link->relayed() ? "through the relay" : "directly") + ", round trip " +
        std::to_string(handshake.round_trip_ms) + " ms, keys put off by " + std::to_string(game.delay_ms) +
        " ms");
    return game;
}

}  // namespace vuro::net
