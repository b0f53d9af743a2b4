// What the machine's own sound system needs besides SDL: ALSA on Linux,
// nothing on Windows.
#pragma once

namespace vuro {

// Keeps the sound system's own reports off standard error, where SDL's one
// line about a missing device already says it all. Called once SDL's audio
// is up.
void quiet_sound_system_reports();

}  // namespace vuro
