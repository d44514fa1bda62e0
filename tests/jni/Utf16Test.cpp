// Text crossing to and from Java: valid UTF-8 unchanged, any bad byte replaced, never failing.
#include <gtest/gtest.h>

#include "stage/phone/Utf16.h"

// Tables of good and bad text go through utf8ToUtf16 and utf16ToUtf8 separately, and the last test
// chains the two. They pin how many U+FFFD a bad sequence yields: a character cut short after a
// valid beginning gives one, while bytes that can begin no valid character give one each. Thus E9
// 87 gives one and ED A0 80 gives three.
TEST(Utf16Test, Utf8ToUtf16ReplacesBadSequences) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two, three and four bytes", "é金🎉", u"é金\U0001F389"},
        {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"FF FE",
         "a\xFF\xFE"
         "b",
         u"a\uFFFD\uFFFDb"},
        {"overlong zero C0 80", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"encoded surrogate ED A0 80", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"cut three-byte character", "\xE9\x87", u"\uFFFD"},
        {"cut four-byte character then ascii",
         "\xF0\x9F\x8E"
         "x",
         u"\uFFFDx"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation",
         "\x80"
         "a",
         u"\uFFFDa"},
        {"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf16Test, Utf16ToUtf8ReplacesLoneSurrogates) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"pair", u"\U0001F4CD", "📍"},
        {"lone high", std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"},
        {"lone low", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
        {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"zero", std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    // EF BF BD is U+FFFD in UTF-8. A lone D83D before "x" becomes those three bytes and the "x" is
    // kept, while a reversed pair counts as two lone halves.
    for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

TEST(Utf16Test, EveryByteSequenceOfLengthTwoSurvivesAndValidTextRoundTrips) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            // The first pass may replace bytes, but its result is valid text, so a second pass
            // must not change it. FF 61 becomes EF BF BD 61 and then stays so.
            std::string back = utf16ToUtf8(utf8ToUtf16(bytes));
            EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(back)), back);
        }
    const std::string valid = "Kav 金币 +5 🎉 ok";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(valid)), valid);
}
