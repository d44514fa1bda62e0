// The rules for login names, passwords and character names, and the level table.
#include "server/ServerContext.h"
#include "server/accounts/Credentials.h"
#include "server/characters/CharacterNames.h"
#include "server/characters/Progression.h"

#include <gtest/gtest.h>

namespace kav::server {
namespace {

// Runs tables of sample inputs and generated values through the rule functions, and checks level
// gains and the host the server advertises. The generators are held to the same validators that
// judge typed input, so a change to a rule that its generator does not follow shows up here. No
// server is started; the host cases only build a ServerContext from a config.
TEST(Credentials, UserNamesAndPasswords) {
    // The lengths sit on the limits: 3 characters are too few for a name and 4 are enough, 6 pass
    // as a password, 16 pass for both and 17 for neither. The accented sample takes 8 bytes, a
    // length that would fit, so it is refused for its characters.
    struct Case {
        const char* text;
        bool name, password;
    } cases[] = {
        {"abc", false, false},
        {"abcd", true, false},
        {"abcdef", true, true},
        {"Under_score_16ch", true, true},
        {"seventeen_chars_x", false, false},
        {"with space", false, false},
        {"p@ss!word", false, true},
        {"tab\there", false, false},
        {"\xC3\xA9t\xC3\xA9t\xC3\xA9", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validUserName(c.text), c.name) << c.text;
        EXPECT_EQ(validPassword(c.text), c.password) << c.text;
    }
}

TEST(Credentials, GeneratedOnesFollowTheRules) {
    // The results are random, so one draw would prove little.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(validUserName(generatedUserName()));
        EXPECT_TRUE(validPassword(generatedPassword()));
    }
}

TEST(CharacterNames, RandomNamesAreValid) {
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(cleanCharacterName(randomCharacterName(false)).has_value());
        EXPECT_TRUE(cleanCharacterName(randomCharacterName(true)).has_value());
    }
}

TEST(CharacterNames, CleaningTrimsSpacesOnly) {
    EXPECT_EQ(cleanCharacterName("  Ab c "), "Ab c");
    EXPECT_FALSE(cleanCharacterName("\xE2\x80\xA8").has_value()) << "line separator";
    EXPECT_FALSE(cleanCharacterName("\xED\xA0\x80").has_value()) << "surrogate";
    EXPECT_FALSE(cleanCharacterName("\xF4\x90\x80\x80").has_value()) << "beyond U+10FFFF";
    EXPECT_TRUE(cleanCharacterName("\xF0\x9F\x98\x80").has_value()) << "four-byte character";
}

TEST(Progression, ExperienceRaisesLevelsAndStopsAtTheTop) {
    int level = 1;
    int64_t experience = 0;
    EXPECT_EQ(addExperience(level, experience, experienceToNext(1) - 1), 0);
    EXPECT_EQ(level, 1);
    // One point completes level 1, left one short above, and the rest exactly completes level 2:
    // two levels gained, level 3, nothing left over.
    EXPECT_EQ(addExperience(level, experience, 1 + experienceToNext(2)), 2);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(experience, 0);
    // Far more than the table needs. The return value counts only the levels really gained, from 3
    // to the top.
    EXPECT_EQ(addExperience(level, experience, int64_t(1) << 40), kMaxLevel - 3);
    EXPECT_EQ(level, kMaxLevel);
    EXPECT_LT(experience, experienceToNext(kMaxLevel));
    EXPECT_LE(lifeForLevel(kMaxLevel), 32767) << "life travels as a 16-bit number";
}

} // namespace
} // namespace kav::server

namespace kav::server {
namespace {

TEST(AdvertisedHost, IsReadyForAUrlAndNeverTheWildcard) {
    // An IPv6 address gets brackets, since its colons would otherwise run into the port of a URL.
    // One that already has them stays as it is.
    struct Case {
        const char* host;
        const char* advertised;
        const char* expected;
    } cases[] = {
        {"127.0.0.1", "", "127.0.0.1"},
        {"0.0.0.0", "", "127.0.0.1"},
        {"::", "", "127.0.0.1"},
        {"::1", "", "[::1]"},
        {"0.0.0.0", "game.example", "game.example"},
        {"0.0.0.0", "[fe80::1]", "[fe80::1]"},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        config.host = c.host;
        config.advertisedHost = c.advertised;
        ServerContext context(config);
        EXPECT_EQ(context.advertisedHost(), c.expected) << c.host << " / " << c.advertised;
    }
}

} // namespace
} // namespace kav::server
