#include "net/connect.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "assets/program_folder.h"
#include "net/build_id.h"

namespace vuro::net {

namespace {

void say(const std::string& line) {
    std::fprintf(stderr, "vurorudeva: %s\n", line.c_str());
}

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

// What the session sent and took, each way, and what it turned down.
std::string traffic(const LockstepSession& session, std::int64_t ms) {
    const LinkCounters link = session.link().counters();
    const SessionCounters& own = session.counters();
    const double seconds = std::max<double>(static_cast<double>(ms) / 1000.0, 0.001);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.1f s online: sent %.2f KB/s, received %.2f KB/s; dropped %llu damaged, %llu from "
                  "strangers, %llu out of order, %llu unfit",
                  seconds, static_cast<double>(link.bytes_sent) / 1000.0 / seconds,
                  static_cast<double>(link.bytes_received) / 1000.0 / seconds,
                  static_cast<unsigned long long>(link.garbage + link.oversize + link.undecodable),
                  static_cast<unsigned long long>(link.strangers),
                  static_cast<unsigned long long>(link.out_of_sequence),
                  static_cast<unsigned long long>(link.unexpected + own.stale_inputs + own.inputs_too_far +
                                                  own.checks_dropped + own.local_dropped));
    return line;
}

// The kept session's name but for its ".txt": the moment it began, to the
// second, and the side, since host and guest may keep theirs in one folder
// at the same second.
std::string kept_session_stem(const std::filesystem::path& folder, Side side) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "online-%Y%m%d-%H%M%S", &local);
    return (folder / name).string() + (side == Side::host ? "-host" : "-guest");
}

// Makes the file, empty, unless a file of that name is there already:
// made only that way, no two games take one name even when they look for
// a free one at the same moment. False only when the name is taken; the
// file failing to be made for any other reason is the recorder's to tell
// when it opens it.
bool take_name(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (!file) return errno != EEXIST;
    std::fclose(file);
    return true;
}

// More sessions of one side begun in one second than anyone plays: past
// them the folder is taken to be in some trouble and the session is not kept.
constexpr int kMostKeptInOneSecond = 100;

// STEM.txt, or else the first free one of STEM-2.txt, STEM-3.txt...
std::optional<std::string> free_name(const std::string& stem) {
    for (int number = 1; number <= kMostKeptInOneSecond; ++number) {
        const std::string path = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".txt";
        if (take_name(path)) return path;
    }
    return std::nullopt;
}

}  // namespace

std::string OnlineGame::who_plays() const {
    const bool host = side == Side::host;
    const std::string friend_at = friend_address.empty() ? "" : " at " + friend_address;
    return std::string("you play ") + (host ? "Player1" : "the right player") + ", your friend" + friend_at +
           (host ? " the right player; you choose" : " Player1 and chooses") + " the opponent";
}

std::optional<OnlineGame> connect(const OnlineOptions& choice, const Finding& finding, LinkOptions options) {
    std::string error;
    const std::optional<OnlinePlan> plan = plan_online(choice, error);
    if (!plan) {
        say(error);
        return std::nullopt;
    }
    OnlineGame game;
    game.link = std::make_unique<NetLink>(options);
    game.link->give_up_when(finding.stop);
    game.side = plan->way == OnlinePlan::Way::host || plan->way == OnlinePlan::Way::open_room ? Side::host
                                                                                              : Side::guest;
    const Handshake handshake = play_as_planned(*game.link, *plan, choice, finding);
    if (!handshake) {
        say(handshake.error);
        return std::nullopt;
    }
    game.delay_ms = handshake.input_delay_ms;
    game.friend_address = game.link->friend_address();
    say("playing online: " + game.who_plays() + "; " +
        (game.link->relayed() ? "through the relay" : "directly") + ", round trip " +
        std::to_string(handshake.round_trip_ms) + " ms, keys put off by " + std::to_string(game.delay_ms) +
        " ms");
    return game;
}

int finish_online(LockstepSession& session, std::int64_t ms, ExitReason why, const std::string& kept_in) {
    const std::string how = session.finish_game(ms, why);
    say("the online session ended: " + how + "; it is kept in " + (kept_in.empty() ? "no file" : kept_in));
    say(traffic(session, ms));
    return session.end() && session.end()->games_apart ? 1 : 0;
}

std::optional<std::string> session_keeping_path(const char* xdg_data_home, const char* home, Side side) {
    namespace fs = std::filesystem;
    const std::optional<std::string> data = user_folder(xdg_data_home, home, ".local/share");
    if (!data) return std::nullopt;
    const fs::path folder = fs::path(*data) / "sessions";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::nullopt;
    return free_name(kept_session_stem(folder, side));
}

}  // namespace vuro::net
