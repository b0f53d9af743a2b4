// The words the game draws, in each language it speaks: one table a
// language, chosen once when the game is made. A text of one language
// fills the cells its counterpart in the other fills, in the same font, so
// the drawing code puts every text where it always stood and a language
// changes pixels only, never what the game does.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vuro {

enum class Language { ja, en };

// "ja" or "en" in any case, as the settings and the command line name them;
// nothing for any other text.
std::optional<Language> language_named(std::string_view name);
std::string_view name_of_language(Language language);

struct ScreenTexts {
    std::string_view loading;     // the loading screen's first line
    std::string_view start_hint;  // under the title: the key that starts a match
    std::string_view quit_hint;   // and the key that says goodbye
    // The opponents by cpu_level, each filling the menu's 42-pixel name
    // field (7 half-width cells) exactly.
    std::array<std::string_view, 6> opponents;
    // The head-up displays' names: Player1, the right player, the computer.
    std::array<std::string_view, 3> hud_names;
    // The day panel reads day_before, the day's digit, day_after.
    std::string_view day_before;
    std::string_view day_after;
    std::string_view pause_title;
    std::string_view pause_resume;
    std::string_view pause_quit;
    // The result panel's first line up to the winner's name: a round won,
    // the match won.
    std::array<std::string_view, 2> winner_lines;
    std::string_view draw;
    // The reason under it, dashes included, by round_result (occupation,
    // ring-out, time-up, double ring-out) from 1.
    std::array<std::string_view, 4> reasons;
    std::string_view space_prompt;  // under the result panel
    std::string_view farewell;      // between the two small players
};

const ScreenTexts& screen_texts(Language language);

}  // namespace vuro
