// A session written down as a replay script while it is played: each event
// the moment it happens, so that a session cut short replays up to where it
// was, and the replay runner plays the whole session over the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "session/script.h"

namespace vuro {

class SessionRecorder {
public:
    // Starts the file at `path`; nothing, with the reason in `error`, when
    // it cannot be written.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, std::string& error);

    // Writes one event that has just happened.
    void write(const ScriptEvent& event);
    // Ends the script at game millisecond `ms`: a replay ends there too,
    // unless the game ended before.
    void finish(std::int64_t ms);

    const std::string& path() const { return path_; }

private:
    SessionRecorder(std::string path, std::FILE* file) : path_(std::move(path)), file_(file, &std::fclose) {}
    void write_line(const std::string& line);

    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    bool failed_ = false;
};

}  // namespace vuro
