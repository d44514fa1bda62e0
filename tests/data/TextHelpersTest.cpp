// Counting and cutting UTF-8 text, and filling text placeholders with numbers only.
#include "shell/text/SafeFormat.h"
#include "shell/text/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The length is asked of the first byte alone: "\xF8" has no continuation bytes after it and still
// expects 5.
struct FirstByteCase {
    const char* bytes;
    int length;
};

TEST(Utf8, CharacterLengthFromFirstByte) {
    // Bytes that cannot begin a character (0x80, 0xBF, 0xFE, 0xFF) and the terminator of "" expect
    // 1, so code that steps by the result still moves forward.
    const FirstByteCase cases[] = {
        {"A", 1},    {"\x7F", 1}, {"\xC3\xA9", 2}, {"\xE5\xAD\x97", 3}, {"\xF0\x9F\x98\x80", 4},
        {"\xF8", 5}, {"\xFC", 6}, {"\x80", 1},     {"\xBF", 1},         {"\xFE", 1},
        {"\xFF", 1}, {"", 1},
    };
    for (const FirstByteCase& c : cases) {
        // The cast keeps a failing byte readable: 0xC3 prints as 195 even where char is signed.
        EXPECT_EQ(StrUtil::charCountOfUTF8(c.bytes), c.length) << int(static_cast<unsigned char>(c.bytes[0]));
        EXPECT_EQ(charCountOfUTF8(c.bytes), c.length);
    }
    // Null is the one input that expects 0; an empty string expects 1.
    EXPECT_EQ(charCountOfUTF8(nullptr), 0);
}

struct LengthCase {
    std::string text;
    int characters;
};

TEST(Utf8, LengthCountsWholeCharacters) {
    // A character counts once its last byte is there: five bytes E5 AD 97 E5 AD hold one whole
    // character and two thirds of another, so 1. The text with a zero byte needs its explicit size
    // 3, or the constructor would stop after "a".
    const LengthCase cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9", 2},
        {"a\xC3", 1}, // second character cut short
        {"\xE5\xAD\x97\xE5\xAD", 1},
        {"\xF0\x9F\x98\x80x", 2},
        {"\x80\x80", 2}, // stray continuation bytes count one each
        {std::string("a\0b", 3), 3},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(StrUtil::UTF8Length(c.text), c.characters) << c.text;
        EXPECT_EQ(UTF8Length(c.text), c.characters);
    }
}

struct SubCase {
    std::string text;
    int start;
    int count;
    std::string expected;
};

TEST(Utf8, SubStringByCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and both b
    // and c are hex digits.
    const std::string aebc =
        "a\xC3\xA9"
        "bc";
    // Start and count are in characters, not bytes: from 1 for 2 skips the one-byte "a" and copies
    // three bytes, the two of C3 A9 and "b". The last case would overflow an int if start and
    // count were added.
    const SubCase cases[] = {
        {aebc, 1, 2,
         "\xC3\xA9"
         "b"},
        {"abc", 2, 5, "c"},
        {"abc", 3, 1, ""},
        {"abc", 7, 1, ""},
        {"abc", 0, 0, ""},
        {"abc", 1, -2, ""},
        {aebc, 0, 4, aebc},
        {"a\xC3", 0, 5, "a"}, // the cut character is never copied
        {"x\xE5\xAD\x97y", 1, 1, "\xE5\xAD\x97"},
        {"abc", 2147483647, 2147483647, ""},
    };
    for (const SubCase& c : cases) {
        EXPECT_EQ(StrUtil::getSubString(c.text, c.start, c.count), c.expected)
            << c.text << " " << c.start << " " << c.count;
    }
    // With a single number it is the count from the beginning, not the start, which would have
    // given "bc".
    EXPECT_EQ(StrUtil::getSubString(std::string(aebc), 2), "a\xC3\xA9");
}

struct FormatCase {
    const char* format;
    std::vector<long long> numbers;
    std::vector<std::string_view> strings;
    std::string expected;
};

TEST(SafeFormatting, OnlyIntegerConversionsAreFilled) {
    // Numbers and strings are used up separately: in "%s%n" the piece fills %s and the 1 stays
    // unused. A placeholder that is not filled is copied out as written, as is the second %d when
    // there is one number. 2147483647 * 4 = 8589934588 does not fit 32 bits and must still print
    // whole.
    const FormatCase cases[] = {
        {"LV%d", {3}, {}, "LV3"},
        {"%d%%", {5}, {}, "5%"},
        {"%s%n", {}, {}, "%s%n"},
        {"%s%n", {1}, {"piece"}, "piece%n"},
        {"%i and %d", {-4, 12}, {}, "-4 and 12"},
        {"%05d|%-3d|%+d", {42, 7, 9}, {}, "00042|7  |+9"},
        {"%.3d", {5}, {}, "005"},
        {"%d %d", {1}, {}, "1 %d"},
        {"%x %u %ld %c %p %f", {1, 2, 3, 4, 5, 6}, {}, "%x %u %ld %c %p %f"},
        {"%999d", {1}, {}, "%999d"},
        {"%*d", {1, 2}, {}, "%*d"},
        {"%-10s", {}, {"a"}, "%-10s"},
        {"100%", {}, {}, "100%"},
        {"%", {1}, {}, "%"},
        {"get %s x%d", {3}, {"stone"}, "get stone x3"},
        {"%d", {2147483647LL * 4}, {}, "8589934588"},
        {"", {1}, {}, ""},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(SafeFormat(c.format, c.numbers, c.strings), c.expected) << c.format;
    EXPECT_EQ(SafeFormat(static_cast<const char*>(nullptr), {1}), "");
    EXPECT_EQ(SafeFormat(std::string("LV%d"), {8}), "LV8");
}

} // namespace
