// Text that players send (names, chat, mail, suggestions) is kept and passed on as plain text:
// valid UTF-8 without control characters or line separators, counted in characters.
#pragma once
#include <string_view>

namespace kav::server {

// The number of characters (code points) of `text`, or -1 when it is not valid UTF-8 or holds a
// control character or a line or paragraph separator.
int plainTextCharacters(std::string_view text);

} // namespace kav::server
