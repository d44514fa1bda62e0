// The hero tower through the screen harness: the tower list with 0, 1 and 2 towers, selection
// before and after the list, entering with and without the price confirmation, the inside
// screen's labels, a floor fight without skip button or settlement and the won, lost and
// level-up outcomes, collecting, and the server's refusal texts.
#include "ContestScreenTest.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/contests/InTowerLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;

// One entry of the tower list answer, with the fields in the order TowersAnswer writes them. The
// screen selects by position in the list but sends the id, so the second tower is selected as 1
// and requested as 2.
struct Tower {
    int id;
    std::string name;
    int price;
    std::string description;
    int value, ask;
};

// The ask byte is 1 although the price is 0, so entering this tower without a question shows that
// a price of 0 outweighs that byte.
const Tower kFree{1, "Hero", 0, "Free tower", 7, 1};
// Tests look for the price 30 in the list and in the confirmation text, and for the value 3 as a
// label, so these numbers can't change alone.
const Tower kPriced{2, "Warlord", 30, "Priced tower", 3, 1};

// Writes the tower count as one byte and then the towers back to back. Nothing separates the
// fields, so their order and widths must match what the screen reads, or each later field shifts.
std::vector<uint8_t> TowersAnswer(const std::vector<Tower>& towers) {
    AnswerBuilder a(1250, 0);
    a.i8(int(towers.size()));
    for (const Tower& t : towers) a.i32(t.id).str(t.name).i32(t.price).str(t.description).i32(t.value).i8(t.ask);
    return a.bytes();
}

// Answers both entering a tower and the refresh after a won floor, since both send request 251. An
// answer's number is the request's plus 1000.
std::vector<uint8_t> InsideAnswer(int floor, int reward) {
    return AnswerBuilder(1251, 0).i32(floor).str("Hero").str("Doorman").str("Level 3").i32(reward).bytes();
}

// Builds the expected request bytes: player id, token, the tower id as an int, then the optional
// flags. The cast to char picks the one-character Write, as an int would be written at its own
// width. The bytes are copied into the result before the package goes away.
std::vector<uint8_t> TowerRequest(short command, int towerId, std::vector<int> chars = {}) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(command);
    p.GetBuffer()->Write(kPlayerId.c_str());
    p.GetBuffer()->Write(kPlayerToken.c_str());
    p.GetBuffer()->Write(towerId);
    for (int c : chars) p.GetBuffer()->Write(static_cast<char>(c));
    unsigned char* data = p.GetData();
    return {data, data + p.GetDataSize()};
}

class HeroTowerTest : public ContestScreenTest {
protected:
    // Starts a new selection screen and answers the list request it sends on entry. The pointer
    // returned is of use only while that screen runs.
    HeroTowerLayer* enterWith(const std::vector<Tower>& towers) {
        run(HeroTowerLayer::create());
        answer(TowersAnswer(towers));
        return screen<HeroTowerLayer>();
    }
    // Looks the tower up by its picture on the running screen. It fits the selection screen only,
    // because the inside screen shows HeroTower.png too.
    void tapTower(int i) {
        tap(FindFrame(current(), i == 0 ? "HeroTower.png" : "warlord.png"));
        frames(1);
    }
    void tapFrame(const std::string& frame) {
        tap(FindFrame(current(), frame));
        frames(1);
    }
    // A missing glow and a hidden one both give false, so a false result alone doesn't prove that
    // the node exists.
    bool glowShown(int tag) const {
        stage::Node* glow = current()->getChildByTag(tag);
        return glow && glow->isVisible();
    }
    // Enters the free tower and answers with floor 3.
    InTowerLayer* inside() {
        // The free tower comes first and is therefore selected already, so one tap on the enter
        // button is enough. Two requests have gone out when this returns: the list and the
        // entering.
        enterWith({kFree, kPriced});
        tapFrame("comein.png");
        answer(InsideAnswer(3, 120));
        frames(1);
        return screen<InTowerLayer>();
    }
    // Answers a pending floor fight: `isLost` 0 is a won floor and 1 a lost one, and `upgrade`
    // adds the level-up text. The result box is up right after this call, while the fight scene
    // still needs time to play out.
    void answerFight(int isLost, std::optional<std::string> upgrade = std::nullopt) {
        ScriptContent fight;
        fight.isLost = isLost;
        fight.upgradeText = std::move(upgrade);
        fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
        answer(AnswerBuilder(1252, 0).raw(BuildFightScript(fight)).bytes());
    }
};

TEST_F(HeroTowerTest, TheListDrawsOnlyTheTowersItHasAndSelectsTheFirstWhenThereIsOne) {
    // With no towers the enter button neither sends nor asks. With the priced one alone it asks
    // and sends nothing yet. With both, the free one is selected, so it sends one request at once.
    struct Case {
        std::vector<Tower> towers;
        int selected;
        bool freeLine, priceLine;
        size_t enterSends; // what the enter button sends
        bool enterAsks;    // or whether it asks first
    } cases[] = {
        {{}, -1, false, false, 0, false},
        {{kPriced}, 0, false, true, 0, true},
        {{kFree, kPriced}, 0, true, true, 1, false},
    };
    for (const Case& c : cases) {
        HeroTowerLayer* layer = enterWith(c.towers);
        EXPECT_EQ(layer->selectedTower(), c.selected) << c.towers.size();
        EXPECT_EQ(FindText(layer, LoadText(170)) != nullptr, c.freeLine) << c.towers.size();
        EXPECT_EQ(FindText(layer, "30" + LoadText(25)) != nullptr, c.priceLine) << c.towers.size();
        // Taken after the list answer, so only what the enter button sends is counted.
        const size_t sent = requestCount();
        tapFrame("comein.png");
        EXPECT_EQ(requestCount(), sent + c.enterSends) << c.towers.size();
        EXPECT_EQ(messageText() != "<none>", c.enterAsks) << c.towers.size();
    }
}

TEST_F(HeroTowerTest, TouchingATowerBeforeTheListOnlyMovesTheGlow) {
    run(HeroTowerLayer::create());
    // An answer that brings no list leaves the screen without towers.
    answer(AnswerBuilder(1250, 7).bytes());
    // The glow and the selection are separate states: the first glow shows and moves by touch even
    // while the selection stays -1, and the enter button goes by the selection.
    EXPECT_TRUE(glowShown(HeroTowerLayer::kFirstGlowTag));
    tapTower(1);
    EXPECT_FALSE(glowShown(HeroTowerLayer::kFirstGlowTag));
    EXPECT_TRUE(glowShown(HeroTowerLayer::kSecondGlowTag));
    EXPECT_EQ(screen<HeroTowerLayer>()->selectedTower(), -1);
    tapFrame("comein.png");
    EXPECT_EQ(requestCount(), 1u) << "only the list request";
}

TEST_F(HeroTowerTest, SelectingATowerShowsItsDescriptionAndValue) {
    HeroTowerLayer* layer = enterWith({kFree, kPriced});
    EXPECT_NE(FindText(layer, "Free tower"), nullptr);
    tapTower(1);
    EXPECT_EQ(layer->selectedTower(), 1);
    EXPECT_NE(FindText(layer, "Priced tower"), nullptr);
    EXPECT_NE(FindText(layer, "3"), nullptr);
}

TEST_F(HeroTowerTest, AFreeTowerThatAsksIsEnteredAtOnceWithoutConfirming) {
    enterWith({kFree, kPriced});
    tapFrame("comein.png");
    EXPECT_EQ(messageText(), "<none>");
    // The first flag is 0 because no question was confirmed; the priced tower sends 1 there after
    // its OK.
    EXPECT_EQ(lastBody(), TowerRequest(251, 1, {0, 0}));
}

TEST_F(HeroTowerTest, APricedTowerAsksWithTheFilledTextAndItsOkConfirms) {
    enterWith({kFree, kPriced});
    tapTower(1);
    tapFrame("comein.png");
    EXPECT_EQ(messageText(), "Entering costs 30 gold. Go in?");
    // Still only the list request: the question itself sends nothing.
    EXPECT_EQ(requestCount(), 1u);
    confirmMessage();
    EXPECT_EQ(lastBody(), TowerRequest(251, 2, {1, 0}));
    answer(InsideAnswer(1, 0));
    frames(1);
    ASSERT_NE(screen<InTowerLayer>(), nullptr);
    EXPECT_EQ(screen<InTowerLayer>()->towerId(), 2);
}

TEST_F(HeroTowerTest, RefusalsShowTheServersTextAsItCame) {
    enterWith({kFree});
    tapFrame("comein.png");
    // The text must be shown as it is. Used as a printf format, %s and %n would take arguments
    // that nobody passed.
    answer(AnswerBuilder(1251, 2).str("Need %s%n gold").bytes());
    EXPECT_EQ(messageText(), "Need %s%n gold");
    EXPECT_NE(screen<HeroTowerLayer>(), nullptr);
    confirmMessage();
    // An enter answer cut short leads nowhere.
    tapFrame("comein.png");
    // Status 0 alone doesn't open the tower: this answer ends after the first name, where
    // InsideAnswer goes on with two more texts and the reward.
    answer(AnswerBuilder(1251, 0).i32(3).str("Hero").bytes());
    frames(1);
    EXPECT_NE(screen<HeroTowerLayer>(), nullptr);
}

TEST_F(HeroTowerTest, InsideShowsTheFloorAndTheLinesFromTheEnterAnswer) {
    InTowerLayer* layer = inside();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->floor(), 3);
    for (const char* text : {"3", "Hero", "Doorman", "Level 3", "120"})
        EXPECT_NE(FindText(layer, text), nullptr) << text;
    EXPECT_NE(FindFrame(layer, "HeroTower.png"), nullptr);
}

TEST_F(HeroTowerTest, AWonFloorPlaysWithoutSkipOrSettlementThenSaysSoAndRefreshes) {
    InTowerLayer* layer = inside();
    tapFrame("makewar.png");
    EXPECT_EQ(lastBody(), TowerRequest(252, 1));
    tapFrame("makewar.png");
    // The list, the entering and the first fight request make three; the second tap comes while
    // the fight is unanswered and adds none.
    EXPECT_EQ(requestCount(), 3u) << "one floor fight at a time";
    answerFight(0);
    FightLayer* fight = fightOver(layer);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceTower);
    EXPECT_EQ(fight->getChildByTag(FightLayer::kSkipTag), nullptr);
    EXPECT_EQ(messageText(), LoadText(197));
    // The refresh repeats the enter request while the fight is still shown. Its answer updates the
    // same screen in place, taking the floor from 3 to 4.
    EXPECT_EQ(lastBody(), TowerRequest(251, 1, {0, 0}));
    answer(InsideAnswer(4, 180));
    EXPECT_EQ(layer->floor(), 4);
    // Gives the fight time to end and remove itself, so that the search for a settlement covers
    // what follows it.
    advance(120);
    EXPECT_EQ(fightOver(layer), nullptr);
    EXPECT_EQ(FindNode(layer, [](stage::Node* n) { return dynamic_cast<FightSettlementLayer*>(n) != nullptr; }),
              nullptr);
}

TEST_F(HeroTowerTest, ALostFloorSaysSoAndItsOkReturnsToTheSelection) {
    inside();
    tapFrame("makewar.png");
    answerFight(1);
    EXPECT_EQ(messageText(), LoadText(199));
    // Taken after the fight answer, so the one request more is the list request of the new
    // selection screen.
    const size_t sent = requestCount();
    advance(120);
    confirmMessage();
    ASSERT_NE(screen<HeroTowerLayer>(), nullptr);
    EXPECT_EQ(requestCount(), sent + 1) << "the selection asks for its list";
}

TEST_F(HeroTowerTest, ALevelUpShowsItsTextAsReceivedAndRefreshes) {
    inside();
    tapFrame("makewar.png");
    answerFight(0, "Level %d up!");
    EXPECT_EQ(messageText(), "Level %d up!");
    EXPECT_EQ(lastBody(), TowerRequest(251, 1, {0, 0}));
}

TEST_F(HeroTowerTest, AFightAnswerCutShortStartsNothing) {
    InTowerLayer* layer = inside();
    // A source other than the tower's is set beforehand, so the last check can tell whether the
    // broken answer changed it.
    Singleton<GameData>::getInstance()->setSource(kFightSourceChallenge);
    tapFrame("makewar.png");
    answer(AnswerBuilder(1252, 0).str("100158").str("Left").bytes());
    EXPECT_EQ(fightOver(layer), nullptr);
    EXPECT_EQ(messageText(), LoadText(156)) << "the answer was lost";
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceChallenge) << "nothing of it kept";
}

TEST_F(HeroTowerTest, CollectingAsksFirstThenSaysSoAndReturnsToTheSelection) {
    inside();
    tapFrame("award.png");
    EXPECT_EQ(messageText(), LoadText(198));
    // Taken while the question is open, so the one request more comes from its OK. The second box
    // only reports, and its OK changes the screen.
    const size_t sent = requestCount();
    confirmMessage();
    ASSERT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(lastBody(), TowerRequest(253, 1));
    answer(AnswerBuilder(1253, 0).bytes());
    EXPECT_EQ(messageText(), LoadText(200));
    confirmMessage();
    EXPECT_NE(screen<HeroTowerLayer>(), nullptr);
}

TEST_F(HeroTowerTest, BackLeadsFromInsideToTheSelectionAndFromThereToTheHub) {
    inside();
    tapFrame("fanhui.png");
    frames(1);
    ASSERT_NE(screen<HeroTowerLayer>(), nullptr);
    // Going back starts the selection anew and it asks for its list again, so that request is
    // answered before the next step back.
    answer(TowersAnswer({kFree}));
    tapFrame("fanhui.png");
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
