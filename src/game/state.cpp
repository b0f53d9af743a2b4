// The game object's construction and the fixed tables of its state.
#include <array>

#include "game/game.h"
#include "game/key_codes.h"

namespace vuro {

Game::Game(const Font& fonts, std::string data_folder, BitmapLoader load_bitmap, GameObserver* observer,
           Language language)
    : PicScreen(fonts),
      PicGrp(fonts),
      data_folder_(std::move(data_folder)),
      load_bitmap_(std::move(load_bitmap)),
      observer_(observer),
      texts_(screen_texts(language)) {
    PicGrp.ForeColor = rgb(255, 255, 255);
}

GameSnapshot Game::snapshot() const {
    GameSnapshot snapshot;
    save_to(snapshot);
    return snapshot;
}

void Game::save_to(GameSnapshot& snapshot) const {
    snapshot.state = state();
    snapshot.tables = *this;
    snapshot.where = where_;
    snapshot.keys = keys;
    PicScreen.save_to(snapshot.screen);
    if (!sheet_kept_ || !PicGrp.holds(*sheet_kept_)) {
        auto sheet = std::make_shared<SurfaceState>();
        PicGrp.save_to(*sheet);
        sheet_kept_ = std::move(sheet);
    }
    snapshot.sheet = sheet_kept_;
}

void Game::restore(const GameSnapshot& snapshot) {
    state() = snapshot.state;
    static_cast<FixedTables&>(*this) = snapshot.tables;
    where_ = snapshot.where;
    keys = snapshot.keys;
    PicScreen.restore(snapshot.screen);
    PicGrp.restore(*snapshot.sheet);
    sheet_kept_ = snapshot.sheet;
}

// Key set 0 is the cursor keys of the title menu, 1 Player1's cluster, 2 the
// right player's cluster; neither player has a down key.
void Game::msxstick_strig_prepare() {
    using enum KeyCode;
    const auto player_stick = [](int player) {
        return std::array{player_key(PlayerAction::up, player), player_key(PlayerAction::step_right, player),
                          none, player_key(PlayerAction::step_left, player)};
    };
    const std::array<std::array<KeyCode, 4>, 3> sticks = {
        {{up, right, down, left}, player_stick(kPlayer1), player_stick(kRightPlayer)}};
    for (int set = 0; set < 3; ++set)
        for (int key = 0; key < 4; ++key)
            stick_keys[key][set] = static_cast<std::int16_t>(code_of(sticks[set][key]));
    // Space; the throw keys, Player1's and the right player's; the make keys alike.
    const KeyCode triggers[] = {space, player_key(PlayerAction::throw_ball, kPlayer1),
                                player_key(PlayerAction::throw_ball, kRightPlayer),
                                player_key(PlayerAction::make, kPlayer1),
                                player_key(PlayerAction::make, kRightPlayer)};
    for (std::size_t trigger = 0; const KeyCode key : triggers)
        strig_keys[trigger++] = static_cast<std::int16_t>(code_of(key));
}

}  // namespace vuro
