// Character names: what the creation form may send, and the random names of the dice button.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kav::server {

// Longest character name in characters (the creation form's box takes eight).
inline constexpr int kMaxNameCharacters = 8;

// The name with surrounding spaces removed, if it is 1 to 8 characters of valid UTF-8 without
// control characters; empty when it is a bad name.
std::optional<std::string> cleanCharacterName(std::string_view raw);
// A random name of at most eight characters (the caller checks that it is free).
std::string randomCharacterName(bool withNumber);

} // namespace kav::server
