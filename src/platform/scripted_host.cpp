/*
 * Runs the game on a ScriptPlayer and a clock that starts at the given tick. The player's listener
 * writes the current screen image to a PNG at each `shot` event, and throws ShotFailure when it
 * cannot.
 */
#include "platform/scripted_host.h"

#include <cstdio>

#include "platform/bitmap_file.h"

namespace vuro {

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> script, std::uint32_t start_tick)
    : clock_(start_tick), keys_(std::move(script)) {
    keys_.on_happening([this](const ScriptEvent& event) {
        if (event.verb == ScriptVerb::shot) take_shot(event);
    });
}

void ScriptedHost::take_shot(const ScriptEvent& event) {
    std::string error;
    // A shot that comes due before the host holds a screen image fails.
    if (!screen_) throw ShotFailure{"cannot write " + event.file + ": no screen yet"};
    if (!write_png_file(event.file, *screen_, error))
        throw ShotFailure{"cannot write " + event.file + ": " + error};
}

bool ScriptedHost::load_bitmap(const std::string& path, Image& picture, std::string& error) {
    return load_bmp_file(path, picture, error);
}

void ScriptedHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace vuro
