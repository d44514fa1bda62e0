/*
 * Splits, counts and trims typed text on top of one decoder, sequenceAt(). The scanning loops step
 * over a valid character by its length and over a bad byte by one, so they agree on where
 * characters begin.
 */
#include "stage/ui/Utf8Input.h"

namespace stage {
namespace {

// Length of the valid sequence at text[i] and its code point; 0 when the bytes there are invalid.
size_t sequenceAt(std::string_view text, size_t i, char32_t* out) {
    // Plain char may be signed; the cast keeps bytes from 0x80 up positive for the comparisons and
    // shifts.
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = b(i);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
        *out = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Indexed by sequence length, the smallest value that needs that many bytes. C0 80 decodes to
    // 0 in two bytes, below 0x80, and is refused as overlong.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *out = cp;
    return len;
}

} // namespace

std::vector<std::string> utf8Characters(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = sequenceAt(text, i, &cp);
        if (len == 0) {
            // One byte only, so a good character right after a bad byte survives: C3 41 loses C3
            // and keeps "A".
            ++i;
            continue;
        }
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = sequenceAt(text, i, &cp);
        if (len == 0) {
            ++i;
            continue;
        }
        ++n;
        i += len;
    }
    return n;
}

std::string utf8WithoutLast(std::string_view text) {
    // The start of the last valid character; everything from there (and invalid bytes after it) goes.
    size_t lastStart = 0;
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = sequenceAt(text, i, &cp);
        if (len == 0) {
            ++i;
            continue;
        }
        lastStart = i;
        any = true;
        i += len;
    }
    return any ? std::string(text.substr(0, lastStart)) : std::string();
}

char32_t utf8CodePoint(std::string_view character) {
    char32_t cp = 0;
    // Zero stands for empty or invalid input as well as for the NUL character.
    if (character.empty() || sequenceAt(character, 0, &cp) == 0) return 0;
    return cp;
}

} // namespace stage
