// A session written down as a replay script while it is played: each event
// the moment it happens, so that a session cut short replays up to where it
// was, and the replay runner plays the whole session over the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "session/held_lines.h"
#include "session/script.h"
#include "session/virtual_clock.h"

namespace vuro {

class SessionRecorder {
public:
    // Starts the file at `path`; nothing, with the reason in `error`, when
    // it cannot be written.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, std::string& error);

    // Writes one event that has just happened (online, once it is sure).
    void write(const ScriptEvent& event);
    // Ends the script at game millisecond `ms`: a replay ends there too,
    // unless the game ended before.
    void finish(std::int64_t ms);

    const std::string& path() const { return path_; }
    // From now on each line is held, with the millisecond of `clock` it
    // was written at, until the game online is sure of it.
    void hold_lines(const VirtualClock& clock) {
        clock_ = &clock;
        lines_.hold();
    }
    HeldLines& lines() { return lines_; }

private:
    SessionRecorder(std::string path, std::FILE* file);
    void write_line(const std::string& line);

    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    bool failed_ = false;
    const VirtualClock* clock_ = nullptr;
    HeldLines lines_;
};

}  // namespace vuro
