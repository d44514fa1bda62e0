// The game server's registration group (120, 121, 122) over loopback HTTP.
#include "ServerTestSupport.h"

#include "server/characters/CharacterNames.h"

namespace kav::server::testing {
namespace {

// Checks the steps a new account takes to get a character: asking whether it has one (120),
// drawing a proposed name (122) and creating it (121). The helpers verify and create send one
// request each, check the answer's command and read its body only for status 0. Tests pair them,
// so that a refused creation is also confirmed by a later verify showing that no character was
// stored.
class CharacterCommands : public ServerFixture {
protected:
    // The -1 values mark fields that were not read, as happens when the server refuses the
    // request; they differ from a real 0 such as "no character".
    struct Verified {
        int status = -1;
        int hasCharacter = -1;
        int vip = -1;
        int supportPort = -1;
    };
    Verified verify(const Login& who, int serverId = 1) {
        auto answer = send(Target::Game, 120, registrationFields(who, {i32(serverId)}));
        EXPECT_EQ(answer->GetCommand(), 1120);
        Verified v;
        v.status = answer->GetStatus();
        if (v.status == 0) {
            ReadBuffer& in = *answer->GetBuffer();
            v.hasCharacter = in.GetChar();
            v.vip = in.GetChar();
            v.supportPort = in.GetInt();
            EXPECT_FALSE(in.HasFailed());
            EXPECT_EQ(in.GetRemaining(), 0u);
        }
        return v;
    }
    int create(const Login& who, const std::string& name, int sex = 1, int serverId = 1) {
        // The sex travels twice, as a char and as an int, and the helper sends the same value in
        // both places.
        auto answer = send(Target::Game, 121, registrationFields(who, {i32(serverId), str(name), chr(sex), i32(sex)}));
        EXPECT_EQ(answer->GetCommand(), 1121);
        // Only a successful creation carries the support port, so the statuses 1, 3, 4 and 5 are
        // returned without touching the body.
        if (answer->GetStatus() == 0) {
            ReadBuffer& in = *answer->GetBuffer();
            EXPECT_EQ(in.GetInt(), host->supportPort());
            EXPECT_EQ(in.GetRemaining(), 0u);
        }
        return answer->GetStatus();
    }
};

TEST_F(CharacterCommands, VerifyBeforeAndAfterCreation) {
    Login who = quickRegister();
    Verified before = verify(who);
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.hasCharacter, 0);
    EXPECT_EQ(before.vip, 0);
    EXPECT_EQ(before.supportPort, host->supportPort());

    EXPECT_EQ(create(who, "Hero"), 0);
    Verified after = verify(who);
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.hasCharacter, 1);
}

TEST_F(CharacterCommands, VerifyForAnotherServerIdAnswers1) {
    Login who = quickRegister();
    EXPECT_EQ(verify(who, 2).status, 1);
    EXPECT_EQ(create(who, "Hero", 1, 2), 1);
    EXPECT_EQ(verify(who).hasCharacter, 0) << "nothing was created on the wrong server";
}

TEST_F(CharacterCommands, RandomNamesAreValidAndFree) {
    Login who = quickRegister();
    Login other = quickRegister();
    for (int i = 0; i < 20; ++i) {
        auto answer = send(Target::Game, 122, registrationFields(who));
        ASSERT_EQ(answer->GetCommand(), 1122);
        ASSERT_EQ(answer->GetStatus(), 0);
        std::string name = answer->GetBuffer()->GetString();
        EXPECT_TRUE(cleanCharacterName(name).has_value()) << name;
        if (i == 0) {
            // The name is taken by the other account in the first round, so the remaining rounds
            // draw with one proposed name already in use.
            EXPECT_EQ(create(other, name), 0) << "a proposed name can be taken";
        }
    }
}

TEST_F(CharacterCommands, CreationStatuses) {
    Login first = quickRegister();
    ASSERT_EQ(create(first, "Taken"), 0);
    // The length limit counts characters and not bytes: "Ninechars" has nine and is refused, while
    // eight characters of three bytes each, 24 bytes in all, are accepted. Of the two bad
    // encodings, one has a lead byte without a continuation byte and the other spells a one-byte
    // character in two bytes.
    struct Case {
        const char* what;
        std::string name;
        int status;
    } cases[] = {
        {"name taken", "Taken", 4},
        {"name taken in another case", "tAKEN", 4},
        {"the client's untouched single space", " ", 5},
        {"empty", "", 5},
        {"nine characters", "Ninechars", 5},
        {"control character", "Bad\tName", 5},
        {"not UTF-8", "\xC3\x28", 5},
        {"overlong UTF-8", "\xC0\xAF", 5},
        {"eight characters of three bytes",
         "\xE5\xA4\xA7\xE5\xA4\xA7\xE5\xA4\xA7\xE5\xA4\xA7\xE5\xA4\xA7\xE5\xA4\xA7"
         "\xE5\xA4\xA7\xE5\xA4\xA7",
         0},
        {"spaces around are dropped", "  Spaced  ", 0},
    };
    for (const Case& c : cases) {
        // A new account for each case, so that an earlier success cannot turn the expected status
        // into 3 for a second character.
        Login who = quickRegister();
        EXPECT_EQ(create(who, c.name), c.status) << c.what;
        EXPECT_EQ(verify(who).hasCharacter, c.status == 0 ? 1 : 0) << c.what;
    }
    // Sending "Spaced" without blanks collides with the earlier "  Spaced  ", which shows that
    // names are trimmed before they are stored and compared.
    EXPECT_EQ(create(quickRegister(), "Spaced"), 4) << "stored without the spaces";
}

TEST_F(CharacterCommands, ASecondCharacterOnTheSameServerAnswers3) {
    Login who = quickRegister();
    ASSERT_EQ(create(who, "Once"), 0);
    EXPECT_EQ(create(who, "Twice"), 3);
    EXPECT_EQ(create(quickRegister(), "Twice"), 0) << "the refused name stayed free";
}

TEST_F(CharacterCommands, ABadSexIsAMalformedRequest) {
    Login who = quickRegister();
    // Tries a value out of range, two valid values that disagree, and zero. Each is rejected as
    // malformed, with command 0, and not with one of the creation statuses of 1121.
    for (auto [first, second] : {std::pair{3, 3}, std::pair{1, 2}, std::pair{0, 0}}) {
        auto answer = send(Target::Game, 121, registrationFields(who, {i32(1), str("Sexy"), chr(first), i32(second)}));
        EXPECT_EQ(answer->GetCommand(), 0);
        EXPECT_EQ(answer->GetStatus(), 1);
    }
    EXPECT_EQ(verify(who).hasCharacter, 0);
}

} // namespace
} // namespace kav::server::testing
