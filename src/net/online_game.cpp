// What the player is told of a session online, in one place: the lines on
// standard error as it is found and as it ends, and who plays what, as the
// window's caption says it.
#include <algorithm>
#include <cstdio>

#include "net/connect.h"
#include "session/rollback.h"

namespace vuro::net {

namespace {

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

}  // namespace

void say(const std::string& line) {
    std::fprintf(stderr, "vurorudeva: %s\n", line.c_str());
}

std::string OnlineGame::who_plays() const {
    const bool host = side == Side::host;
    const std::string friend_at = friend_address.empty() ? "" : " at " + friend_address;
    return std::string("you play ") + (host ? "Player1" : "the right player") + ", your friend" + friend_at +
           (host ? " the right player; you choose" : " Player1 and chooses") + " the opponent";
}

int finish_online(LockstepSession& session, std::int64_t ms, ExitReason why, const std::string& kept_in,
                  const CorrectionFigures& corrections) {
    const std::string how = session.finish_game(ms, why);
    say("the online session ended: " + how + "; it is kept in " + (kept_in.empty() ? "no file" : kept_in));
    say(traffic(session, ms));
    say(corrections_text(corrections));
    return session.end() && session.end()->faulty() ? 1 : 0;
}

}  // namespace vuro::net
