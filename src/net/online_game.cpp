#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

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
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (file < 0) return errno != EEXIST;
    ::close(file);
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

std::optional<std::string> session_keeping_path(const std::optional<std::string>& data_folder, Side side) {
    namespace fs = std::filesystem;
    if (!data_folder) return std::nullopt;
    const fs::path folder = fs::path(*data_folder) / "sessions";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::nullopt;
    return free_name(kept_session_stem(folder, side));
}

}  // namespace vuro::net
