// Each accepted conversion is formatted on its own with a format this file builds, so nothing
// from the text itself ever reaches printf.
#include "shell/text/SafeFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Wider fields than this are not a sensible text layout; they stay literal.
constexpr int kMaxFieldWidth = 256;

// What Parse learned about one '%' sequence. A kind of 0 means the sequence is not substituted,
// and length then stays 0, so a caller must look at kind before it skips length bytes.
struct Conversion {
    size_t length = 0;  // bytes of the sequence, '%' included
    char kind = 0;      // 'd' or 's'
    std::string layout; // flags, width and precision, for 'd'
};

// Parses the sequence at format[pos] == '%'; kind 0 when it is not one we substitute.
Conversion Parse(std::string_view format, size_t pos) {
    Conversion c;
    size_t i = pos + 1;
    while (i < format.size() && std::strchr("-+ #0", format[i]) && format[i] != '\0') ++i;
    // Reads a run of digits at i and moves i past all of it. The value stops growing once it
    // exceeds 256, so a very long run cannot overflow the int, yet it still ends up too large and
    // is refused below.
    auto digits = [&](int& value) {
        size_t start = i;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            if (value <= kMaxFieldWidth) value = value * 10 + (format[i] - '0');
            ++i;
        }
        return i > start;
    };
    int width = 0, precision = 0;
    digits(width);
    if (i < format.size() && format[i] == '.') {
        ++i;
        digits(precision);
    }
    // Covers both a sequence cut off by the end of the text, as in "50%", and a field that is too
    // wide.
    if (i >= format.size() || width > kMaxFieldWidth || precision > kMaxFieldWidth) return c;
    char conversion = format[i];
    if (conversion == 'd' || conversion == 'i') {
        c.kind = 'd';
        // For "%05d" at pos 0, i stops at 3: layout becomes "05" and length 4.
        c.layout = std::string(format.substr(pos + 1, i - pos - 1));
    } else if (conversion == 's' && i == pos + 1) {
        // Plain "%s" only; with anything between, as in "%5s", the sequence stays literal.
        c.kind = 's';
    } else {
        return c;
    }
    c.length = i - pos + 1;
    return c;
}

std::string FormatNumber(const std::string& layout, long long value) {
    // The layout holds nothing but flags, digits and a dot, because Parse cut it just before the
    // conversion letter; "lld" matches the long long argument.
    std::string pattern = "%" + layout + "lld";
    char cell[2 * kMaxFieldWidth + 32];
    int n = std::snprintf(cell, sizeof cell, pattern.c_str(), value);
    if (n < 0) return std::string();
    // snprintf returns the length it needed, not what it wrote, so the copy is limited to what
    // cell holds.
    return std::string(cell, static_cast<size_t>(n) < sizeof cell ? static_cast<size_t>(n) : sizeof cell - 1);
}

} // namespace

std::string SafeFormat(std::string_view format, std::span<const long long> numbers,
                       std::span<const std::string_view> strings) {
    std::string out;
    out.reserve(format.size() + 16);
    // Numbers and strings are consumed independently: "%s %d %s" takes the first string, the first
    // number, then the second string.
    auto nextNumber = numbers.begin();
    auto nextString = strings.begin();
    size_t pos = 0;
    while (pos < format.size()) {
        char ch = format[pos];
        if (ch != '%') {
            out += ch;
            ++pos;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        Conversion c = Parse(format, pos);
        if (c.kind == 'd' && nextNumber != numbers.end()) {
            out += FormatNumber(c.layout, *nextNumber++);
            pos += c.length;
        } else if (c.kind == 's' && nextString != strings.end()) {
            // Appended straight to the output and not scanned again, so a '%' inside a value stays
            // as it is.
            out.append(nextString->data(), nextString->size());
            ++nextString;
            pos += c.length;
        } else {
            // Only the '%' is copied here; the rest of the sequence follows as ordinary characters
            // in the next rounds.
            out += '%';
            ++pos;
        }
    }
    return out;
}

std::string SafeFormat(std::string_view format, std::initializer_list<long long> numbers,
                       std::initializer_list<std::string_view> strings) {
    return SafeFormat(format, std::span<const long long>(numbers.begin(), numbers.size()),
                      std::span<const std::string_view>(strings.begin(), strings.size()));
}

std::string SafeFormat(const char* format, std::initializer_list<long long> numbers,
                       std::initializer_list<std::string_view> strings) {
    // Must come before the string_view is built, which may not be done from a null pointer.
    if (!format) return std::string();
    return SafeFormat(std::string_view(format), numbers, strings);
}
