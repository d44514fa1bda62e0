// Checking text that players send: names, chat, mail and suggestions.
#include "server/text/PlainText.h"

#include <cstdint>

namespace kav::server {

// Walks the bytes once, taking each sequence's length from its lead byte and joining six bits from
// every continuation byte into a code point; the first fault ends it with -1, and empty text
// counts 0.
int plainTextCharacters(std::string_view text) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto b = uint8_t(text[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return -1;
        }
        if (i + len > text.size()) return -1;
        for (size_t k = 1; k < len; ++k) {
            auto c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by sequence length, the least code point that needs that many bytes: C0 80
        // decodes to 0, below 0x80 for length 2, so it is refused.
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1; // overlong, surrogate
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return -1; // control, separators
        i += len;
        ++count;
    }
    return count;
}

} // namespace kav::server
