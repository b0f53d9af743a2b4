// Start-up: the loading screen while the sprite sheet is enlarged fourfold,
// the key tables, pi and the sun's path.
#include <cmath>

#include "game/game.h"

namespace vuro {

namespace {

constexpr int kSheetWidth = 160;
constexpr int kSheetHeight = 16;
constexpr int kScale = 4;

}  // namespace

// The loading screen comes up and the sprite sheet is read; a sheet that
// cannot be used ends the program before anything else.
void Game::start_up() {
    PicScreen.set_size(512, 424);
    step_.window_opened = true;
    PicScreen.ForeColor = palette(15);
    PicScreen.Print(texts_.loading);
    if (load_sprite_sheet()) go_to(Stage::enlarging_columns);
}

std::string read_sprite_sheet(const std::string& data_folder, const BitmapLoader& load_bitmap,
                              Image& picture) {
    const std::string path = data_folder + "/tundra.bmp";
    std::string error;
    if (!load_bitmap(path, picture, error)) return "cannot load the sprite sheet " + path + ": " + error;
    // The enlargement reads and writes exactly a 160 x 16 picture's area.
    if (picture.width != kSheetWidth || picture.height != kSheetHeight)
        return "the sprite sheet " + path + " is " + std::to_string(picture.width) + " x " +
               std::to_string(picture.height) + " pixels; it must be 160 x 16";
    return "";
}

bool Game::load_sprite_sheet() {
    Image picture;
    step_.failure = read_sprite_sheet(data_folder_, load_bitmap_, picture);
    if (step_.failure.empty()) {
        PicGrp.load_picture(picture);
        PicGrp.set_size(kScale * kSheetWidth, kScale * kSheetHeight);
        return true;
    }
    finish(ExitReason::failed);
    return false;
}

// Each pass smears one column (then one row) of the picture over four, from
// the far end back to the start, while the loading screen counts the passes
// in dots: 160 for the columns, five lines of 32, then 15 and "Ok!!". Each
// pass is shown as it is made.
void Game::enlarge_column() {
    const int i = where_.counter;
    const float f = static_cast<float>(i);  // msxcopy's coordinates are floating point
    msxcopy(159 - f, 0, 638 - 4 * f, 15, PicGrp, 160 - f, 0);
    PicScreen.Print(".", false);
    if ((i + 1) % 32 == 0) PicScreen.Print("");
    PicScreen.Refresh();
    if (i + 1 < kSheetWidth)
        ++where_.counter;
    else
        go_to(Stage::enlarging_rows);
}

// After the last row the fixed tables are filled and the title begins.
void Game::enlarge_row() {
    const int i = where_.counter;
    const float f = static_cast<float>(i);
    msxcopy(0, 15 - f, 639, 62 - 4 * f, PicGrp, 0, 16 - f);
    if (i < 15)
        PicScreen.Print(".", false);
    else
        PicScreen.Print("Ok!!");
    PicScreen.Refresh();
    if (i + 1 < kSheetHeight) {
        ++where_.counter;
    } else {
        msxstick_strig_prepare();
        pi = static_cast<float>(4 * std::atan(1.0));
        circle_point();
        go_to(Stage::title);
    }
}

// The sun's 60 places, 6 degrees apart clockwise from the top of its circle.
// The step is held in single precision, as the home computer held it.
void Game::circle_point() {
    const double step = static_cast<float>(6.0 / 180.0 * pi);
    for (int k = 0; k < 60; ++k) {
        const double angle = step * (k - 15);
        sun_path[k][0] = static_cast<std::int16_t>(std::lrint(239 + 49 * std::cos(angle)));
        sun_path[k][1] = static_cast<std::int16_t>(std::lrint(114 + 49 * std::sin(angle)));
    }
}

}  // namespace vuro
