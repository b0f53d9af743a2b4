#include "net/connect.h"

#include <utility>

#include "net/build_id.h"
#include "net/link.h"

namespace vuro::net {

namespace {

Handshake wait_as_host(NetLink& link, std::uint16_t port, const OnlineOptions& choice,
                       const std::function<bool()>& stop) {
    if (const std::string error = link.host(port, kBuildId); !error.empty()) return {error};
    const std::string port_text = std::to_string(link.port());
    say("waiting for a friend on port " + port_text + " (they start: vurorudeva --join THIS-MACHINE" +
        (link.port() == kDefaultPort ? "" : ":" + port_text) + "); Ctrl+C gives up");
    return link.wait_for_friend(
        stop, [](const std::string& why) { say("turned a friend away: " + why); }, choice.delay_ms);
}

std::string where(const NetAddress& place) {
    return place.host + ":" + std::to_string(place.port);
}

// Opens a room at the relay, tells its code, and waits for the friend who enters it.
Handshake wait_in_room(NetLink& link, const OnlinePlan& plan, const OnlineOptions& choice,
                       const Finding& finding) {
    say("opening a room at the relay " + where(plan.place) + "...");
    if (const std::string error = link.open_room(plan.place, kBuildId, choice.relay_only); !error.empty())
        return {error};
    const std::string& code = link.room_code();
    std::fprintf(stderr, "room: %s\n", code.c_str());
    say("your friend joins with the code " + code + " (vurorudeva --join " + code + " --relay " +
        where(plan.place) + "); Ctrl+C gives up");
    finding.room_open(code);
    return link.wait_for_friend(finding.stop, {}, choice.delay_ms);
}

Handshake play_as_planned(NetLink& link, const OnlinePlan& plan, const OnlineOptions& choice,
                          const Finding& finding) {
    switch (plan.way) {
        case OnlinePlan::Way::host:
            return wait_as_host(link, plan.place.port, choice, finding.stop);
        case OnlinePlan::Way::open_room:
            return wait_in_room(link, plan, choice, finding);
        case OnlinePlan::Way::join:
            say("joining " + where(plan.place) + "...");
            return link.join(plan.place.host, plan.place.port, kBuildId);
        case OnlinePlan::Way::join_room:
            say("joining the room " + plan.code + " at the relay " + where(plan.place) + "...");
            return link.join_room(plan.place, plan.code, kBuildId, choice.relay_only);
    }
    return {"nothing to play"};
}

}  // namespace

std::optional<OnlineGame> connect(const OnlineOptions& choice, const Finding& finding, LinkOptions options) {
    std::string error;
    const std::optional<OnlinePlan> plan = plan_online(choice, error);
    if (!plan) {
        say(error);
        return std::nullopt;
    }
    auto link = std::make_unique<NetLink>(options);
    link->give_up_when(finding.stop);
    const Handshake handshake = play_as_planned(*link, *plan, choice, finding);
    if (!handshake) {
        say(handshake.error);
        return std::nullopt;
    }
    OnlineGame game;
    game.side = plan->way == OnlinePlan::Way::host || plan->way == OnlinePlan::Way::open_room ? Side::host
                                                                                              : Side::guest;
    game.delay_ms = handshake.input_delay_ms;
    game.friend_address = link->friend_address();
    game.link = std::move(link);
    say("playing online: " + game.who_plays() + "; " +
        (game.link->relayed() ? "through the relay" : "directly") + ", round trip " +
        std::to_string(handshake.round_trip_ms) + " ms, keys put off by " + std::to_string(game.delay_ms) +
        " ms");
    return game;
}
}  // namespace vuro::net
