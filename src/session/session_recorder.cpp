#include "session/session_recorder.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vuro {

SessionRecorder::SessionRecorder(std::string path, std::FILE* file)
    : path_(std::move(path)),
      file_(file, &std::fclose),
      lines_([this](const std::string& line) { write_line(line); }) {}

std::unique_ptr<SessionRecorder> SessionRecorder::open(const std::string& path, std::string& error) {
    // Written as bytes, so that a recording has the same line ends on every system.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(path, file));
    recorder->write_line("# A session of Vurorudeva Rov!! " VURO_VERSION
                         ": play it with vurorudeva-replay, watch it with vurorudeva --watch.");
    return recorder;
}

// A played script's own end is not the session's: finish writes that.
void SessionRecorder::write(const ScriptEvent& event) {
    if (event.verb != ScriptVerb::end)
        lines_.add(script_line(event), clock_ ? clock_->elapsed_ms() : event.ms);
}

void SessionRecorder::finish(std::int64_t ms) {
    lines_.confirm(INT64_MAX);
    write_line(script_line({ms, ScriptVerb::end, 0, {}}));
}

// Each line goes out at once: a session may end any way at all. The first
// failure is told once; the game goes on without the rest of its recording.
void SessionRecorder::write_line(const std::string& line) {
    if (failed_) return;
    if (std::fprintf(file_.get(), "%s\n", line.c_str()) < 0 || std::fflush(file_.get()) != 0) {
        failed_ = true;
        std::fprintf(stderr, "vurorudeva: cannot write the recording %s: %s\n", path_.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace vuro
