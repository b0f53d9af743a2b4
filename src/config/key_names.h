// The names of the keyboard's keys in the settings file: one fixed name for
// each key position, after what a US keyboard prints on it ("SEMICOLON" is
// the key right of L whatever a layout prints there), so a file reads the
// same on every layout and with every SDL version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <SDL_scancode.h>

namespace vuro {

struct KeyName {
    SDL_Scancode scancode;
    std::string_view name;
};

// Every key that has a name, in the order docs/settings.md lists them.
std::span<const KeyName> key_names();

// The key's name, or an empty view for a key with none.
std::string_view name_of_key(SDL_Scancode scancode);

// The key a name stands for. Case does not matter, and a space or a hyphen
// stands for an underscore ("Right Shift" is RIGHT_SHIFT).
std::optional<SDL_Scancode> key_named(std::string_view name);

// The name as the table spells it: upper case, underscores.
std::string normal_key_name(std::string_view name);

}  // namespace vuro
