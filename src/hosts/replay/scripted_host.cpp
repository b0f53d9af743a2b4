#include "hosts/replay/scripted_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "assets/picture_files.h"
#include "assets/text_file.h"

namespace vuro {

namespace {

namespace fs = std::filesystem;

// Whether the resolved `path` is the resolved `folder` or lies within it.
bool within(const fs::path& path, const fs::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// Where the shot called `name` goes: `name` is taken within `folder` and
// may not lead out of it, whether by an absolute path, by "..", or through
// a symbolic link on the way (the folders are resolved and checked) or in
// the file's own place. Throws a ShotFailure saying why it may not.
std::string shot_path(const std::string& folder, const std::string& name) {
    const auto refuse = [&](const std::string& why) {
        return ShotFailure{"cannot write " + quoted_piece(name) + ": " + why};
    };
    const fs::path relative(name);
    if (relative.is_absolute())
        throw refuse("a shot is named within the shots folder " + folder + ", not by an absolute path");
    if (std::find(relative.begin(), relative.end(), "..") != relative.end())
        throw refuse("'..' leads out of the shots folder " + folder);
    std::error_code failure;
    const fs::path root = fs::canonical(folder, failure);
    if (failure) throw refuse("the shots folder " + folder + ": " + failure.message());
    const fs::path parent = fs::canonical(root / relative.parent_path(), failure);
    if (failure) throw refuse(failure.message());
    if (!within(parent, root)) throw refuse("a symbolic link leads out of the shots folder " + folder);
    const fs::path target = parent / relative.filename();
    if (fs::is_symlink(target, failure))
        throw refuse("a symbolic link, which may lead anywhere, is in its place");
    return target.string();
}

}  // namespace

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : clock_(start_tick), keys_(std::move(script)) {
    keys_.on_happening([this](const ScriptEvent& event) {
        if (event.verb == ScriptVerb::shot) take_shot(event);
        if (listener_) listener_(event);
    });
}

bool ScriptedHost::pump_events(std::uint32_t /*block_ms*/) {
    const std::int64_t next = clock_.elapsed_ms() + 1;
    if (session_ && !wait_for_session(next)) return false;
    clock_.advance();
    if (session_) hand_own_events(next);
    return true;
}

void ScriptedHost::play_online(Session& session, std::vector<ScriptEvent> own_script) {
    session_ = &session;
    own_script_.assign(std::make_move_iterator(own_script.begin()),
                       std::make_move_iterator(own_script.end()));
}

// As fast as the friend's events come: a replay keeps no real time. A
// session over ends at that millisecond, as a replay's `end` there does.
bool ScriptedHost::wait_for_session(std::int64_t ms) {
    for (;;) {
        const SessionStep step = session_->step_to(ms, keys_, true);
        if (step == SessionStep::go) return true;
        if (step == SessionStep::end) {
            clock_.advance();
            return false;
        }
    }
}

void ScriptedHost::hand_own_events(std::int64_t ms) {
    while (!own_script_.empty() && own_script_.front().ms <= ms) {
        ScriptEvent event = std::move(own_script_.front());
        own_script_.pop_front();
        event.ms = ms;
        if (event.verb == ScriptVerb::shot)
            take_shot(event);
        else
            session_->local_event(std::move(event), keys_);
    }
}

void ScriptedHost::take_shot(const ScriptEvent& event) {
    const std::string path = shot_path(shot_folder_, event.file);
    std::string error;
    if (!screen_) throw ShotFailure{"cannot write " + quoted_piece(event.file) + ": no screen yet"};
    if (!write_png_file(path, *screen_, error))
        throw ShotFailure{"cannot write " + quoted_piece(event.file) + ": " + error};
}

void ScriptedHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "vurorudeva-replay: %s\n", message.c_str());
}

}  // namespace vuro
