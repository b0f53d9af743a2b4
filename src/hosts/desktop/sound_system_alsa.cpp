#include <dlfcn.h>

#include "hosts/desktop/sound_system.h"

namespace vuro {

namespace {

// Where libasound sends its error reports (its snd_lib_error_handler_t).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void drop_alsa_report(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Opening ALSA's default device on a machine without a sound card walks
// libasound's configuration, and libasound's default handler prints every
// step that fails ("ALSA lib confmisc.c:855:(parse_card) cannot find card
// '0'" and seven more) on standard error. SDL sums the failure up in its own
// error, which the game reports in one line, so those lines only repeat it;
// they are dropped at their source, libasound's handler, and so are its
// later ones (an underrun SDL recovers from by itself), none of them the
// player's business. Called once SDL's audio is up: libasound is loaded by
// then whether SDL links it or loads it for its ALSA driver, and RTLD_NOLOAD
// finds that very copy, or nothing when SDL plays through something else.
// The handler stays for as long as that copy is loaded.
void quiet_sound_system_reports() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    if (auto set_handler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set_handler(drop_alsa_report);
    dlclose(alsa);  // SDL's own hold keeps it loaded
}

}  // namespace vuro
