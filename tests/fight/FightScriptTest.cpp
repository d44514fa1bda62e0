// Decoding of fight scripts into GameData: the guide fight, the message block length, the side
// byte and the result flags that depend on the fight source.
#include "FightScriptBuilder.h"
#include "data/GameData.h"
#include "scenes/fight/FightScript.h"
#include "scenes/fight/GuideFightScript.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Most tests build an answer in memory, decode it through GameData and compare the stored fields;
// a few call the decoder directly to see where the read position ends up. The source has to be set
// before decoding, because it decides whether goods-drop fields are read. Decoding replaces the
// messages and fighters of the previous fight, but a field the answer doesn't carry keeps its old
// value. The guide fight is a constant byte array that takes the same way through the decoder.
int CodePoints(const std::string& utf8) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a name of three
    // characters with three bytes each counts as 3, not 9.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The side is an int here, not a bool, so that a test can send bytes such as 2 or -1.
ScriptMessage Msg(int step, int kind, int side = 1, int sub = 0, int value = 0) {
    return ScriptMessage{step, kind, side, sub, value};
}

TEST(GuideFightScript, DecodesEighteenStepsEndingInTheRightFightersDeath) {
    GameData data;
    data.setSource(kFightSourceChallenge);
    data.getGuideFightData();

    FightingInfo info = data.getFightingInfo();
    EXPECT_EQ(info.leftId, "100158");
    EXPECT_EQ(CodePoints(info.leftName), 3);
    EXPECT_EQ(info.leftLevel, 100);
    EXPECT_EQ(info.leftHead, 0);
    EXPECT_EQ(info.leftLife, 506);
    EXPECT_EQ(info.rightId, "100217");
    EXPECT_EQ(CodePoints(info.rightName), 3);
    EXPECT_EQ(info.rightLevel, 44);
    EXPECT_EQ(info.rightHead, 0);
    EXPECT_EQ(info.rightLife, 208);
    EXPECT_EQ(info.isLost, 0);
    EXPECT_EQ(info.winAmount, 6);
    EXPECT_EQ(info.loseAmount, 0);
    EXPECT_FALSE(data.getUpgrade());

    std::vector<VideoInfo> messages = data.getVideoInfo();
    ASSERT_EQ(messages.size(), 18u);
    // Step and index agree throughout, so each message is a step of its own and no two start
    // together.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(messages[i].step, i);
    EXPECT_EQ(messages[17].kind, kTageventDeath);
    EXPECT_FALSE(messages[17].leftSide);
    // A few rows of the table, including the one ranged weapon attack.
    EXPECT_EQ(messages[0].kind, kTageventSkillAtk);
    EXPECT_EQ(messages[0].value, 10);
    EXPECT_EQ(messages[9].kind, kTageventCritHurt);
    EXPECT_EQ(messages[9].value, 132);
    EXPECT_EQ(messages[15].kind, kTageventWeaponAtk);
    EXPECT_TRUE(messages[15].leftSide);
    EXPECT_EQ(messages[15].sub, 1);
    EXPECT_EQ(messages[15].value, 1);
    EXPECT_EQ(data.m_guideBuffer, nullptr); // the temporary buffer is gone
}

TEST(GuideFightScript, IsTheWholeConstantArrayWithNothingLeftOver) {
    std::span<const unsigned char> bytes = GuideFightScriptBytes();
    EXPECT_EQ(bytes.size(), 248u);
    ReadBuffer buffer(0, kEndianBig);
    buffer.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    DecodedFight fight = DecodeFightScript(buffer, false);
    EXPECT_EQ(fight.messages.size(), 18u);
    // A read position at the very end shows that no byte is left over; the failure flag below
    // shows that none was missing either. The 18 records take 18 * 11 = 198 of the 248 bytes.
    EXPECT_EQ(buffer.GetPos(), bytes.size());
    EXPECT_FALSE(buffer.HasFailed());
}

// The message block's length field, and where the level-up flag is read after it.
struct LengthCase {
    const char* name;
    int32_t length;
    int records;    // records written into the block
    int extraBytes; // bytes of a part record written after them
    size_t expectMessages;
    bool expectUpgrade; // the level-up flag (1, with a text) is found where it belongs
};

class MessageBlockLength : public ::testing::TestWithParam<LengthCase> {};

// The length field decides where the level-up flag is looked for. Zero and negative lengths mean
// an empty block with the flag right behind the field. With 15, one record of 11 bytes is read and
// the other 4 are skipped.
TEST_P(MessageBlockLength, ReadsOnlyWholeRecordsInsideTheBlock) {
    const LengthCase& c = GetParam();
    ScriptContent content;
    for (int i = 0; i < c.records; ++i) content.messages.push_back(Msg(i, kTageventComAtk));
    // The filler is not zero, so a decoder that failed to skip it would start the flag and the
    // text in the wrong place and the comparison with "up" would fail.
    content.extraMessageBytes.assign(c.extraBytes, 0xAB);
    content.messagesLength = c.length;
    content.upgradeText = "up";
    auto buffer = ScriptBuffer(BuildFightScript(content));

    GameData data;
    data.setFightInfo(buffer.get());
    EXPECT_EQ(data.getVideoInfo().size(), c.expectMessages);
    EXPECT_EQ(data.getUpgrade(), c.expectUpgrade);
    if (c.expectUpgrade) {
        EXPECT_EQ(data.getUpgradeinfo(), "up");
    }
}

// With a length of 22 and a single record, the block claims 11 bytes more than were written and
// swallows the flag and its text, so no level-up is found. The names become part of the test names
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBlockLength,
    ::testing::Values(LengthCase{"zero", 0, 0, 0, 0, true}, LengthCase{"negative", -11, 0, 0, 0, true},
                      LengthCase{"most_negative", INT32_MIN, 0, 0, 0, true}, LengthCase{"exact", 33, 3, 0, 3, true},
                      LengthCase{"part_record_after_one", 15, 1, 4, 1, true},
                      // Far longer than the answer: the two records there are, then the end of the bytes.
                      LengthCase{"far_too_long", INT32_MAX, 2, 0, 2, false},
                      LengthCase{"cut_inside_a_record", 22, 1, 0, 1, false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(FightScriptDecoding, AnySideByteOtherThanZeroIsTheLeftFighter) {
    ScriptContent content;
    content.messages = {Msg(0, kTageventHurt, 0), Msg(1, kTageventHurt, 1), Msg(2, kTageventHurt, 2),
                        Msg(3, kTageventHurt, -1)};
    auto buffer = ScriptBuffer(BuildFightScript(content));
    GameData data;
    data.setFightInfo(buffer.get());
    std::vector<VideoInfo> messages = data.getVideoInfo();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_FALSE(messages[0].leftSide);
    EXPECT_TRUE(messages[1].leftSide);
    EXPECT_TRUE(messages[2].leftSide);
    EXPECT_TRUE(messages[3].leftSide);
}

// The fields have different widths, and each must be widened with its sign. Read as unsigned, the
// head byte of -5 would become 251 and the two-byte life of -10 would become 65526.
TEST(FightScriptDecoding, SignedFieldsKeepTheirSign) {
    ScriptContent content;
    content.leftLevel = -3;
    content.rightHead = -5;
    content.rightLife = -10;
    content.messages = {Msg(-1, 42, 1, -2, INT32_MIN)};
    auto buffer = ScriptBuffer(BuildFightScript(content));
    GameData data;
    data.setFightInfo(buffer.get());
    FightingInfo info = data.getFightingInfo();
    EXPECT_EQ(info.leftLevel, -3);
    EXPECT_EQ(info.rightHead, -5);
    EXPECT_EQ(info.rightLife, -10);
    VideoInfo m = data.getVideoInfo().at(0);
    EXPECT_EQ(m.step, -1);
    EXPECT_EQ(m.kind, 42); // decoded like any other; only playing it logs
    EXPECT_EQ(m.sub, -2);
    EXPECT_EQ(m.value, INT32_MIN);
}

TEST(FightScriptDecoding, GoodsDropFieldsBelongToBossFightsOnly) {
    // One GameData goes through all three fights, since the test is about what stays from one to
    // the next.
    GameData data;

    ScriptContent boss;
    boss.goodsDrop = std::optional<std::string>("a sword");
    data.setSource(kFightSourceBoss);
    auto bossBuffer = ScriptBuffer(BuildFightScript(boss));
    data.setFightInfo(bossBuffer.get());
    EXPECT_TRUE(data.getisGoodsDrop());
    EXPECT_EQ(data.getGoodsDropinfo(), "a sword");
    // Nothing remains, so the boss fight has read both the flag and the text.
    EXPECT_EQ(bossBuffer->GetRemaining(), 0u);

    // A challenge whose answer happens to carry the same bytes: they are not read, and the
    // boss fight's flag and text stay.
    ScriptContent challenge;
    // This sets the outer optional and leaves the inner one empty, so the answer ends in a single
    // flag byte of 0. That is the one byte still unread below.
    challenge.goodsDrop = std::optional<std::string>();
    data.setSource(kFightSourceChallenge);
    auto challengeBuffer = ScriptBuffer(BuildFightScript(challenge));
    data.setFightInfo(challengeBuffer.get());
    EXPECT_EQ(challengeBuffer->GetRemaining(), 1u);
    EXPECT_TRUE(data.getisGoodsDrop());
    EXPECT_EQ(data.getGoodsDropinfo(), "a sword");

    // The next boss fight without a drop clears the flag; the old text is not overwritten.
    data.setSource(kFightSourceBoss);
    // The same bytes as for the challenge, now decoded for a boss: only the source makes the
    // difference.
    auto noDrop = ScriptBuffer(BuildFightScript(challenge));
    data.setFightInfo(noDrop.get());
    EXPECT_FALSE(data.getisGoodsDrop());
}

// The texts hold printf patterns. Used as a format string anywhere on the way, "%s" and "%n" would
// read or write through arguments that don't exist, and "%%" would shrink to "%".
TEST(FightScriptDecoding, TextsAreStoredAsReceived) {
    ScriptContent content;
    content.upgradeText = std::make_optional<std::string>("100% up %s%n");
    content.goodsDrop = std::optional<std::string>("%d%%");
    auto buffer = ScriptBuffer(BuildFightScript(content));
    GameData data;
    data.setSource(kFightSourceBoss);
    data.setFightInfo(buffer.get());
    EXPECT_TRUE(data.getUpgrade());
    EXPECT_EQ(data.getUpgradeinfo(), "100% up %s%n");
    EXPECT_EQ(data.getGoodsDropinfo(), "%d%%");
}

TEST(FightScriptDecoding, ANewFightReplacesTheMessagesOfTheLastOne) {
    GameData data;
    // Leaves 18 messages behind, so appending instead of replacing would give 19 below.
    data.getGuideFightData();
    ScriptContent content;
    content.messages = {Msg(0, kTageventDeath)};
    content.leftName = "Next";
    auto buffer = ScriptBuffer(BuildFightScript(content));
    data.setFightInfo(buffer.get());
    EXPECT_EQ(data.getVideoInfo().size(), 1u);
    EXPECT_EQ(data.getFightingInfo().leftName, "Next");
}

TEST(FightScriptDecoding, CutShortOrEmptyBytesGiveAnEmptyFight) {
    std::vector<uint8_t> whole = BuildFightScript(ScriptContent{});
    // The last cut removes just one byte, the level-up flag, so even an answer that lacks only its
    // end is covered.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, whole.size() / 2, whole.size() - 1}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        auto buffer = ScriptBuffer(part);
        DecodedFight fight = DecodeFightScript(*buffer, true);
        EXPECT_TRUE(fight.messages.empty()) << cut;
        // After running out of bytes the position stands at the end, so no later read can pick up
        // stray bytes from the middle.
        EXPECT_EQ(buffer->GetPos(), buffer->GetSize()) << cut;
    }
    GameData data;
    // A null buffer is accepted and gives a fight without messages.
    data.setFightInfo(nullptr);
    EXPECT_TRUE(data.getVideoInfo().empty());
}

} // namespace
