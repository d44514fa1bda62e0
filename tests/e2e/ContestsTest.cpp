// End to end on the driven program against its embedded servers: from the hub into the hero tower
// and a floor fought inside it (again until one is won), the podium award that the first floor
// beaten leaves, claimed once; a challenge fought; a hill taken from its computer king and its
// yield collected; and the journal listing these events with the newest fight replayed over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "EntryPath.h"

namespace e2e {
namespace {

// The hub's buttons: the arena's list with the challenge (40) and the tower (41), the podium,
// the journal.
constexpr int kArenaBuilding = 10;
constexpr int kChallengeEntry = 40;
constexpr int kTowerEntry = 41;
constexpr int kPodiumButton = 12;
constexpr int kJournalButton = 3;
// The challenge screen's table and pop-up choice, the settlement's close button.
constexpr int kChallengeTable = 10001;
constexpr int kFightChoice = 50;
constexpr int kSettlementClose = 53;
// The fight scene's skip button.
constexpr int kSkipButton = 3;
// Tables of the podium and the journal.
constexpr int kListTable = 10001;
constexpr int kHillButton = 18;
constexpr int kTournamentButton = 15;
constexpr int kTournamentState = 501, kTournamentApply = 504;
// Game server commands and their answers.
constexpr int kHills = 600, kHillCollect = 601, kHillChallenge = 602;
constexpr int kTowers = 250, kEnterTower = 251, kTowerFight = 252;
constexpr int kAwards = 200, kClaim = 201;
constexpr int kJournal = 42, kReplay = 43;
// A fight of the stand-in server lasts well under this (virtual seconds).
constexpr double kFightLimitSeconds = 240;
// Floors fought at most until one is won (the first guardian is as strong as a newcomer).
constexpr int kFloorAttempts = 12;
// Hill challenges at most until the weakest hill is taken, and the wait for one yield (seconds).
// Fights follow a fresh seed each run and a newcomer loses many of them to the king: ten in a row
// were now and then all lost, which failed the test for nothing.
constexpr int kHillAttempts = 30;
constexpr double kYieldSeconds = 15 * 60 + 5;

const json& screenNode(const json& tree) {
    static const json none;
    if (!tree.is_object() || !tree.contains("tree")) return none;
    const json& children = tree["tree"]["children"];
    return children.is_array() && !children.empty() ? children[0] : none;
}

class Contests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(data.path().empty());
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));
        kav->takeNet();
    }

    // Runs the virtual clock until no fight scene lies over the screen.
    void watchFightToItsEnd() {
        double waited = 0;
        for (;;) {
            kav->advance(1);
            waited += 1;
            json tree = kav->tree();
            if (!findNode(screenNode(tree), withClass("FightLayer"))) return;
            ASSERT_LT(waited, kFightLimitSeconds) << "the fight did not end";
        }
    }

    void openFromHub(int tag, const std::string& screen) {
        kav->expectOk({{"cmd", "tap"}, {"tag", tag}});
        kav->settle();
        ASSERT_EQ(kav->screen(), screen);
    }

    void backToHub() {
        kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav->settle();
        ASSERT_EQ(kav->screen(), "MainLayer");
    }

    // Hub → the arena's list → the tower selection → inside the free tower → floors fought until
    // one is won → back to the hub.
    void climbTheTower() {
        kav->expectOk({{"cmd", "tap"}, {"tag", kArenaBuilding}});
        ASSERT_NO_FATAL_FAILURE(openFromHub(kTowerEntry, "HeroTowerLayer"));
        std::vector<json> net = kav->takeNet();
        ASSERT_NE(expectAnswered(net, kTowers + 1000), nullptr);
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-1-towers"));

        bool won = false;
        for (int attempt = 0; attempt < kFloorAttempts && !won; ++attempt) {
            if (kav->screen() == "HeroTowerLayer") {
                kav->expectOk({{"cmd", "tap"}, {"frame", "comein.png"}});
                kav->settle();
                ASSERT_EQ(kav->screen(), "InTowerLayer");
                ASSERT_NE(expectAnswered(kav->takeNet(), kEnterTower + 1000), nullptr);
                if (attempt == 0) {
                    ASSERT_NO_FATAL_FAILURE(kav->shot("contests-2-inside"));
                }
            }
            kav->expectOk({{"cmd", "tap"}, {"frame", "makewar.png"}});
            kav->settle();
            net = kav->takeNet();
            ASSERT_NE(expectAnswered(net, kTowerFight + 1000), nullptr);
            kav->advance(1);
            json tree = kav->tree();
            const json* fight = findNode(screenNode(tree), withClass("FightLayer"));
            ASSERT_NE(fight, nullptr) << "the floor fight did not start";
            EXPECT_EQ(findNode(*fight, withTag(kSkipButton)), nullptr) << "a tower fight has no skip button";
            ASSERT_NO_FATAL_FAILURE(watchFightToItsEnd());
            tree = kav->tree();
            EXPECT_EQ(findNode(screenNode(tree), withClass("FightSettlementLayer")), nullptr)
                << "no settlement in the tower";
            const bool lost = findNode(screenNode(tree), withText("You lost and must leave the tower.")) != nullptr;
            won = findNode(screenNode(tree), withText("You beat this floor! On to the next one.")) != nullptr;
            ASSERT_TRUE(won || lost) << "neither the won nor the lost text after the floor fight";
            ASSERT_NO_FATAL_FAILURE(kav->shot(won ? "contests-3-floor-won" : "contests-3-floor-lost"));
            kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
            kav->settle();
            kav->takeNet();
            ASSERT_EQ(kav->screen(), lost ? "HeroTowerLayer" : "InTowerLayer");
        }
        ASSERT_TRUE(won) << "no floor won in " << kFloorAttempts << " fights";
        // Floor 2 waits inside; back to the selection and the hub.
        tree_ = kav->tree();
        EXPECT_NE(findNode(screenNode(tree_), withText("2")), nullptr) << "the floor did not go up";
        kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav->settle();
        ASSERT_EQ(kav->screen(), "HeroTowerLayer");
        ASSERT_NO_FATAL_FAILURE(backToHub());
    }

    // The podium lists the award of the first floor; touching it claims it, and the list asked
    // again is empty.
    void claimTheAward() {
        ASSERT_NO_FATAL_FAILURE(openFromHub(kPodiumButton, "PodiumLayer"));
        std::vector<json> net = kav->takeNet();
        const json* list = expectAnswered(net, kAwards + 1000);
        ASSERT_NE(list, nullptr);
        AnswerFields fields(bodyBytes(*list));
        ASSERT_EQ(fields.byte(), 1) << "one award waits";
        json tree = kav->tree();
        const json* table = findNode(screenNode(tree), withTag(kListTable));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(findNode(*table, withText("Challenge award")), nullptr) << "the award's title is not shown";
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-4-podium"));
        const json* row = findNode(*table, withClass("TableViewCell"));
        ASSERT_NE(row, nullptr);
        const json at = centreOf(*row);
        kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
        kav->settle();
        net = kav->takeNet();
        ASSERT_NE(expectAnswered(net, kClaim + 1000), nullptr);
        tree = kav->tree();
        ASSERT_NE(findNode(screenNode(tree), withText("Award claimed! Well done.")), nullptr);
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-5-claimed"));
        kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        kav->settle();
        net = kav->takeNet();
        const json* again = expectAnswered(net, kAwards + 1000);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(AnswerFields(bodyBytes(*again)).byte(), 0) << "the claimed award is still listed";
        ASSERT_NO_FATAL_FAILURE(backToHub());
    }

    // One challenge from the arena, watched to its settlement and closed.
    void fightAChallenge() {
        kav->expectOk({{"cmd", "tap"}, {"tag", kArenaBuilding}});
        ASSERT_NO_FATAL_FAILURE(openFromHub(kChallengeEntry, "ChallengeLayer"));
        json tree = kav->tree();
        const json* table = findNode(screenNode(tree), withTag(kChallengeTable));
        ASSERT_NE(table, nullptr);
        const double bottom = (*table)["rect"][1], top = bottom + (*table)["rect"][3].get<double>();
        const json* row = findNode(*table, [&](const json& n) {
            if (n.value("class", std::string()) != "TableViewCell") return false;
            const double y = n["rect"][1], h = n["rect"][3];
            return y >= bottom && y + h <= top;
        });
        ASSERT_NE(row, nullptr);
        const json at = centreOf(*row);
        kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
        kav->expectOk({{"cmd", "tap"}, {"tag", kFightChoice}});
        kav->settle();
        ASSERT_NE(expectAnswered(kav->takeNet(), 1114), nullptr);
        ASSERT_NO_FATAL_FAILURE(watchFightToItsEnd());
        kav->expectOk({{"cmd", "tap"}, {"tag", kSettlementClose}});
        kav->settle();
        kav->takeNet();
        ASSERT_EQ(kav->screen(), "ChallengeLayer");
        ASSERT_NO_FATAL_FAILURE(backToHub());
    }

    // The hills: the weakest hill's computer king is challenged (again after a loss) until the
    // hill is taken; a quarter of an hour later the king collects its yield.
    void takeAndCollectAHill() {
        ASSERT_NO_FATAL_FAILURE(openFromHub(kHillButton, "TheKingLayer"));
        ASSERT_NE(expectAnswered(kav->takeNet(), kHills + 1000), nullptr);
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-8-hills"));
        bool taken = false;
        for (int attempt = 0; attempt < kHillAttempts && !taken; ++attempt) {
            json tree = kav->tree();
            const json* hill = findNode(screenNode(tree), [](const json& n) {
                return n.value("class", std::string()) == "MenuItemSprite" && n.value("tag", -1) == 0 &&
                       n.value("frame", std::string()).rfind("shan_", 0) == 0;
            });
            if (!hill) hill = findNode(screenNode(tree), withFrame("shan_jinbi00.png"));
            ASSERT_NE(hill, nullptr) << "hill 0 is not drawn";
            const json at = centreOf(*hill);
            kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
            tree = kav->tree();
            ASSERT_NE(findNode(screenNode(tree), withText("Challenge the king of this hill?")), nullptr);
            kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
            kav->settle();
            ASSERT_NE(expectAnswered(kav->takeNet(), kHillChallenge + 1000), nullptr);
            ASSERT_NO_FATAL_FAILURE(watchFightToItsEnd());
            kav->settle();
            kav->takeNet();
            tree = kav->tree();
            taken = findNode(screenNode(tree), withText("You won! The hill is yours.")) != nullptr;
            ASSERT_TRUE(taken || findNode(screenNode(tree), withText("You lost. Train hard and try again!")))
                << "neither the won nor the lost text after the hill fight";
            kav->expectOk({{"cmd", "tap"}, {"frame", taken ? "btn_msgsuccess.png" : "btn_msgfail.png"}});
        }
        ASSERT_TRUE(taken) << "the hill was not taken in " << kHillAttempts << " challenges";
        json tree = kav->tree();
        EXPECT_NE(findNode(screenNode(tree), withText("Your hill: Tiger")), nullptr) << "the header names the own hill";
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-9-hill-taken"));

        kav->advance(kYieldSeconds);
        kav->expectOk({{"cmd", "tap"}, {"frame", "zslingjiang.png"}});
        kav->settle();
        std::vector<json> net = kav->takeNet();
        const json* collected = expectAnswered(net, kHillCollect + 1000);
        ASSERT_NE(collected, nullptr);
        const std::string words = AnswerFields(bodyBytes(*collected)).text();
        EXPECT_NE(words.find("gold"), std::string::npos) << words;
        tree = kav->tree();
        EXPECT_NE(findNode(screenNode(tree), withText(words)), nullptr) << "the collection is not shown";
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-10-hill-collected"));
        kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
        ASSERT_NO_FATAL_FAILURE(backToHub());
    }

    // The journal lists the challenge first (newest first); touching it replays that fight over
    // the journal, which stays when the replay ends.
    void replayFromTheJournal() {
        ASSERT_NO_FATAL_FAILURE(openFromHub(kJournalButton, "JournalLayer"));
        std::vector<json> net = kav->takeNet();
        ASSERT_NE(expectAnswered(net, kJournal + 1000), nullptr);
        json tree = kav->tree();
        const json* table = findNode(screenNode(tree), withTag(kListTable));
        ASSERT_NE(table, nullptr);
        for (const char* title : {"Challenge fight", "Tower fight", "Reward"})
            EXPECT_NE(
                findNode(*table, [&](const json& n) { return n.value("text", std::string()).rfind(title, 0) == 0; }),
                nullptr)
                << "no entry titled " << title;
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-6-journal"));
        // The top entry lies in the highest row on the screen.
        const json* topRow = nullptr;
        for (const json* cell : findNodes(*table, withClass("TableViewCell")))
            if (!topRow || (*cell)["rect"][1].get<double>() > (*topRow)["rect"][1].get<double>()) topRow = cell;
        ASSERT_NE(topRow, nullptr);
        const json at = centreOf(*topRow);
        kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
        kav->settle();
        net = kav->takeNet();
        ASSERT_NE(expectSent(net, kReplay), nullptr);
        ASSERT_NE(expectAnswered(net, kReplay + 1000), nullptr);
        kav->advance(2);
        tree = kav->tree();
        ASSERT_EQ(screenNode(tree)["class"], "JournalLayer");
        ASSERT_NE(findNode(screenNode(tree), withClass("FightLayer")), nullptr) << "the replay did not start";
        ASSERT_NO_FATAL_FAILURE(kav->shot("contests-7-replay"));
        ASSERT_NO_FATAL_FAILURE(watchFightToItsEnd());
        tree = kav->tree();
        EXPECT_EQ(findNode(screenNode(tree), withClass("FightSettlementLayer")), nullptr)
            << "a replay has no settlement";
        ASSERT_NO_FATAL_FAILURE(backToHub());
    }

    TempFolder data{"kav-e2e"};
    std::unique_ptr<KavDrive> kav;
    Newcomer who;
    json tree_;
};

TEST_F(Contests, TowerFloorPodiumClaimHillAndJournalReplay) {
    ASSERT_NO_FATAL_FAILURE(climbTheTower());
    ASSERT_NO_FATAL_FAILURE(claimTheAward());
    ASSERT_NO_FATAL_FAILURE(fightAChallenge());
    ASSERT_NO_FATAL_FAILURE(takeAndCollectAHill());
    ASSERT_NO_FATAL_FAILURE(replayFromTheJournal());
    EXPECT_EQ(kav->quit(), 0);
}

// The martial tournament on the embedded servers' five-minute schedule: signed up while sign-up is
// open, the stage picture with the pairs, the player's own bout fought against his opponent, and
// the tournament played to its end, its champion named in the hub's news.
class Tournament : public Contests {
protected:
    void SetUp() override {
        ::setenv("KAV_SHORT_TOURNAMENTS", "1", 1);
        Contests::SetUp();
    }
    void TearDown() override { ::unsetenv("KAV_SHORT_TOURNAMENTS"); }

    // Opens the tournament and returns the state its answer gives (-1: closed).
    int openTournament() {
        kav->expectOk({{"cmd", "tap"}, {"tag", kTournamentButton}});
        kav->settle();
        EXPECT_EQ(kav->screen(), "WuLinLayer");
        const std::vector<json> net = kav->takeNet();
        const json* answered = expectAnswered(net, kTournamentState + 1000);
        if (!answered) return -2;
        AnswerFields fields(bodyBytes(*answered));
        if (fields.byte() == 0) return -1;
        return fields.byte();
    }
    void leaveTournament() {
        json tree = kav->tree();
        for (const char* button : {"btn_msgsuccess.png", "btn_msgfail.png"})
            if (findNode(screenNode(tree), withFrame(button))) kav->expectOk({{"cmd", "tap"}, {"frame", button}});
        kav->settle();
        if (kav->screen() == "WuLinLayer") {
            kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
            kav->settle();
        }
        ASSERT_EQ(kav->screen(), "MainLayer");
        kav->takeNet();
    }
};

TEST_F(Tournament, SignedUpPlayedThroughToTheChampionOnTheShortSchedule) {
    // Wait on the hub for the next sign-up (the schedule runs on the servers' clock).
    int state = openTournament();
    for (int tries = 0; state != 0 && tries < 12; ++tries) {
        ASSERT_NO_FATAL_FAILURE(leaveTournament());
        kav->advance(30);
        state = openTournament();
    }
    ASSERT_EQ(state, 0) << "no sign-up within six minutes";
    ASSERT_NO_FATAL_FAILURE(kav->shot("tournament-1-signup"));
    kav->expectOk({{"cmd", "tap"}, {"frame", "wulinbaoming.png"}});
    kav->expectOk({{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
    kav->settle();
    std::vector<json> net = kav->takeNet();
    ASSERT_NE(expectAnswered(net, kTournamentApply + 1000), nullptr);
    json tree = kav->tree();
    EXPECT_NE(findNode(screenNode(tree), withText("You are signed up.")), nullptr);
    ASSERT_NO_FATAL_FAILURE(kav->shot("tournament-2-signed-up"));
    ASSERT_NO_FATAL_FAILURE(leaveTournament());

    // Into the first stage: the player sits in the draw beside his opponent.
    for (int tries = 0; state < 2 && tries < 12; ++tries) {
        kav->advance(20);
        state = openTournament();
        if (state < 2) {
            ASSERT_NO_FATAL_FAILURE(leaveTournament());
        }
    }
    ASSERT_EQ(state, 2) << "the first stage did not begin";
    tree = kav->tree();
    EXPECT_NE(findNode(screenNode(tree), withFrame("wulintop05.png")), nullptr) << "the round of 32's picture";
    const json* me = findNode(screenNode(tree), withText(who.nickName));
    ASSERT_NE(me, nullptr) << "the player is not in the draw";
    ASSERT_NO_FATAL_FAILURE(kav->shot("tournament-3-stage"));
    std::vector<const json*> plates = findNodes(screenNode(tree), [](const json& n) {
        return n.value("class", std::string()) == "MenuItemSprite" &&
               !findNodes(n, withFrame("wulintopbg.png")).empty();
    });
    ASSERT_EQ(plates.size(), 32u);
    // The opponent's plate is the other one of the player's row.
    const double myY = centreOf(*me)["y"], myX = centreOf(*me)["x"];
    const json* opponent = nullptr;
    for (const json* p : plates) {
        const json c = centreOf(*p);
        if (std::abs(c["y"].get<double>() - myY) < 5 && std::abs(c["x"].get<double>() - myX) > 50) opponent = p;
    }
    ASSERT_NE(opponent, nullptr);
    const json at = centreOf(*opponent);
    kav->expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
    kav->expectOk({{"cmd", "tap"}, {"frame", "friends_tiaozhan.png"}});
    kav->settle();
    net = kav->takeNet();
    ASSERT_NE(expectAnswered(net, 1114), nullptr) << "the bout was not fought";
    ASSERT_NO_FATAL_FAILURE(watchFightToItsEnd());
    tree = kav->tree();
    ASSERT_NE(findNode(screenNode(tree), withClass("FightSettlementLayer")), nullptr)
        << "a bout ends in the settlement";
    ASSERT_NO_FATAL_FAILURE(kav->shot("tournament-4-bout"));
    kav->expectOk({{"cmd", "tap"}, {"tag", kSettlementClose}});
    kav->settle();
    ASSERT_NO_FATAL_FAILURE(leaveTournament());

    // The rest of the tournament plays by itself; the next one opens for sign-up, and the hub's
    // news names the champion.
    kav->advance(200);
    state = openTournament();
    // The last stages end on the servers' clock: a busy machine may still be playing the final.
    for (int tries = 0; state != 0 && tries < 12; ++tries) {
        ASSERT_NO_FATAL_FAILURE(leaveTournament());
        kav->advance(30);
        state = openTournament();
    }
    ASSERT_EQ(state, 0) << "the next tournament did not open";
    tree = kav->tree();
    EXPECT_NE(findNode(screenNode(tree), withFrame("wulinbaoming.png")), nullptr) << "a new sign-up";
    kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
    kav->settle();
    ASSERT_EQ(kav->screen(), "MainLayer");
    // The hub asks for its news as it comes up, or on its next round.
    net = kav->takeNet();
    for (int round = 0; round < 20 && !findEvent(net, "completion", 1006); ++round) {
        kav->advance(1);
        kav->settle();
        std::vector<json> more = kav->takeNet();
        net.insert(net.end(), more.begin(), more.end());
    }
    if (!findEvent(net, "completion", 1006)) {
        // The hub shows news fetched within the last five minutes without asking again; once they
        // are older, coming back to the hub (here from the role sheet) asks for them.
        kav->advance(301);
        kav->expectOk({{"cmd", "tap"}, {"tag", 0}});
        kav->settle();
        kav->expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav->settle();
        ASSERT_EQ(kav->screen(), "MainLayer");
        std::vector<json> more = kav->takeNet();
        net.insert(net.end(), more.begin(), more.end());
    }
    const json* news = findEvent(net, "completion", 1006);
    ASSERT_NE(news, nullptr) << "the hub did not ask for its news";
    AnswerFields fields(bodyBytes(*news));
    const int lines = fields.byte();
    std::vector<std::string> said;
    for (int i = 0; i < lines; ++i) said.push_back(fields.text());
    fields.byte();
    const std::string championId = fields.text(), championName = fields.text();
    EXPECT_NE(championId, "0") << "no champion named";
    EXPECT_FALSE(championName.empty());
    bool announced = false;
    for (const std::string& line : said)
        announced |= line.find("champion of the martial tournament") != std::string::npos;
    EXPECT_TRUE(announced) << "the broadcast does not name the champion";
    ASSERT_NO_FATAL_FAILURE(kav->shot("tournament-5-champion"));
    EXPECT_EQ(kav->quit(), 0);
}

} // namespace
} // namespace e2e
