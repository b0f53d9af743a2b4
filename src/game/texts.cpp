#include "game/texts.h"

#include <algorithm>
#include <cctype>

namespace vuro {

namespace {

// The game's own words.
constexpr ScreenTexts kJapanese{
    .loading = "ちょっと待ってね！",
    .start_hint = "開始・・・[スペース]キー",
    .quit_hint = "休戦・・・     [ESC]キー",
    .opponents = {"Player2", "CPU素人", "CPU新米", "CPU中堅", "CPU玄人", "CPU達人"},
    .hud_names = {" Ｐ１", " Ｐ２", "ＣＰＵ"},
    .day_before = "",
    .day_after = "日目",
    .pause_title = ">>> ポーズ <<<",
    .pause_resume = "再開:[SPACE]",
    .pause_quit = " 中断:[ESC]",
    .winner_lines = {"勝負有り！！  勝者[", "総合優勝！！  勝者["},
    .draw = "引き分け",
    .reasons = {"- 　占領　 -", "- 　場外　 -", "- 時間切れ -", "-  共倒れ  -"},
    .space_prompt = "[スペース]キーを押して下さい。",
    .farewell = "『まったね～！！』",
};

// Each as wide as its Japanese counterpart, or narrower where nothing
// follows it on its line. The grades go from the easiest: an amateur is
// new to the game, a rookie new to fighting for real, a veteran seasoned,
// an expert a professional and a master the best there is.
constexpr ScreenTexts kEnglish{
    .loading = "Just a moment!",
    .start_hint = "Start ...... [SPACE] key",
    .quit_hint = "Quit  ......   [ESC] key",
    .opponents = {"Player2", "Amateur", "Rookie ", "Veteran", "Expert ", "Master "},
    .hud_names = {"  P1", "  P2", " CPU"},
    .day_before = "Day ",
    .day_after = "",
    .pause_title = ">>> PAUSED <<<",
    .pause_resume = "Play:[SPACE]",
    .pause_quit = " Quit:[ESC]",
    .winner_lines = {"Round over! Winner[", "Match over! Winner["},
    .draw = "  Draw  ",
    .reasons = {"-Occupation-", "- Ring-out -", "- Time up! -", "- Both out -"},
    .space_prompt = "    Press the [SPACE] key.",
    .farewell = "  See you soon!!  ",
};

}  // namespace

std::optional<Language> language_named(std::string_view name) {
    const auto named = [name](std::string_view code) {
        return std::equal(name.begin(), name.end(), code.begin(), code.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (named("ja")) return Language::ja;
    if (named("en")) return Language::en;
    return std::nullopt;
}

std::string_view name_of_language(Language language) {
    return language == Language::en ? "en" : "ja";
}

const ScreenTexts& screen_texts(Language language) {
    return language == Language::en ? kEnglish : kJapanese;
}

}  // namespace vuro
