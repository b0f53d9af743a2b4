// Playing a friend from the page: the two games meet in a relay's room, the
// page's through a WebSocket to the relay, and play in lockstep as two
// desktops do. The page tells the player how the finding goes (the room's
// code to pass on, the waiting, the joining, why not) and how the session
// ended, in the same sentences as the desktop's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/step.h"
#include "hosts/web/websocket_pipe.h"
#include "net/lockstep.h"
#include "net/room_link.h"

namespace vuro {

// The friend found through a relay's room: the link to it, this side and
// the input delay the host chose.
class RoomFriend {
public:
    // The relay at `relay_url` (ws://HOST:PORT/relay).
    explicit RoomFriend(const std::string& relay_url);

    // Opens a room when `room` is "new", else joins the room of that code.
    void begin(const std::string& room);
    // A turn of the finding, never waiting: nothing while it goes on; true
    // once the game starts, false when there is none, the page having said
    // why (or gone back, the player having given up).
    std::optional<bool> advance();

    net::RoomLink& link() { return link_; }
    net::Side side() const { return side_; }
    std::uint16_t delay_ms() const { return delay_ms_; }

private:
    WebSocketPipe pipe_;
    net::RoomLink link_;
    net::Side side_ = net::Side::host;
    std::uint16_t delay_ms_ = 0;
    std::string not_a_code_;  // why the code typed cannot be a room's
};

}  // namespace vuro
