#include "hosts/web/web_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "game/key_codes.h"
#include "hosts/client_area.h"

namespace vuro {

namespace {

// The desktop's bindings by KeyboardEvent.code: the Japanese board's keys
// and the US/ISO boards' keys at the same places.
struct PhysicalKey {
    std::string_view code;
    KeyCode key;
};
// The players' codes come from the game's one layout of them.
constexpr PhysicalKey kPhysicalKeys[] = {
    {"KeyX", player_key(PlayerAction::step_left, kPlayer1)},
    {"KeyC", player_key(PlayerAction::step_right, kPlayer1)},
    {"KeyD", player_key(PlayerAction::up, kPlayer1)},
    {"KeyZ", player_key(PlayerAction::make, kPlayer1)},
    {"KeyA", player_key(PlayerAction::throw_ball, kPlayer1)},
    {"Period", player_key(PlayerAction::step_left, kRightPlayer)},
    {"Slash", player_key(PlayerAction::step_right, kRightPlayer)},
    {"Semicolon", player_key(PlayerAction::up, kRightPlayer)},
    // The right end of the bottom row: JIS 'ro', or Right Shift on US and ISO boards.
    {"IntlRo", player_key(PlayerAction::make, kRightPlayer)},
    {"ShiftRight", player_key(PlayerAction::make, kRightPlayer)},
    // The right end of the home row: JIS ']' and ISO '#' report Backslash;
    // a US board has the apostrophe there.
    {"Backslash", player_key(PlayerAction::throw_ball, kRightPlayer)},
    {"Quote", player_key(PlayerAction::throw_ball, kRightPlayer)},
    {"ArrowLeft", KeyCode::left},
    {"ArrowRight", KeyCode::right},
    {"ArrowUp", KeyCode::up},
    {"ArrowDown", KeyCode::down},
    {"Space", KeyCode::space},
    {"Escape", KeyCode::escape},
};

// Watching a recording, Home starts it again.
int key_code_of(std::string_view code, bool watching) {
    if (watching && code == "Home") return code_of(KeyCode::home);
    for (const PhysicalKey& physical : kPhysicalKeys)
        if (physical.code == code) return code_of(physical.key);
    return 0;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* host) {
    return static_cast<WebHost*>(host)->note_key(event->code, type == EMSCRIPTEN_EVENT_KEYDOWN,
                                                 event->repeat != 0, event->altKey != 0);
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* host) {
    static_cast<WebHost*>(host)->release_all_keys();
    return EM_FALSE;
}

// A hidden page gets no animation frames: a timer calls its turn instead,
// so that a game online keeps its friend company.
EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* event, void* host) {
    constexpr int kHiddenTurnMs = 10;
    if (event->hidden) static_cast<WebHost*>(host)->release_all_keys();
    if (event->hidden)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kHiddenTurnMs);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    return EM_FALSE;
}

}  // namespace

WebHost::WebHost(std::vector<ScriptEvent> watched, bool watching)
    : SessionHost(std::move(watched), 0, true), client_(kClientWidth, kClientHeight), watching_(watching) {
    if (watching) set_session(watch_session_);
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, EM_TRUE, on_key);
    emscripten_set_keyup_callback(window, this, EM_TRUE, on_key);
    emscripten_set_blur_callback(window, this, EM_TRUE, on_blur);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, on_visibility);
}

WebHost::~WebHost() {
    emscripten_html5_remove_all_event_listeners();
}

void WebHost::show_window(const Image& screen) {
    screen_ = &screen;
    EM_ASM({ vuroHost.showWindow($0, $1); }, kClientWidth, kClientHeight);
    present();
}

// The whole client area each time: at 532 × 444 the browser copies it in
// well under a millisecond.
void WebHost::present() {
    if (!screen_) return;
    screen_->touched = {};
    paint_client_area(*screen_, screen_left_, client_);
    EM_ASM({ vuroHost.present(HEAPU8.subarray($0, $0 + $1 * $2 * 4), $1, $2); }, client_.pixels.data(),
           client_.width, client_.height);
}

// What was drawn since the window last took it.
void WebHost::present_if_changed() {
    if (screen_ && !screen_->touched.empty()) present();
}

void WebHost::set_screen_left(int left) {
    screen_left_ = left;
}

bool WebHost::take_news(std::int64_t ms) {
    noted_.pad_presses(pads_.poll(), [this](int code) { return pads_.hold(code); });
    note_releases();
    for (ScriptEvent& event : noted_.take())
        if (!hand_to_session(std::move(event), ms)) return false;
    return true;
}

bool WebHost::note_key(const char* code, bool down, bool repeat, bool alt) {
    EM_ASM({ vuroHost.startSound(); });
    const std::string_view name = code;
    const bool enter = name == "Enter" || name == "NumpadEnter";
    if (down && !repeat && (name == "F11" || (alt && enter))) {
        EM_ASM({ vuroHost.switchFullScreen(); });
        return true;
    }
    const int key_code = key_code_of(name, watching_);
    if (key_code == 0) return false;
    const auto at = static_cast<std::size_t>(key_code);
    if (down && !repeat) ++down_count_[at];
    if (!down && down_count_[at] > 0) --down_count_[at];
    // A key going down or repeating is a key-down for the game; a code goes
    // up only when no key or controller holds it any longer.
    if (down)
        noted_.down(key_code);
    else
        note_releases();
    return true;
}

void WebHost::note_releases() {
    noted_.release_unheld(
        [this](int code) { return down_count_[static_cast<std::size_t>(code)] > 0 || pads_.hold(code); });
}

void WebHost::release_all_keys() {
    down_count_.fill(0);
    note_releases();
}

void WebHost::play_wav(const std::string& path) {
    EM_ASM(
        {
            const path = UTF8ToString($0);
            let bytes = null;
            try {
                bytes = FS.readFile(path);
            } catch (missing) {
            }
            vuroHost.playWav(path, bytes);
        },
        path.c_str());
}

void WebHost::beep() {
    EM_ASM({ vuroHost.beep(); });
}

void WebHost::report_fatal(const std::string& message) {
    std::fprintf(stderr, "vurorudeva: %s\n", message.c_str());
    EM_ASM({ vuroHost.fatal(UTF8ToString($0)); }, message.c_str());
}

}  // namespace vuro
