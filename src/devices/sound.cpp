// The two sound effects and the beep.
#include <array>

#include "game/game.h"

namespace vuro {

// The sound files lie in the program's folder; each name begins with the
// path separator.
constexpr std::array<const char*, 2> kSoundFiles = {"/tundra_hit.wav", "/tundra_fall.wav"};

void Game::sound(std::uint8_t Sn) {
    if (Sn >= kSoundFiles.size()) return;
    host.play_wav(data_folder_ + kSoundFiles[Sn]);
    if (observer_) observer_->sound_started(Sn);
}

void Game::beep() {
    host.beep();
    if (observer_) observer_->beeped();
}

}  // namespace vuro
