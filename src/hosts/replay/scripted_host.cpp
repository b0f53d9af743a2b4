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
// the file's own place. Nothing, with why in `error`, when it may not.
std::optional<std::string> shot_path(const std::string& folder, const std::string& name, std::string& error) {
    const auto refuse = [&](const std::string& why) {
        error = why;
        return std::nullopt;
    };
    const fs::path relative(name);
    if (relative.is_absolute())
        return refuse("a shot is named within the shots folder " + folder + ", not by an absolute path");
    if (std::find(relative.begin(), relative.end(), "..") != relative.end())
        return refuse("'..' leads out of the shots folder " + folder);
    std::error_code failure;
    const fs::path root = fs::canonical(folder, failure);
    if (failure) return refuse("the shots folder " + folder + ": " + failure.message());
    const fs::path parent = fs::canonical(root / relative.parent_path(), failure);
    if (failure) return refuse(failure.message());
    if (!within(parent, root)) return refuse("a symbolic link leads out of the shots folder " + folder);
    const fs::path target = parent / relative.filename();
    if (fs::is_symlink(target, failure))
        return refuse("a symbolic link, which may lead anywhere, is in its place");
    return target.string();
}

}  // namespace

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : SessionHost(std::move(script), start_tick, false) {
    keys_.on_happening([this](const ScriptEvent& event) {
        if (event.verb == ScriptVerb::shot) take_shot(event);
        if (listener_) listener_(event);
    });
}

void ScriptedHost::play_online(Session& session, std::vector<ScriptEvent> own_script) {
    set_session(session);
    own_script_.assign(std::make_move_iterator(own_script.begin()),
                       std::make_move_iterator(own_script.end()));
}

// As fast as the friend's events come: a replay keeps no real time.
bool ScriptedHost::take_news(std::int64_t ms) {
    while (!own_script_.empty() && own_script_.front().ms <= ms) {
        ScriptEvent event = std::move(own_script_.front());
        own_script_.pop_front();
        if (event.verb == ScriptVerb::shot) {
            event.ms = ms;
            take_shot(event);
        } else {
            hand_to_session(std::move(event), ms);
        }
    }
    return true;
}

// Between the game's steps, with the screen as the millisecond began.
void ScriptedHost::take_shot(const ScriptEvent& event) {
    std::string error = "no screen yet";
    const std::optional<std::string> path = shot_path(shot_folder_, event.file, error);
    if (path && screen_ && write_png_file(*path, *screen_, error)) return;
    shot_failure_ = "cannot write " + quoted_piece(event.file) + ": " + error;
}

void ScriptedHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "vurorudeva-replay: %s\n", message.c_str());
}

}  // namespace vuro
