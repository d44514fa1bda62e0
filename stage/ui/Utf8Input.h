// UTF-8 as typed text needs it: splitting into characters (code points), dropping bytes that are
// not valid UTF-8, counting characters and removing the last one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// The characters of `text`, each as its UTF-8 bytes. Invalid bytes (stray continuation bytes,
// truncated or overlong sequences, surrogates, values beyond U+10FFFF) are dropped.
std::vector<std::string> utf8Characters(std::string_view text);
// The number of characters in `text` (invalid bytes are not counted).
size_t utf8Length(std::string_view text);
// `text` without its last character (empty stays empty); trailing invalid bytes go with it.
std::string utf8WithoutLast(std::string_view text);
// The code point of one character as returned by utf8Characters.
char32_t utf8CodePoint(std::string_view character);

} // namespace stage
