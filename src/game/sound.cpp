// The two sound effects and the beep: the step reports them, the host plays them.
#include <array>

#include "game/game.h"

namespace vuro {

// The sound files lie in the program's folder; each name begins with the
// path separator.
constexpr std::array<const char*, 2> kSoundFiles = {"/tundra_hit.wav", "/tundra_fall.wav"};

void Game::sound(std::uint8_t Sn) {
    if (Sn >= kSoundFiles.size()) return;
    step_.cues.push_back(Sn == 0 ? Cue::hit : Cue::fall);
    if (observer_) observer_->sound_started(Sn);
}

void Game::beep() {
    step_.cues.push_back(Cue::beep);
    if (observer_) observer_->beeped();
}

std::string Game::sound_file(std::uint8_t Sn) const {
    return Sn < kSoundFiles.size() ? data_folder_ + kSoundFiles[Sn] : std::string();
}

}  // namespace vuro
