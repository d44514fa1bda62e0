// UTF-8 to UTF-16 and back, never failing: a byte sequence that is not UTF-8 becomes U+FFFD (one per
// maximal bad part), and so does a lone surrogate. Text crosses to and from Java this way, so no
// byte of a server text can upset the virtual machine.
#pragma once
#include <string>
#include <string_view>

// The UTF-16 form of `utf8`; bad sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
// The UTF-8 form of `utf16`; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
