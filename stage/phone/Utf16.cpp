// Conversions between UTF-8 and UTF-16 with replacement of bad input.
#include "stage/phone/Utf16.h"

#include <cstdint>

namespace {

// Converts text between UTF-8 and UTF-16 without ever failing: malformed input turns into U+FFFD
// and decoding goes on behind it. Each direction reads one code point at a time, checks it, and
// hands it to the append helper of the other encoding. The helpers do no checks of their own and
// rely on receiving valid code points.
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600 here; its top ten bits give 0xD83D and its low ten bits 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: four bits, then six, then six.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(utf8[k]); };
        uint8_t b0 = byte(i);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (this excludes overlong forms,
        // surrogates and values past U+10FFFF).
        size_t length = 0;
        uint8_t low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            c = b0 & 0x1F;
        } else if (b0 == 0xE0) {
            length = 3;
            c = 0;
            // E0 80 80 would be an overlong zero; the first character that needs three bytes,
            // U+0800, is E0 A0 80.
            low = 0xA0;
        } else if (b0 >= 0xE1 && b0 <= 0xEC) {
            length = 3;
            c = b0 & 0x0F;
        } else if (b0 == 0xED) {
            length = 3;
            c = 0x0D;
            // ED A0 80 would decode to the surrogate U+D800.
            high = 0x9F;
        } else if (b0 >= 0xEE && b0 <= 0xEF) {
            length = 3;
            c = b0 & 0x0F;
        } else if (b0 == 0xF0) {
            length = 4;
            c = 0;
            low = 0x90;
        } else if (b0 >= 0xF1 && b0 <= 0xF3) {
            length = 4;
            c = b0 & 0x07;
        } else if (b0 == 0xF4) {
            length = 4;
            c = 4;
            // F4 8F BF BF is U+10FFFF, the last code point.
            high = 0x8F;
        }
        // Reached by bytes that cannot start a sequence: 80 to C1 and F5 to FF.
        if (length == 0) {
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t taken = 1;
        bool good = true;
        while (taken < length) {
            if (i + taken >= n) {
                good = false;
                break;
            }
            uint8_t b = byte(i + taken);
            uint8_t lo = taken == 1 ? low : 0x80, hi = taken == 1 ? high : 0xBF;
            if (b < lo || b > hi) {
                good = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
            ++taken;
        }
        appendUtf16(out, good ? c : kReplacement);
        // Skips only the bytes that fitted, so the offending byte is read again as a new start: E2
        // 82 41 gives one U+FFFD and then "A".
        i += taken;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i
            // passes over its second half.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
