// Start-up: the enlarged sprite sheet, the loading screen, pi and the sun's
// path, and what happens when the sprite sheet is missing or bad.
#include <bit>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Runs start-up over the sprite sheet in `folder` until the script's end.
struct StartedGame {
    // The whole run happens in the constructor, so by the time a test reads `run.game`,
    // `loading_screen` or `reason`, start-up over the sheet in `folder` has gone as far as the
    // empty script lets it.
    explicit StartedGame(const std::string& folder) : run("", folder, 0, &loading_screen) {
        reason = run.run();
    }
    // Must stay declared before `run`: members are built in declaration order, and `run` is handed
    // this capture's address while it is being built, so moving it below would pass a pointer to
    // an object not yet constructed.
    test::ScreenAtTitle loading_screen;
    test::GameOnScript run;
    ExitReason reason{};
};

// The seeded random sheet gives neighbouring pixels different colours, so a block shifted by one
// pixel fails. Sheet pixel (x, y) must equal picture pixel (x / 4, y / 4): sheet pixel (7, 3)
// comes from picture pixel (1, 0).
TEST(StartupTest, EnlargesEveryPixelOfTheSheetToAFourByFourBlock) {
    test::TempFolder folder;
    const Image picture = test::random_picture(160, 16, 42);
    test::write_bmp(folder.file("tundra.bmp"), picture);
    StartedGame started(folder.path);
    const Surface& sheet = started.run.game.PicGrp;
    ASSERT_EQ(sheet.width(), 640);
    ASSERT_EQ(sheet.height(), 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(sheet.Point(x, y), picture.at(x / 4, y / 4)) << x << "," << y;
}

// A single lit pixel at the picture's corner (159, 15) must light exactly the block x 636..639, y
// 60..63, so the enlargement neither spills past the edges nor bleeds into neighbouring blocks.
TEST(StartupTest, ALoneLastPixelFillsOnlyTheLastBlock) {
    test::TempFolder folder;
    Image picture(160, 16);
    picture.at(159, 15) = rgb(255, 255, 255);
    test::write_bmp(folder.file("tundra.bmp"), picture);
    StartedGame started(folder.path);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(started.run.game.PicGrp.Point(x, y) != 0, x >= 636 && y >= 60) << x << "," << y;
}

TEST(StartupTest, FillsPiTheSunPathAndTheKeyTablesThenWaitsForTheWindow) {
    StartedGame started(VURO_DATA_DIR);
    const Game& game = started.run.game;
    // Compared as raw bits, so a difference in the last bit of the stored value fails where a
    // comparison with tolerance would pass.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(game.pi), 0x40490FDBu);
    constexpr std::int16_t kSunPath[60][2] = {
        {239, 65},  {244, 65},  {249, 66},  {254, 67},  {259, 69},  {263, 72},  {268, 74},  {272, 78},
        {275, 81},  {279, 85},  {281, 89},  {284, 94},  {286, 99},  {287, 104}, {288, 109}, {288, 114},
        {288, 119}, {287, 124}, {286, 129}, {284, 134}, {281, 139}, {279, 143}, {275, 147}, {272, 150},
        {268, 154}, {263, 156}, {259, 159}, {254, 161}, {249, 162}, {244, 163}, {239, 163}, {234, 163},
        {229, 162}, {224, 161}, {219, 159}, {214, 156}, {210, 154}, {206, 150}, {203, 147}, {199, 143},
        {197, 138}, {194, 134}, {192, 129}, {191, 124}, {190, 119}, {190, 114}, {190, 109}, {191, 104},
        {192, 99},  {194, 94},  {197, 89},  {199, 85},  {203, 81},  {206, 78},  {210, 74},  {215, 72},
        {219, 69},  {224, 67},  {229, 66},  {234, 65}};
    for (int k = 0; k < 60; ++k) {
        EXPECT_EQ(game.sun_path[k][0], kSunPath[k][0]) << "x of position " << k;
        EXPECT_EQ(game.sun_path[k][1], kSunPath[k][1]) << "y of position " << k;
    }
    EXPECT_EQ(game.strig_keys[0], 32);
    EXPECT_EQ(started.reason, ExitReason::script_end);
}

TEST(StartupTest, LoadingScreenShowsADotPerPassAndOk) {
    StartedGame started(VURO_DATA_DIR);
    const Image& screen = started.loading_screen.screen;
    ASSERT_FALSE(screen.pixels.empty()) << "start-up handed over to the title";
    std::vector<std::pair<int, int>> cells;  // where each dot's cell starts
    // Dot n of the first 160 sits in row n / 32 and column n % 32, cells 6 wide and 12 apart from
    // y = 12: dot 159 starts at (186, 60). The last 15 share row y = 72 and end at x = 90, where
    // "Ok!!" follows.
    for (int n = 0; n < 160; ++n) cells.emplace_back(6 * (n % 32), 12 + 12 * (n / 32));
    for (int n = 0; n < 15; ++n) cells.emplace_back(6 * n, 72);
    const auto dot = test::ink_at(".", 0, 0);
    int expected_ink = 0;
    for (auto [cx, cy] : cells) {
        for (auto [x, y] : dot) ASSERT_EQ(screen.at(cx + x, cy + y), palette(15)) << cx << "," << cy;
        expected_ink += static_cast<int>(dot.size());
    }
    const auto ok = test::ink_at("Ok!!", 90, 72);
    for (auto [x, y] : ok) EXPECT_EQ(screen.at(x, y), palette(15));
    expected_ink += static_cast<int>(ok.size() + test::ink_at("ちょっと待ってね！", 0, 0).size());
    // Every lit pixel of the 512 x 424 screen is counted against the dots, "Ok!!" and the heading
    // line together, so any extra drawing anywhere fails.
    int ink = 0;
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 512; ++x) ink += screen.at(x, y) != 0;
    EXPECT_EQ(ink, expected_ink) << "nothing else is on the loading screen";
}

TEST(StartupTest, ABadSpriteSheetStopsStartUpWithAMessageNamingIt) {
    test::TempFolder folder;
    const std::string sheet = folder.file("tundra.bmp");
    const Image right_size = test::random_picture(160, 16, 1);
    test::write_bmp(folder.file("good.bmp"), right_size);
    // A right-size sheet is read whole into `good`, so the truncated case writes the first half of
    // a real bitmap.
    std::string good;
    {
        std::ifstream in(folder.file("good.bmp"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}},
        {"empty", [&] { std::ofstream{sheet}; }},
        {"truncated", [&] { std::ofstream(sheet, std::ios::binary) << good.substr(0, good.size() / 2); }},
        {"not a picture", [&] { std::ofstream(sheet) << "this is not a bitmap at all, only text\n"; }},
        {"wrong size", [&] { test::write_bmp(sheet, test::random_picture(161, 16, 2)); }},
        {"too small", [&] { test::write_bmp(sheet, test::random_picture(16, 16, 2)); }},
        {"a folder", [&] { std::filesystem::create_directory(sheet); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `remove_all` clears whatever the previous case left, file or folder, and does nothing
        // when the sheet is absent, so the missing case really has no file.
        std::filesystem::remove_all(sheet);
        c.make();
        test::GameOnScript run("", folder.path);
        // One step at time 0 suffices: a bad sheet must end start-up at once, with a failure whose
        // message contains the sheet's full path.
        const GameStep& step = run.game.advance(0);
        EXPECT_EQ(step.end, ExitReason::failed);
        EXPECT_NE(step.failure.find(sheet), std::string::npos) << step.failure;
        // Only the first line of the loading screen was drawn.
        int ink = 0;
        for (int y = 0; y < 424; ++y)
            for (int x = 0; x < 512; ++x) ink += run.game.PicScreen.Point(x, y) != 0;
        EXPECT_EQ(ink, static_cast<int>(test::ink_at("ちょっと待ってね！", 0, 0).size()));
    }
}

}  // namespace
}  // namespace vuro
