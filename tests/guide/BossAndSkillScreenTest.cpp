// The boss screen and the skill screen: what they ask, what they draw from the answers, what the
// buttons send, and the guide's steps on them.
#include "GuideSupport.h"

#include "scenes/NewbieGuide/DialogueLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "stage/ui/ScrollView.h"

namespace guidetest {
namespace {

struct Boss {
    std::string id, name;
    int level, flag, head;
};

std::vector<uint8_t> bossList(const std::vector<Boss>& bosses) {
    Answer a(1003, 0);
    a.i8(static_cast<int>(bosses.size()));
    for (const Boss& b : bosses) a.str(b.id).str(b.name).i8(b.level).i8(b.flag).i8(b.head);
    return a.bytes();
}

const std::vector<Boss> kThree = {{"1-0", "Thief", 1, 0, 0}, {"1-1", "Bandit", 2, 1, 1}, {"1-2", "Chief", 3, 0, 2}};

class BossScreen : public GuideTest {
protected:
    ChallengeBossLayer* open(int place) {
        ChallengeBossLayer* boss = ChallengeBossLayer::create();
        if (place > 0) boss->setCopyID(place);
        run(boss);
        return boss;
    }
    void touchPlaque(ChallengeBossLayer* boss, int i) {
        tap(FindNode(boss->getChildByTag(ChallengeBossLayer::kBossesTag),
                     [i](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == i; }));
    }
    void challenge(ChallengeBossLayer* boss) {
        tap(FindFrame(boss->getChildByTag(ChallengeBossLayer::kBossesTag), "ChallengeMenu.png"));
    }
};

TEST_F(BossScreen, PlacesAndTheFactionBossAskForTheirBosses) {
    ChallengeBossLayer* boss = open(3);
    std::vector<uint8_t> expected = Request(3, {kQelId, kToken});
    expected.push_back(3);
    for (uint8_t byte : {0, 0, 0, 0}) expected.push_back(byte);
    expected[1] = static_cast<uint8_t>(expected.size());
    EXPECT_EQ(Hex(lastBody()), Hex(expected)) << "place 3, faction flag 0";
    EXPECT_NE(FindText(boss, LoadText(417)), nullptr);

    ChallengeBossLayer* faction = open(0);
    EXPECT_TRUE(faction->factionBoss());
    const std::vector<uint8_t> body = lastBody();
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(Hex({body.end() - 5, body.end()}), "00 00 00 00 01") << "place 0, faction flag 1";
    EXPECT_NE(FindText(faction, LoadText(418)), nullptr);
}

TEST_F(BossScreen, PlaquesHeadsAndTheSelection) {
    EXPECT_EQ(ChallengeBossLayer::plaquePosition(4), stage::Vec2(240, 330));
    ChallengeBossLayer* boss = open(1);
    answer(bossList({kThree[0], kThree[1]}));
    ASSERT_EQ(boss->bossCount(), 2);
    EXPECT_EQ(boss->selectedBoss(), 0);
    stage::Node* drawn = boss->getChildByTag(ChallengeBossLayer::kBossesTag);
    EXPECT_NE(FindText(drawn, "Thief"), nullptr);
    EXPECT_NE(FindText(drawn, "LV2"), nullptr);
    std::vector<stage::Node*> heads;
    entrytest::CollectNodes(
        drawn, [](stage::Node* n) { return n->inspectFrame().rfind("touxiang", 0) == 0; }, heads);
    ASSERT_EQ(heads.size(), 2u) << "heads on plaques 0 and 1 only";
    EXPECT_EQ(heads[1]->inspectFrame(), "touxiang02.png");

    touchPlaque(boss, 3);
    EXPECT_EQ(boss->selectedBoss(), -1);
    EXPECT_EQ(drawn->getChildByTag(ChallengeBossLayer::kSelectionTag)->position(),
              ChallengeBossLayer::plaquePosition(3));
    const size_t sent = requestCount();
    challenge(boss);
    EXPECT_EQ(requestCount(), sent) << "no boss selected, nothing sent";

    touchPlaque(boss, 1);
    challenge(boss);
    ASSERT_EQ(requestCount(), sent + 1);
    const std::vector<uint8_t> body = lastBody();
    EXPECT_EQ(Hex({body.end() - 5, body.end()}), "03 31 2D 31 00") << "boss id \"1-1\" and the faction flag 0";
}

TEST_F(BossScreen, ANewListStartsOnItsFirstBossOrOnNone) {
    ChallengeBossLayer* boss = open(1);
    answer(bossList(kThree));
    touchPlaque(boss, 2);
    EXPECT_EQ(boss->selectedBoss(), 2);
    boss->menuChallengedCallback(nullptr);
    answer(bossList({}));
    const size_t sent = requestCount();
    challenge(boss);
    EXPECT_EQ(requestCount(), sent) << "the old selection outlived its list";
    boss->menuChallengedCallback(nullptr);
    answer(bossList({kThree[0]}));
    challenge(boss);
    const std::vector<uint8_t> body = lastBody();
    EXPECT_EQ(Hex({body.end() - 5, body.end()}), "03 31 2D 30 00");
}

TEST_F(BossScreen, TheGuidePointsAtThePlaqueThenAtTheChallengeButton) {
    setNewbie(true);
    NewbieGuideLayer::newGuideStep = 4;
    ChallengeBossLayer* boss = open(1);
    answer(bossList(kThree));
    std::vector<NewbieGuideLayer*> guides = all<NewbieGuideLayer>(boss);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0]->highlight().origin, stage::Vec2(40, 477));
    tapAt(100, 550);
    frames(1);
    guides = all<NewbieGuideLayer>(boss);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0]->highlight().origin, stage::Vec2(37, 6));
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 6);
    tapAt(99, 35);
    EXPECT_EQ(body(requestCount() - 1).at(3), 111) << "the challenge was sent";
}

// ---- Skills ------------------------------------------------------------------------------------

std::vector<uint8_t> skillList(const std::vector<std::pair<int, int>>& skills) {
    Answer a(1013, 0);
    a.i32(static_cast<int>(skills.size()));
    for (auto [id, level] : skills) a.i32(id).i8(level);
    return a.bytes();
}

class SkillScreen : public GuideTest {
protected:
    SkillLayer* open() {
        SkillLayer* s = SkillLayer::create();
        run(s);
        return s;
    }
    static int questionMarks(SkillLayer* s) {
        std::vector<stage::Node*> found;
        entrytest::CollectNodes(
            s, [](stage::Node* n) { return n->inspectFrame() == "wenhao.png"; }, found);
        return static_cast<int>(found.size());
    }
};

TEST_F(SkillScreen, AnEmptyListShowsTwentyThreeQuestionMarksAndSkillSixAtLevelZero) {
    SkillLayer* s = open();
    EXPECT_EQ(Hex(lastBody()), Hex(Request(13, {kQelId, kToken})));
    answer(skillList({}));
    EXPECT_EQ(questionMarks(s), 23);
    EXPECT_EQ(s->effectLabel()->string(), "Fire rains down on the foe for 40 damage.");
    EXPECT_EQ(s->levelLabel()->string(), "");
}

TEST_F(SkillScreen, SelectingAndUpgradingAnOwnedSkill) {
    SkillLayer* s = open();
    answer(skillList({{6, 3}, {24, 1}}));
    EXPECT_EQ(questionMarks(s), 21);
    EXPECT_EQ(s->levelLabel()->string(), "LV3");

    // An unowned skill: its name and level-0 effect; the upgrade does nothing.
    s->menuSkillSelectCallback([&] {
        auto* n = stage::Node::create();
        n->setTag(9);
        return n;
    }());
    EXPECT_EQ(s->nameLabel()->string(), "Shadow Clones");
    EXPECT_EQ(s->levelLabel()->string(), "");
    EXPECT_EQ(s->effectLabel()->string(), "Your clones strike for 45 damage.");
    const size_t sent = requestCount();
    s->menuUpgradeCallback(nullptr);
    EXPECT_EQ(s->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);

    // The owned skill 6: the confirmation, then command 30 with the next level as one byte.
    auto* six = stage::Node::create();
    six->setTag(6);
    s->menuSkillSelectCallback(six);
    s->menuUpgradeCallback(nullptr);
    ASSERT_NE(s->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    tap(FindFrame(s->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    ASSERT_EQ(requestCount(), sent + 1);
    const std::vector<uint8_t> body = lastBody();
    EXPECT_EQ(Hex({body.end() - 5, body.end()}), "00 00 00 06 04");
    answer(Answer(1030, 0));
    EXPECT_EQ(s->levelLabel()->string(), "LV4") << "the redraw keeps the upgraded skill and its new level";
    EXPECT_EQ(s->selectedSkillId(), 6);
    EXPECT_EQ(s->effectLabel()->string(), "Fire rains down on the foe for 72 damage.");

    // A refusal shows its text and changes nothing.
    s->menuUpgradeCallback(nullptr);
    tap(FindFrame(s->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    answer(Answer(1030, 2));
    EXPECT_NE(FindText(s, LoadText(131)), nullptr);
    EXPECT_EQ(s->levelLabel()->string(), "LV4");
}

TEST_F(SkillScreen, TheGuideLeadsFromTheFirstOwnedSkillToDialogueFive) {
    setNewbie(true);
    NewbieGuideLayer::newGuideStep = 14;
    SkillLayer* s = open();
    answer(skillList({{7, 1}, {9, 1}}));
    std::vector<NewbieGuideLayer*> guides = all<NewbieGuideLayer>(s);
    ASSERT_EQ(guides.size(), 1u) << "only the first owned place gets the guide";
    const stage::Vec2 place = SkillLayer::rolePlacePosition(1);
    EXPECT_EQ(guides[0]->highlight().origin, stage::Vec2(place.x + 42, place.y + 377));
    tapAt(guides[0]->highlight().midX(), guides[0]->highlight().midY());
    frames(1);
    EXPECT_EQ(s->selectedSkillId(), 7);
    tapAt(350, 155); // the upgrade, highlighted at step 15
    frames(1);
    guides = all<NewbieGuideLayer>(s);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0]->zOrder(), 10001) << "over the confirmation";
    tapAt(320, 300);
    frames(1);
    answer(Answer(1030, 0));
    tap(FindFrame(s->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    frames(1);
    EXPECT_EQ(NewbieGuideLayer::newGuideStep, 18);
    EXPECT_FALSE(all<DialogueLayer>(s).empty());
}

} // namespace
} // namespace guidetest
