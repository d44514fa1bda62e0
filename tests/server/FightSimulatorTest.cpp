// The fight simulator: deterministic under a seed, and every script it writes, decoded by the
// tests' own reader, keeps the consistency rules over many seeded fights of many match-ups.
#include "FightScriptReader.h"

#include "hexrig/protocol/ReadBuffer.h"
#include "server/fight/FightScript.h"
#include "server/fight/FightSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kav::server::testing {
namespace {

// The messages of ASeededFightIsPinnedMessageByMessage's fight: weapons close up and thrown, a skill, a
// heavy blow, both sides shaking off a lethal blow, a dodge, and the death.
const char* const kPinnedFight =
    "0 3 R 0 5\n"
    "1 4 L 0 70\n"
    "2 2 L 0 7\n"
    "3 4 R 0 91\n"
    "4 1 R 0 2\n"
    "5 4 L 0 63\n"
    "6 3 L 0 2\n"
    "7 4 R 0 49\n"
    "8 7 R 0 0\n"
    "9 1 R 0 2\n"
    "10 4 L 0 17\n"
    "11 7 L 0 0\n"
    "12 3 L 1 2\n"
    "13 6 R 0 0\n"
    "14 1 R 0 2\n"
    "15 4 L 0 1\n"
    "16 8 L 0 0\n";

// Skills and weapons default to none, which gives a bare-handed fighter.
FighterSpec fighter(const char* id, int level, int life, int attack, int defence, int agility,
                    std::vector<FightSkill> skills = {}, std::vector<FightWeapon> weapons = {}) {
    FighterSpec f;
    f.userId = id;
    f.name = std::string("F") + id;
    f.level = level;
    f.head = 0;
    f.life = life;
    f.attack = attack;
    f.defence = defence;
    f.agility = agility;
    f.skills = std::move(skills);
    f.weapons = std::move(weapons);
    return f;
}

std::vector<FightSkill> allSkills() {
    std::vector<FightSkill> out;
    for (int id : kFightSkillIds) out.push_back({id, 2});
    return out;
}

// Both end ids are included.
std::vector<FightWeapon> allWeapons() {
    std::vector<FightWeapon> out;
    for (int id = kFirstWeaponId; id <= kLastWeaponId; ++id) out.push_back({id, 1});
    return out;
}

// Encodes a simulated fight and decodes it with the tests' own reader, so the checks run on the
// bytes a client would get and not on the simulator's structures. Bytes left over after decoding
// fail the test.
DecodedFight roundTrip(const FighterSpec& l, const FighterSpec& r, const FightOutcome& outcome) {
    FightScript script;
    script.left = {l.userId, l.name, l.level, l.head, l.life};
    script.right = {r.userId, r.name, r.level, r.head, r.life};
    // The outcome says whether the left side won, the script whether it lost, hence the negation.
    script.isLost = !outcome.leftWon;
    script.messages = outcome.messages;
    std::vector<uint8_t> bytes = encodeFightScript(script);
    EXPECT_FALSE(bytes.empty());
    ReadBuffer in(0, kEndianBig);
    in.Attach(bytes.data(), uint32_t(bytes.size()));
    DecodedFight decoded = readFightScript(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    return decoded;
}

TEST(FightSimulator, TheSameSeedGivesTheSameFight) {
    FighterSpec a = fighter("1", 10, 470, 84, 36, 20, allSkills(), allWeapons());
    FighterSpec b = fighter("2", 12, 530, 96, 42, 22, {{6, 1}}, {{1, 1}});
    std::vector<std::vector<FightMessage>> distinct;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        FightOutcome first = simulateFight(a, b, seed);
        FightOutcome again = simulateFight(a, b, seed);
        EXPECT_EQ(first.messages, again.messages) << "seed " << seed;
        EXPECT_EQ(first.leftWon, again.leftWon);
        // Keeps each different message list once. Of 20 seeds at least 16 must differ, which a
        // simulator that ignored its seed would fail with 1.
        if (std::find(distinct.begin(), distinct.end(), first.messages) == distinct.end())
            distinct.push_back(first.messages);
    }
    EXPECT_GT(distinct.size(), 15u) << "different seeds give different fights";
}

TEST(FightSimulator, ScriptsAreConsistentOverManySeededFights) {
    // Besides ordinary fights these cover the edges: a life of 32767, the most a signed 16-bit
    // field holds, worn down by attack 1 against defence 500, and fighters with a life of 1, for
    // whom the first hurt is already lethal.
    struct Matchup {
        const char* what;
        FighterSpec left, right;
    } matchups[] = {
        {"equal and fully armed", fighter("1", 20, 770, 144, 66, 30, allSkills(), allWeapons()),
         fighter("2", 20, 770, 144, 66, 30, allSkills(), allWeapons())},
        {"newcomers with a fork and fire rain", fighter("1", 1, 200, 30, 9, 11, {{6, 1}}, {{1, 1}}),
         fighter("2", 1, 200, 30, 9, 11, {{6, 1}}, {{1, 1}})},
        {"bare hands", fighter("1", 5, 320, 54, 21, 15), fighter("2", 5, 320, 54, 21, 15)},
        {"lopsided", fighter("1", 1, 200, 30, 9, 11),
         fighter("2", 100, 3170, 624, 306, 110, allSkills(), allWeapons())},
        {"two walls that barely scratch", fighter("1", 1, 32767, 1, 500, 0), fighter("2", 1, 32767, 1, 500, 0)},
        {"glass cannons", fighter("1", 50, 1, 5000, 0, 200, allSkills()),
         fighter("2", 50, 1, 5000, 0, 0, {}, allWeapons())},
    };
    std::map<int, int> kinds;
    std::set<int> skills, weaponSubs;
    int leftWins = 0, fights = 0;
    for (const Matchup& m : matchups) {
        for (uint64_t seed = 1; seed <= 150; ++seed) {
            FightOutcome outcome = simulateFight(m.left, m.right, seed);
            DecodedFight decoded = roundTrip(m.left, m.right, outcome);
            // Stops at the first broken script and names its match-up and seed, which are enough
            // to run that fight again.
            ASSERT_TRUE(fightIsConsistent(decoded)) << m.what << ", seed " << seed;
            // Even the two walls must come to an end, so this bounds the length of a fight that
            // ordinary damage would hardly finish.
            ASSERT_LT(outcome.messages.size(), 2000u) << m.what << ", seed " << seed;
            EXPECT_EQ(outcome.leftWon ? outcome.rightLifeLeft : outcome.leftLifeLeft, 0);
            for (const DecodedMessage& msg : decoded.messages) {
                ++kinds[msg.kind];
                if (msg.kind == 2) skills.insert(msg.value);
                if (msg.kind == 3) weaponSubs.insert(msg.sub);
            }
            leftWins += outcome.leftWon;
            ++fights;
        }
    }
    // Makes sure the 900 fights really exercised the consistency rules: a kind that never came up
    // would have passed them unnoticed. Looking up a missing kind gives 0 and so fails.
    for (int kind = 1; kind <= 9; ++kind) EXPECT_GT(kinds[kind], 0) << "kind " << kind << " never happened";
    EXPECT_EQ(skills, (std::set<int>{6, 7, 8, 9, 10, 27, 28}));
    EXPECT_EQ(weaponSubs, (std::set<int>{0, 1}));
    // Both sides must win some fights, so both values of isLost have been through the checks.
    EXPECT_GT(leftWins, 0);
    EXPECT_LT(leftWins, fights);
}

TEST(FightSimulator, TheStrongerFighterUsuallyWins) {
    FighterSpec weak = fighter("1", 1, 200, 30, 9, 11);
    FighterSpec strong = fighter("2", 30, 1070, 204, 96, 40, allSkills(), allWeapons());
    int weakWins = 0;
    // A left win adds 1; the weak fighter may take at most 4 of the 100 fights.
    for (uint64_t seed = 1; seed <= 100; ++seed) weakWins += simulateFight(weak, strong, seed).leftWon;
    EXPECT_LT(weakWins, 5);
}

// The messages as one line each: "step kind side sub value", side L or R.
std::string Listing(const std::vector<FightMessage>& messages) {
    std::string out;
    for (const FightMessage& m : messages)
        out += std::to_string(m.step) + " " + std::to_string(m.kind) + " " + (m.leftSide ? "L" : "R") + " " +
               std::to_string(m.sub) + " " + std::to_string(m.value) + "\n";
    return out;
}

TEST(FightSimulator, ASeededFightIsPinnedMessageByMessage) {
    // Any change to the rules' constants or to the order the dice are cast shows here.
    FighterSpec left = fighter("1", 3, 150, 60, 10, 15, {{7, 1}}, {{2, 1}});
    FighterSpec right = fighter("2", 3, 140, 58, 12, 18, {{28, 1}}, {{5, 1}});
    // The pinned list can be followed by hand: the left side's 150 life takes 70, 63 and 17, which
    // makes 0; it revives at 1, takes 1 and dies. The right side's 140 takes 91 and 49, then
    // revives and wins.
    FightOutcome outcome = simulateFight(left, right, 2026);
    EXPECT_EQ(Listing(outcome.messages), kPinnedFight);
}

TEST(FightSimulator, TheRandomRulesHappenAtTheirRates) {
    // Bare hands, equal agility, no defence, attack 100: a plain blow hurts 90 .. 110, a heavy one
    // 117 .. 143; 6 % of blows are dodged, 8 % of hits are critical, 20 % of blows are heavy, and
    // the first lethal blow on each side is shaken off 30 % of the time.
    const FighterSpec a = fighter("1", 10, 1500, 100, 0, 30), b = fighter("2", 10, 1500, 100, 0, 30);
    int blows = 0, heavy = 0, dodged = 0, hits = 0, critical = 0, firstLethal = 0, revived = 0;
    // Starting values that the first plain hurt replaces at both ends.
    int plainMin = 1 << 30, plainMax = 0;
    int64_t plainSum = 0, plainCount = 0;
    for (uint64_t seed = 1; seed <= 2000; ++seed) {
        const std::vector<FightMessage> m = simulateFight(a, b, seed).messages;
        // Counts the plain attacks of both sides together, anew for each fight.
        int attacks = 0;
        bool lethalSeen[2] = {false, false};
        for (size_t i = 0; i < m.size(); ++i) {
            // Comes before the `continue` below so that it sees the whole fight, also past the
            // thirtieth blow. A side's first revive or death tells how its first lethal blow
            // ended; a death after a revive is not counted, since the 30 % applies to the first
            // one only.
            if (m[i].kind == kFightRevive || m[i].kind == kFightDeath) {
                bool& seen = lethalSeen[m[i].leftSide ? 0 : 1];
                if (!seen) {
                    seen = true;
                    ++firstLethal;
                    revived += m[i].kind == kFightRevive;
                }
            }
            // The order of the conditions matters: `attacks` goes up only for plain attacks, and
            // the 31st and later ones are left out of the rates.
            if (m[i].kind != kFightPlainAttack || ++attacks > 30 || i + 1 >= m.size()) continue; // before sudden death
            ++blows;
            const bool isHeavy = m[i].value == 2;
            heavy += isHeavy;
            // The message right after a blow is its result, either a dodge or a hurt.
            const FightMessage& answer = m[i + 1];
            if (answer.kind == kFightDodge) {
                ++dodged;
                continue;
            }
            // Critical hits are measured against the blows that landed, not against all blows, so
            // dodges have to leave the loop before this.
            ++hits;
            critical += answer.kind == kFightCritHurt;
            // A lethal hurt is cut to the life that was left, so it may be far below 90 and would
            // spoil the minimum and the mean. It is known by the revive or death that follows the
            // hurt.
            const bool lethal = i + 2 < m.size() && (m[i + 2].kind == kFightRevive || m[i + 2].kind == kFightDeath);
            if (answer.kind == kFightHurt && !isHeavy && !lethal) {
                plainMin = std::min(plainMin, answer.value);
                plainMax = std::max(plainMax, answer.value);
                plainSum += answer.value;
                ++plainCount;
            }
        }
    }
    // Stops here if the sample is too small for the rates to mean anything.
    ASSERT_GT(blows, 20000);
    // Four standard deviations of a rate seen `n` times: the seeds are fixed, the margin is for
    // the rules, not for luck.
    auto margin = [](double rate, int n) { return 4 * std::sqrt(rate * (1 - rate) / n); };
    EXPECT_NEAR(double(heavy) / blows, 0.20, margin(0.20, blows));
    EXPECT_NEAR(double(dodged) / blows, 0.06, margin(0.06, blows));
    EXPECT_NEAR(double(critical) / hits, 0.08, margin(0.08, hits));
    EXPECT_NEAR(double(revived) / firstLethal, 0.30, margin(0.30, firstLethal));
    // Exact on purpose: the range must not be exceeded, and both of its ends must be reached.
    EXPECT_EQ(plainMin, 90);
    EXPECT_EQ(plainMax, 110);
    // The two ends alone would not notice a lopsided spread between them; the mean does.
    EXPECT_NEAR(double(plainSum) / plainCount, 100.0, 0.5);
}

TEST(FightScript, LevelUpAndGoodsDropFieldsFollowTheMessages) {
    FightScript script;
    script.left = {"100158", "Left", 3, 0, 290};
    script.right = {"100217", "Right", 2, 12, 260};
    // Left strikes, right loses its whole life of 260 and dies, so the script also passes the
    // consistency rules with isLost at 0.
    script.messages = {{0, 1, true, 0, 1}, {1, 4, false, 0, 260}, {2, 8, false, 0, 0}};
    // The percent sign has to come through as plain text.
    script.levelUpText = "Level up! 100% done";
    script.bossFight = true;
    script.goodsDropText = "A fork";
    std::vector<uint8_t> bytes = encodeFightScript(script);
    ReadBuffer in(0, kEndianBig);
    in.Attach(bytes.data(), uint32_t(bytes.size()));
    DecodedFight f = readFightScript(in);
    EXPECT_EQ(f.left.id, "100158");
    EXPECT_EQ(f.right.head, 12);
    ASSERT_EQ(f.messages.size(), 3u);
    EXPECT_TRUE(fightIsConsistent(f));
    EXPECT_EQ(f.levelUpText, "Level up! 100% done");
    // The reader stops after the level-up text, so the goods flag and its text are read here, in
    // the order they were written.
    EXPECT_EQ(in.GetChar(), 1);
    EXPECT_EQ(in.GetString(), "A fork");
    EXPECT_EQ(in.GetRemaining(), 0u);
}

} // namespace
} // namespace kav::server::testing
