// Which game this is, for the network handshake: "VERSION+HASH", where HASH
// is the first 12 hex digits of a SHA-256 over the game's own sources and
// data files. Two builds of the same game play together; a game whose rules
// or pictures differ in any way is a different game, even of one version.
// The build writes its definition (cmake/build_id.cmake).
#pragma once

namespace vuro {

extern const char kBuildId[];

}  // namespace vuro
