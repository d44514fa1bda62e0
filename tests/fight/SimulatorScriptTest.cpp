// The stand-in server's fight simulator against the client's own decoder: over many seeded fights
// the scripts decode whole, steps never go back, no life drops below 0, and the loser dies last.
#include <gtest/gtest.h>

#include "hexrig/protocol/ReadBuffer.h"
#include "scenes/fight/FightScript.h"
#include "server/fight/FightScript.h"
#include "server/fight/FightSimulator.h"

namespace {

using namespace kav::server;

FighterSpec fighter(const std::string& name, int level, uint64_t seed) {
    FighterSpec f;
    f.userId = "u-" + name;
    f.name = name;
    f.level = level;
    f.head = static_cast<int>(seed % 24);
    f.life = 100 + 20 * level;
    f.attack = 10 + 3 * level;
    f.defence = 2 * level;
    f.agility = 5 + level;
    f.skills = {{6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {27, 1}, {28, 1}};
    for (int w = kFirstWeaponId; w <= kLastWeaponId; ++w) f.weapons.push_back({w, 1});
    return f;
}

TEST(SimulatorScripts, DecodeWithTheClientsDecoderAndKeepTheirInvariants) {
    const std::pair<int, int> matchUps[] = {{1, 1}, {1, 5}, {10, 3}, {30, 30}, {50, 1}};
    for (auto [leftLevel, rightLevel] : matchUps) {
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << "levels " << leftLevel << "/" << rightLevel << " seed " << seed);
            FighterSpec left = fighter("Lin", leftLevel, seed), right = fighter("Zhao", rightLevel, seed * 7);
            FightOutcome outcome = simulateFight(left, right, seed);
            FightScript script;
            script.left = {left.userId, left.name, left.level, left.head, left.life};
            script.right = {right.userId, right.name, right.level, right.head, right.life};
            script.isLost = !outcome.leftWon;
            script.winAmount = 12;
            script.loseAmount = 3;
            script.messages = outcome.messages;
            std::vector<uint8_t> bytes = encodeFightScript(script);
            ASSERT_FALSE(bytes.empty());

            ReadBuffer buffer(static_cast<uint32_t>(bytes.size()), kEndianBig);
            buffer.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
            DecodedFight fight = DecodeFightScript(buffer, false);
            EXPECT_EQ(buffer.GetRemaining(), 0u) << "the whole script is read";
            EXPECT_EQ(fight.info.leftName, "Lin");
            EXPECT_EQ(fight.info.rightName, "Zhao");
            EXPECT_EQ(fight.info.leftLife, left.life);
            EXPECT_EQ(fight.info.isLost != 0, !outcome.leftWon);
            ASSERT_EQ(fight.messages.size(), outcome.messages.size());
            ASSERT_FALSE(fight.messages.empty());

            int life[2] = {fight.info.rightLife, fight.info.leftLife}; // [leftSide]
            int previousStep = -1;
            for (size_t i = 0; i < fight.messages.size(); ++i) {
                const VideoInfo& m = fight.messages[i];
                EXPECT_GE(m.step, previousStep) << "message " << i;
                previousStep = m.step;
                EXPECT_EQ(m.leftSide, outcome.messages[i].leftSide) << "message " << i;
                int& own = life[m.leftSide ? 1 : 0];
                if (m.kind == kTageventHurt || m.kind == kTageventCritHurt) own -= m.value;
                if (m.kind == kTageventRevive) own += 1;
                ASSERT_GE(own, 0) << "message " << i;
                if (i + 1 < fight.messages.size()) {
                    EXPECT_NE(m.kind, kTageventDeath) << "message " << i;
                }
            }
            const VideoInfo& last = fight.messages.back();
            EXPECT_EQ(last.kind, kTageventDeath);
            EXPECT_EQ(last.leftSide, !outcome.leftWon) << "the loser dies";
            EXPECT_EQ(life[last.leftSide ? 1 : 0], 0) << "the loser's hurts use up its life";
        }
    }
}

} // namespace
