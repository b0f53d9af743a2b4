#include "hosts/web/web_online.h"

#include <optional>

#include <emscripten.h>

#include "config/online_options.h"
#include "net/build_id.h"

namespace vuro {

namespace {

// The page's Cancel button or ESC while the game finds the friend.
bool page_gave_up() {
    return EM_ASM_INT({ return vuroHost.gaveUp() ? 1 : 0; }) != 0;
}

void page_shows_room(const std::string& code) {
    EM_ASM({ vuroHost.roomOpen(UTF8ToString($0)); }, code.c_str());
}

// As the relay shows codes: 7K3M-Q9XF-R2.
void page_shows_joining(const std::string& code) {
    const std::string shown = code.substr(0, 4) + "-" + code.substr(4, 4) + "-" + code.substr(8);
    EM_ASM({ vuroHost.joining(UTF8ToString($0)); }, shown.c_str());
}

// Why there is no game; a page whose player gave up goes back instead.
void page_shows_no_game(const std::string& why) {
    EM_ASM({ vuroHost.noGame(UTF8ToString($0)); }, why.c_str());
}

void page_shows_playing(net::Side side, std::uint16_t delay_ms) {
    EM_ASM({ vuroHost.playingOnline($0 != 0, $1); }, side == net::Side::host ? 1 : 0, delay_ms);
}

}  // namespace

RoomFriend::RoomFriend(const std::string& relay_url) : pipe_(relay_url), link_(pipe_, kBuildId) {
    link_.give_up_when(page_gave_up);
}

// A code that cannot be a room's is not taken to the relay.
void RoomFriend::begin(const std::string& room) {
    side_ = room == "new" ? net::Side::host : net::Side::guest;
    if (side_ == net::Side::host) {
        link_.begin_open_room();
    } else if (const std::optional<std::string> code = typed_code(room)) {
        page_shows_joining(*code);
        link_.begin_join_room(*code);
    } else {
        not_a_code_ = "'" + room + "' is no room's code: a code is ten letters and digits, as 7K3M-Q9XF-R2";
    }
}

std::optional<bool> RoomFriend::advance() {
    if (!not_a_code_.empty()) {
        page_shows_no_game(not_a_code_);
        return false;
    }
    const std::optional<net::Handshake> handshake = link_.advance();
    if (link_.room_just_opened()) page_shows_room(link_.room_code());
    if (!handshake) return std::nullopt;
    if (!*handshake) {
        page_shows_no_game(handshake->error);
        return false;
    }
    delay_ms_ = handshake->input_delay_ms;
    page_shows_playing(side_, delay_ms_);
    return true;
}

}  // namespace vuro
