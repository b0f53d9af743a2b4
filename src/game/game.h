// The one game object: every piece of the game's state, and the procedures
// that act on it. The procedures are spread over the subsystem folders:
// screen/ (drawing procedures), game/ (state, keys, sound and the round),
// flow/ (the machine's step, start-up, title, arena, round end, quit).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/key_memory.h"
#include "game/program_point.h"
#include "game/state.h"
#include "game/step.h"
#include "game/texts.h"
#include "screen/palette.h"
#include "screen/procedures.h"
#include "screen/surface.h"

namespace vuro {

class Font;

// What the game reports to an onlooker (the replay's trace); the real game
// leaves it silent.
class Game;
class GameObserver {
public:
    virtual ~GameObserver() = default;
    virtual void title_started(const Game&) {}
    virtual void round_started(const Game&) {}
    virtual void frame_ended(const Game&, std::int32_t /*base_tick*/) {}
    virtual void round_ended(const Game&) {}
    virtual void sound_started(int /*number*/) {}
    virtual void beeped() {}
};

// Reads a bitmap file into `picture`; on failure says why in `error`.
using BitmapLoader = std::function<bool(const std::string& path, Image& picture, std::string& error)>;

// Reads the sprite sheet of the data folder into `picture`: "" when the game
// can use it, else why not, in the words the player is told. A host that
// would wait for a friend first asks it, so that nobody waits for a game
// that cannot start.
std::string read_sprite_sheet(const std::string& data_folder, const BitmapLoader& load_bitmap,
                              Image& picture);

// How far right of Player1's the panel of player `Pn` (0 or 1) lies.
constexpr int hud(int Pn) {
    return 355 * Pn;
}

// The tables filled at start-up and never changed after.
struct FixedTables {
    std::array<std::array<std::int16_t, 3>, 4> stick_keys{};  // (direction key, key set)
    std::array<std::int16_t, 5> strig_keys{};
    std::array<std::array<std::int16_t, 2>, 60> sun_path{};  // (position, 0 = x / 1 = y)
    float pi = 0;
    bool operator==(const FixedTables&) const = default;
};

// All that decides what the game does next, as one value: a game put back
// to it goes on exactly as the game it was taken from.
struct GameSnapshot {
    GameState state;
    FixedTables tables;
    ProgramPoint where;
    KeyMemory keys;
    SurfaceState screen;
    // The sprite sheet changes only at start-up and at the farewell: the
    // snapshots taken in between share one copy of it.
    std::shared_ptr<const SurfaceState> sheet;
};

// A hash of every value of a snapshot, pictures and drawing settings
// included, the same on every machine and build: what two games playing one
// session online compare.
std::uint64_t snapshot_hash(const GameSnapshot& snapshot);

// What a step reads besides the game's state: the tick counter it was given,
// and the stage a playback asked it to stop before.
struct StepControl {
    std::uint32_t tick = 0;  // what GetTickCount reads
    std::optional<Stage> break_stage;
    bool at_break = false;  // the last step stopped before the stage it is at
};

// The game object: its state (a plain value, GameState), where the program
// is, and the procedures that act on them, which read and write that state
// directly. The host steps it (advance); it never calls the host. It draws
// its texts in `language`, which is no part of its state: it decides
// pixels, never what the game does.
class Game : public GameState, public FixedTables {
    // Where the program is: declared first, so that the members lie without
    // a gap between them (see the check after the class).
    ProgramPoint where_;

public:
    Game(const Font& fonts, std::string data_folder, BitmapLoader load_bitmap,
         GameObserver* observer = nullptr, Language language = Language::ja);

    // ---- The machine (flow/machine.cpp) ----
    // After a pump, the window's events of the millisecond the host let
    // pass, one by one and in order, before the next step: true while the
    // game takes more of them. The farewell begins at once, and the events
    // after it wait for its first pump; after a close nothing more counts.
    bool take_event(const InputEvent& event);
    bool takes_events() const { return where_.after_pump && !ended() && where_.stage != Stage::farewell; }
    // Runs the game until it next needs time or shows a picture that needs
    // none, with the tick counter at `tick`.
    const GameStep& advance(std::uint32_t tick);
    // Where the program goes on from, for tests that set up a situation:
    // the stage runs at the next step (no wait, no pump due).
    void go_to(Stage stage, std::int16_t counter = 0);
    // Waits until Wt milliseconds have passed since the tick Bt; then
    // `next` runs. The wait checks the clock before it pumps: a wait whose
    // time is already up pumps and handles nothing.
    void wait_then(std::int32_t Bt, std::int32_t Wt, Stage next, std::int16_t counter = 0);
    const ProgramPoint& where() const { return where_; }
    // Makes every step stop before the game runs `stage` (a step that
    // reports at_break and needs no time), until asked for nothing: the
    // next step runs that stage. For stepping a frame at a time, and for
    // tests.
    void break_at(std::optional<Stage> stage) { control_.break_stage = stage; }
    bool ended() const { return where_.stage == Stage::ended; }

    GameSnapshot snapshot() const;
    // The same into `snapshot`, reusing its memory.
    void save_to(GameSnapshot& snapshot) const;
    void restore(const GameSnapshot& snapshot);
    // What two games playing one session online compare each second: every
    // value of the snapshot but the pictures' pixels, which show the
    // screens' words in each player's own language.
    std::uint64_t hash() const;

    // The sound file of effect `Sn` (0 the hit, 1 the fall), in the data folder.
    std::string sound_file(std::uint8_t Sn) const;

    // ---- Start-up (flow/startup.cpp) ----
    void circle_point();

    // ---- The window's events (flow/events.cpp) ----
    void Form_KeyDown(int key_code);
    void Form_QueryUnload();

    // ---- Arena and introduction (flow/arena.cpp) ----
    void ground_draw();

    // ---- The round (game/) ----
    void player_move(std::uint8_t Pn);
    void snowball_make(std::uint8_t Pn);
    void snowball_throw(std::uint8_t Pn);
    void snowball_fly(std::uint8_t Pn);
    void snowball_melt(std::uint8_t Pn);
    void urine_increase(std::uint8_t Pn);
    void WC_time(std::uint8_t Pn);
    std::uint8_t cpu_thinking();
    void cpu_pace_set();

    // ---- Drawing procedures (screen/procedures.cpp; msxcopy names its surface) ----
    void lprint(std::int16_t Ix, std::int16_t Iy, std::string_view Lpl) {
        vuro::lprint(PicScreen, Ix, Iy, Lpl);
    }
    void panel(std::int16_t Ix, std::int16_t Iy, std::int16_t Sx, std::int16_t Sy) {
        vuro::panel(PicScreen, Ix, Iy, Sx, Sy);
    }

    // ---- Keys, time, sound (game/keys.cpp, game/sound.cpp) ----
    std::uint8_t msxstick(std::uint8_t dn);
    std::int16_t msxstrig(std::uint8_t Tn);
    void keybuffer_clear();
    void sound(std::uint8_t Sn);
    void beep();
    std::int32_t GetTickCount() const { return static_cast<std::int32_t>(control_.tick); }

    // ---- State (game/state.cpp) ----
    void msxstick_strig_prepare();

    // ---- The window's two surfaces and the keys ----
    Surface PicScreen;
    Surface PicGrp;
    KeyMemory keys;

    // ---- The state, as one value ----
    GameState& state() { return *this; }
    const GameState& state() const { return *this; }

private:
    // What a stage asks for when it is through: go on, or pump once (a key
    // loop) before it runs again.
    enum class Next { go, pump };

    Next run_stage();
    void finish(ExitReason why);

    // Start-up and the farewell (flow/startup.cpp, flow/quit.cpp)
    void start_up();
    void enlarge_column();
    void enlarge_row();
    void quit_sequence();
    void reveal_farewell_row();
    void reveal_credit_columns();
    bool load_sprite_sheet();

    // The title and the match loop (flow/title.cpp)
    void title();
    void stretch_title();
    void title_menu();
    void match_pass();
    Next space_press();
    void choose_opponent();
    void match_continue();
    void match_next();
    void draw_title_glyphs();

    // The arena and the round's introduction (flow/arena.cpp)
    void game_start();
    void walk_in();
    void lift_field();
    void round_ready();
    void draw_sun_dial();
    void draw_hud();
    void draw_stars(int i);
    void draw_territory_bar();

    // The round (game/frame.cpp)
    void game_main();
    void frame();
    void frame_end();
    void round_clock();
    void player_turn(std::uint8_t i);
    void input_turn(std::uint8_t i);
    void pause();
    Next pause_release(Stage next);
    Next pause_wait();

    // The round's end (flow/round_end.cpp)
    void round_over();
    void fall_into_drop();
    void result_panel();
    void count_win();

    void fly_ball(std::uint8_t Pn, std::size_t k);

    GameStep step_;  // what the step under way did
    std::string data_folder_;
    BitmapLoader load_bitmap_;
    GameObserver* observer_;
    const ScreenTexts& texts_;
    StepControl control_;
    // The sheet as the last snapshot saved or restored it, for the next to share.
    mutable std::shared_ptr<const SurfaceState> sheet_kept_;
};

// A game is its state, all of it in GameSnapshot and the hash (the state and
// the tables it derives from, where the program is, the two surfaces and the
// keys), and what steps and shows it (the step's report and control, the
// data folder and loader, the onlooker, the texts, the sheet kept for the
// snapshots to share): a member added to Game
// must go into the snapshot and the hash, or be such a part, and here.
// Checked where pointers are 64 bits wide, which leaves no gap between them.
static_assert(sizeof(void*) != 8 ||
                  sizeof(Game) == sizeof(GameState) + sizeof(FixedTables) + sizeof(ProgramPoint) +
                                      2 * sizeof(Surface) + sizeof(KeyMemory) + sizeof(GameStep) +
                                      sizeof(std::string) + sizeof(BitmapLoader) + sizeof(GameObserver*) +
                                      sizeof(const ScreenTexts*) + sizeof(StepControl) +
                                      sizeof(std::shared_ptr<const SurfaceState>),
              "a member of Game must be in its snapshot and hash, or named here as no part of its state");

}  // namespace vuro
