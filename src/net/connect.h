// Finding the friend to play with online: the host waits for one, the
// guest joins, as the command line says, over ENet (connect.cpp; a build
// without ENet says it has no online play, connect_offline.cpp); what
// happens is told on standard error, as the game's own screens stay as
// they are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "config/online_options.h"
#include "net/game_link.h"
#include "net/lockstep.h"

namespace vuro {
struct CorrectionFigures;  // session/rollback.h
}

namespace vuro::net {

// Two games that found each other and started.
struct OnlineGame {
    std::unique_ptr<GameLink> link;
    Side side = Side::host;
    std::uint16_t delay_ms = 0;
    std::string friend_address;
    // "you play Player1, your friend at 10.0.0.2:29170 the right player", as the window's caption says it.
    std::string who_plays() const;
};

// A line about online play for the player, on standard error.
void say(const std::string& line);

// What a finding found: the game, or nothing when there is none (after
// telling why).
using Found = std::optional<OnlineGame>;

// Finds the friend as the options say, a step at a time from the player's
// program's own turn, never waiting inside the network: the host waits
// for its friend (directly or in a relay's room), the guest joins.
class FriendFinder {
public:
    explicit FriendFinder(const OnlineOptions& choice, LinkOptions options = {});
    ~FriendFinder();
    FriendFinder(const FriendFinder&) = delete;
    FriendFinder& operator=(const FriendFinder&) = delete;

    // Takes what came and returns at once: nothing while the finding goes
    // on, else what it found. Ended, the finder has nothing more to give.
    std::optional<Found> advance();
    // The player gave up: the next advance() ends with nothing.
    void give_up();
    // Sleeps until something comes from the network, or `ms` passed.
    void wait(std::uint32_t ms);
    // The room's code once the relay made it (the host through a relay), else "".
    const std::string& room_code() const;
    // Whether the room opened in the last advance(), for its code to be shown.
    bool room_just_opened() const;

private:
    struct Search;  // the link and the plan, where there is online play
    std::unique_ptr<Search> search_;
};

// Ends an online session once the game stopped at game millisecond `ms`
// for `why`: the friend is told, the player is told how it ended and where
// it is kept. Returns the program's exit status: 1 when the two games went
// apart or the friend's game broke the rules, 0 otherwise.
// `corrections` are those the game made playing ahead of its friend.
int finish_online(LockstepSession& session, std::int64_t ms, ExitReason why, const std::string& kept_in,
                  const CorrectionFigures& corrections);

}  // namespace vuro::net
