// The replay runner online: the script holds this side's keys, and the
// session runs in lockstep with a friend's game (a window or another
// runner), as fast as the friend's events come, playing ahead of them as a
// window does. Only the desktop runner
// has a network; the browser's says so.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/online_options.h"
#include "game/game.h"
#include "hosts/replay/scripted_host.h"
#include "session/rollback.h"

namespace vuro {

class OnlinePlay {
public:
    virtual ~OnlinePlay() = default;
    // From now on the two games compare their state and screen every second.
    virtual void compare_with_friend(const Game& game) = 0;
    // The session with the friend, which the game plays ahead of.
    virtual Session& session() = 0;
    // The game stopped at game millisecond `ms` for `why`: tells the friend
    // and the player. Returns the exit status.
    virtual int finish(std::int64_t ms, ExitReason why, const std::string& kept_in,
                       const CorrectionFigures& corrections) = 0;
};

// Finds the friend and makes `host` play `own_script` online with it.
// Nothing, after saying why, when there is no game to play with.
// For testing the check of two games gone apart, this side's hash is wrong
// from game millisecond `planted_fault_ms` on.
std::unique_ptr<OnlinePlay> play_online(const OnlineOptions& options,
                                        std::optional<std::int64_t> planted_fault_ms, ScriptedHost& host,
                                        std::vector<ScriptEvent> own_script);

}  // namespace vuro
