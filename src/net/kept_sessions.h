// Where a session played online is kept when no recording was asked for,
// so that a session that went wrong can always be played over.
#pragma once

#include <optional>
#include <string>

#include "net/lockstep.h"

namespace vuro::net {

// The place a session played online is kept when no recording was asked
// for: sessions/ in the game's data folder (player_data_folder()), made if
// need be, named by the moment it began and this game's side. The
// file is made there, empty, under a name no other file has: a session
// kept in the same second as another of its side gets -2, -3... before its
// ".txt", and neither writes over the other. Nothing when there is no home
// to keep it in, or a hundred sessions of this side were kept in that second.
std::optional<std::string> session_keeping_path(const std::optional<std::string>& data_folder, Side side);

}  // namespace vuro::net
