// The daily reward (35) over loopback HTTP: once a day per character, growing for five days in a
// row, the answer's text saying whether it was given, and never twice for requests at once.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/hub/DailyReward.h"
#include "server/storage/Database.h"

#include <thread>

namespace kav::server::testing {
namespace {

// 86400 seconds. It is 64-bit so that products such as 20000 * kDay are worked out in the same
// width as the clock.
constexpr int64_t kDay = 24 * 3600;

class DailyReward : public ServerFixture {
protected:
    // Status 0 means the gift was given, 1 that today's was already taken, 2 that there is no
    // character to give it to.
    struct Claim {
        int status = -1;
        std::string text;
    };
    // Sends command 35 and expects its answer, 1035. The text must be the whole body, so a failed
    // read or a leftover byte fails the calling test.
    Claim claim(const Login& who) {
        auto answer = send(Target::Game, 35, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1035);
        Claim c{answer->GetStatus(), answer->GetBuffer()->GetString()};
        EXPECT_FALSE(answer->GetBuffer()->HasFailed());
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u);
        return c;
    }
    // The character's two currencies as stored.
    std::pair<int64_t, int64_t> balances(const Login& who) {
        // Opens the database file itself, so the figures are what the server has committed and not
        // what an answer claims.
        std::unique_ptr<Database> db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        // EXPECT does not stop the function, so the return below still has to handle a missing
        // character.
        EXPECT_TRUE(c.has_value());
        return c ? std::pair{c->coins, c->gold} : std::pair<int64_t, int64_t>{0, 0};
    }
};

TEST_F(DailyReward, TheGiftGrowsForFiveDaysInARowAndStartsAgainAfterAGap) {
    now = 20000 * kDay + 3600; // early in a day
    Login me = quickRegister();
    createCharacter(me, "Daily");
    struct Step {
        // Counted from the step before, not from the start. The third step's 82739 seconds lead
        // from 01:01:00 to 23:59:59, still the same day; one second more is midnight and day 2.
        // The last step skips a whole day, which breaks the row.
        int64_t advance; // seconds before the claim
        int status;
        std::string text;
        // The text's "gold" is stored in coins and its "gems" in gold: day 1 adds 20 to coins and
        // 5 to gold.
        int64_t coins, gold; // added by this claim
    } steps[] = {
        {0, 0, "Daily reward, day 1: 20 gold and 5 gems. Come back tomorrow for more!", 20, 5},
        {60, 1, "You have already claimed today's reward. Come back tomorrow!", 0, 0},
        {kDay - 3600 - 60 - 1, 1, "You have already claimed today's reward. Come back tomorrow!", 0, 0},
        {1, 0, "Daily reward, day 2: 30 gold and 10 gems. Come back tomorrow for more!", 30, 10},
        {kDay, 0, "Daily reward, day 3: 50 gold and 20 gems. Come back tomorrow for more!", 50, 20},
        {kDay, 0, "Daily reward, day 4: 70 gold and 40 gems. Come back tomorrow for more!", 70, 40},
        {kDay, 0, "Daily reward, day 5: 100 gold and 80 gems.", 100, 80},
        {kDay, 0, "Daily reward, day 6: 100 gold and 80 gems.", 100, 80},
        {2 * kDay, 0, "Daily reward, day 1: 20 gold and 5 gems. Come back tomorrow for more!", 20, 5},
    };
    auto [coins, gold] = balances(me);
    EXPECT_EQ(coins, kStartingCoins);
    EXPECT_EQ(gold, kStartingGold);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        now += s.advance;
        Claim c = claim(me);
        EXPECT_EQ(c.status, s.status) << "step " << i;
        EXPECT_EQ(c.text, s.text) << "step " << i;
        auto [afterCoins, afterGold] = balances(me);
        EXPECT_EQ(afterCoins - coins, s.coins) << "step " << i;
        EXPECT_EQ(afterGold - gold, s.gold) << "step " << i;
        // Carried forward so that each step measures only its own claim; a refused one must add 0
        // to both.
        coins = afterCoins;
        gold = afterGold;
    }
}

TEST_F(DailyReward, EachCharacterHasItsOwnDay) {
    Login me = quickRegister(), other = quickRegister();
    createCharacter(me, "First");
    createCharacter(other, "Second");
    EXPECT_EQ(claim(me).status, 0);
    EXPECT_EQ(claim(other).status, 0);
    // Claimed after the other character's gift, so that claim must not have reopened this one's
    // day.
    EXPECT_EQ(claim(me).status, 1);
}

TEST_F(DailyReward, APlayerWithoutACharacterIsToldSo) {
    Login me = quickRegister();
    Claim c = claim(me);
    EXPECT_EQ(c.status, 2);
    EXPECT_FALSE(c.text.empty());
}

TEST_F(DailyReward, ClaimsAtTheSameTimeGiveTheGiftOnce) {
    Login me = quickRegister();
    createCharacter(me, "Eager");
    auto [coins, gold] = balances(me);
    constexpr int kClients = 6;
    // Each thread writes only its own element, so no lock is needed. An answer other than HTTP 200
    // leaves -1, which makes the counts below fall short of six.
    std::vector<int> statuses(kClients, -1);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        // `i` is copied because the loop changes it while the threads run.
        clients.emplace_back([&, i] {
            std::vector<uint8_t> bytes = packet(35, sessionFields(me));
            HttpAnswer answer = postRaw(Target::Game, std::string(bytes.begin(), bytes.end()));
            if (answer.httpStatus == 200) statuses[i] = answer.package()->GetStatus();
        });
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 1), kClients - 1);
    auto [afterCoins, afterGold] = balances(me);
    // The statuses alone would not show a gift credited twice, so the stored sums are compared
    // too.
    EXPECT_EQ(afterCoins - coins, 20);
    EXPECT_EQ(afterGold - gold, 5);
}

// Days are rounded down, also before 1970: -1 belongs to day -1, where plain integer division
// would give 0, and -86401 belongs to day -2.
TEST(DailyRewardRule, DaysAreUtcDaysOfTheServerClock) {
    struct Case {
        int64_t seconds, day;
    } cases[] = {{0, 0}, {kDay - 1, 0}, {kDay, 1}, {-1, -1}, {-kDay, -1}, {-kDay - 1, -2}};
    for (const Case& c : cases) EXPECT_EQ(rewardDayOf(c.seconds), c.day) << c.seconds;
    // Days outside the table take its nearest end: 0 gives the first day's gift, 1000 the fifth
    // day's.
    EXPECT_EQ(dailyGiftForDay(0).coins, 20);
    EXPECT_EQ(dailyGiftForDay(1000).gold, 80);
}

} // namespace
} // namespace kav::server::testing
