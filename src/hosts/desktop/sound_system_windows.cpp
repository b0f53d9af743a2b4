#include "hosts/desktop/sound_system.h"

namespace vuro {

// Windows' audio writes no reports of its own: SDL's error says it all.
void quiet_sound_system_reports() {}

}  // namespace vuro
