// The window's title: the game's name, and once the player's character is known, its name first
// (so that two windows on one machine tell their players apart).
#pragma once
#include <string>

namespace kav::desktop {

inline constexpr const char* kGameTitle = "kav";

// "kav" without a character; "NAME - kav" with one (plain ASCII: an old X title property cannot
// carry other characters in every locale).
std::string windowTitle(const std::string& characterName);

// The character's name the game remembers for this data folder (empty when none yet).
std::string storedCharacterName();

} // namespace kav::desktop
