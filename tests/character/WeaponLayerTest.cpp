// The weapon screen through the screen harness: the list and its places, the chosen weapon's
// labels and slots, the pop-up menu, the upgrade with its question and answer statuses, adding a
// stone, taking one out, and lists too long or too short.
#include "CharacterTables.h"
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "scenes/character/HunShiLayer.h"
#include "scenes/character/WeaponLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/hub/MenuLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;
using entrytest::Hex;

// A stone of 0 is an empty slot, so {2, 1} is weapon 2 at level 1 with nothing in it, and {1, 3,
// 41, 0} has stone 41 in slot 1.
struct Weapon {
    int id;
    int level;
    int slot1 = 0;
    int slot2 = 0;
};

// A negative count means the real number of records. Passing another one makes the header disagree
// with the body, as in the test that announces 5 and sends 2.
std::vector<uint8_t> WeaponList(const std::vector<Weapon>& weapons, int count = -1, short status = 0) {
    AnswerBuilder a(1011, status);
    a.i32(count < 0 ? static_cast<int>(weapons.size()) : count);
    // Each record is the id, a text, the level, the stone of slot 1, a 7, the stone of slot 2 and
    // four more bytes. The 7 comes back as byte3, and the differing fillers make a shifted read
    // visible.
    for (const Weapon& w : weapons)
        a.i32(w.id).str("w").i8(w.level).i8(w.slot1).i8(7).i8(w.slot2).i8(1).i8(2).i8(3).i8(4);
    return a.bytes();
}

class WeaponTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        // Names, effects and stones are looked up by id in these tables, so they have to be loaded
        // before a list is drawn; expected texts such as "Fork" come from there.
        LoadCharacterTables();
        UserInfo::qelId = "100001";
        UserInfo::token = "tok";
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
    }
    // Leaves exactly one request sent, the one for the list, which is why the first action of a
    // test is counted as request 2.
    WeaponLayer* enter(const std::vector<Weapon>& weapons) {
        run(WeaponLayer::create());
        answer(WeaponList(weapons));
        return layer();
    }
    // Looked up afresh on every call. A pointer kept from before another run() belongs to the
    // previous screen.
    WeaponLayer* layer() const { return screen<WeaponLayer>(); }
    std::string text(stage::Label* label) const { return label ? label->inspectText() : "<none>"; }
    std::string messageText() const {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    void ok() {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        // A failed ASSERT leaves only this helper and not the calling test, which then runs on and
        // fails at its next check.
        ASSERT_NE(box, nullptr);
        tap(FindFrame(box, "btn_msgsuccess.png"));
        frames(1);
    }
    // The list place or slot item with tag `t`.
    stage::MenuItem* item(int t) const {
        // Tags are small numbers that other nodes may carry too, so the node must also be a menu
        // item sitting directly in a menu.
        return dynamic_cast<stage::MenuItem*>(FindNode(layer(), [t](stage::Node* n) {
            return n->tag() == t && dynamic_cast<stage::MenuItem*>(n) && dynamic_cast<stage::Menu*>(n->parent());
        }));
    }
    // Presses a place or slot the way its menu does (places beyond the list's window included).
    void press(int t) {
        stage::MenuItem* i = item(t);
        ASSERT_NE(i, nullptr) << "no item " << t;
        // The callback is called directly, without a touch, so a place scrolled out of sight can
        // be chosen as well.
        layer()->menuWeaponSelectCallback(i);
        frames(1);
    }
    MenuLayer* popup() const {
        return dynamic_cast<MenuLayer*>(
            FindNode(layer(), [](stage::Node* n) { return dynamic_cast<MenuLayer*>(n) != nullptr; }));
    }
    void choose(const char* picture) {
        tap(FindFrame(layer(), "caidan.png"));
        frames(1);
        // The menu opens only while a weapon is selected, so callers must have one. The popup has
        // to exist before its picture can be looked up in it.
        ASSERT_NE(popup(), nullptr) << "the menu did not open";
        tap(FindFrame(popup(), picture));
        frames(1);
    }
    // Returns every place with a visible frame, not just the first, so that comparing with a
    // single entry also proves the others are hidden.
    std::vector<int> visibleFrames() const {
        std::vector<int> out;
        for (int i = 0; i < layer()->placeCount(); ++i)
            if (layer()->placeSelectionFrame(i) && layer()->placeSelectionFrame(i)->isVisible()) out.push_back(i);
        return out;
    }
};

// ---- The list ------------------------------------------------------------------------------------

TEST_F(WeaponTest, EnteringShowsTenEmptyPlacesWaitsAndAsksForTheList) {
    run(WeaponLayer::create());
    WeaponLayer* weapons = layer();
    ASSERT_NE(weapons, nullptr);
    EXPECT_NE(weapons->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    ASSERT_EQ(requestCount(), 1u);
    // The same layout as the role request: length 19, command 11 (00 0B), four zero bytes, then id
    // and token.
    EXPECT_EQ(Hex(lastBody()), "00 13 00 0B 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    // The ten places are there before the list arrives, and -1 stands for no weapon selected.
    EXPECT_EQ(weapons->placeCount(), 10);
    EXPECT_EQ(weapons->selectedWeapon(), -1);
    EXPECT_NE(FindFrame(weapons, "title_01.png"), nullptr);
    EXPECT_NE(FindText(weapons, LoadText(314)), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpSkillWeapon);
    EXPECT_NE(FindNode(weapons, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; }), nullptr);
    // Nothing selected: the menu button does nothing.
    tap(FindFrame(layer(), "caidan.png"));
    frames(1);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(WeaponTest, ThreeWeaponsInTenPlacesAndAQuestionMarkSelected) {
    WeaponLayer* weapons = enter({{1, 3, 41, 0}, {2, 1}, {5, 7}});
    EXPECT_EQ(weapons->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    ASSERT_EQ(weapons->weaponCount(), 3);
    EXPECT_EQ(weapons->weaponList()[0].byte3, 7);
    EXPECT_EQ(weapons->placeCount(), 10);
    for (int i = 0; i < 10; ++i) {
        stage::MenuItemSprite* place = dynamic_cast<stage::MenuItemSprite*>(item(i));
        ASSERT_NE(place, nullptr) << i;
        // The picture follows the weapon's id and not its place: the third weapon has id 5 and
        // shows weapon05.png. Places past the list show the question mark.
        const char* expected[] = {"weapon01.png", "weapon02.png", "weapon05.png"};
        EXPECT_EQ(place->normalImage()->inspectFrame(), i < 3 ? expected[i] : "wenhao.png") << i;
    }
    // Weapon 0 is selected: its name, level, effect and the stone of slot 1.
    EXPECT_EQ(weapons->selectedWeapon(), 0);
    EXPECT_EQ(visibleFrames(), std::vector<int>{0});
    EXPECT_EQ(text(weapons->nameLabel()), "Fork");
    EXPECT_EQ(text(weapons->levelLabel()), "LV3");
    // Damage is the base plus 2 for each level: 12 + 2 * 3 = 18. The big knife below fits as well,
    // 18 + 2 * 7 = 32.
    EXPECT_EQ(text(weapons->effectLabel()), "Damage 18 (base 12). Three sharp prongs.");
    EXPECT_EQ(text(weapons->slotNameLabel(1)), "Fire Stone I");
    EXPECT_EQ(text(weapons->slotNameLabel(2)), "");
    // Stone 41 gives picture item041.png, and a small number picture is added on the button as its
    // child.
    EXPECT_EQ(weapons->slotButton(1)->normalImage()->inspectFrame(), "item041.png");
    EXPECT_NE(FindFrame(weapons->slotButton(1), "number_01.png"), nullptr);
    EXPECT_EQ(weapons->slotButton(2)->normalImage()->inspectFrame(), "wenhao.png");

    // A touch on the fifth place (a question mark) clears the labels and the selection.
    tap(item(4));
    frames(1);
    EXPECT_EQ(weapons->selectedWeapon(), -1);
    // The frame follows the touch even to an empty place, while selectedWeapon() goes to -1. The
    // two must not be taken for the same thing.
    EXPECT_EQ(visibleFrames(), std::vector<int>{4});
    EXPECT_EQ(text(weapons->nameLabel()), "");
    EXPECT_EQ(text(weapons->levelLabel()), "");
    EXPECT_EQ(text(weapons->effectLabel()), "");
    EXPECT_EQ(text(weapons->slotNameLabel(1)), "");
    EXPECT_EQ(weapons->slotButton(1)->normalImage()->inspectFrame(), "wenhao.png");
    tap(FindFrame(layer(), "caidan.png"));
    frames(1);
    EXPECT_EQ(popup(), nullptr) << "no weapon selected: no menu";

    // The third place shows the big knife.
    tap(item(2));
    frames(1);
    EXPECT_EQ(text(weapons->nameLabel()), "Big Knife");
    EXPECT_EQ(text(weapons->effectLabel()), "Damage 32 (base 18). Heavy and fierce.");
}

TEST_F(WeaponTest, ListsTooLongOrCutShortOrWithUnknownWeapons) {
    // 205 weapons: 200 places, the last place still a weapon and the slots still slots.
    std::vector<Weapon> many;
    // Ids run through 1 to 5 and levels through 1 to 9, so all are known weapons. Number 199 has
    // level 1 + 199 % 9 = 2.
    for (int i = 0; i < 205; ++i) many.push_back({1 + i % 5, 1 + i % 9});
    WeaponLayer* weapons = enter(many);
    EXPECT_EQ(weapons->weaponCount(), 205);
    // All 205 records are kept but only 200 places are made, so the count of weapons may be larger
    // than the count of places.
    EXPECT_EQ(weapons->placeCount(), 200);
    press(199);
    EXPECT_EQ(weapons->selectedWeapon(), 199);
    EXPECT_EQ(text(weapons->levelLabel()), "LV" + std::to_string(1 + 199 % 9));
    EXPECT_EQ(visibleFrames(), std::vector<int>{199});
    // The slots share the callback with the places and are told apart by tag. With 200 places the
    // highest place tag is 199, and a slot must still be taken as a slot.
    press(WeaponLayer::kSlot1Tag);
    EXPECT_EQ(weapons->selectedSlot(), 1);
    EXPECT_EQ(weapons->selectedWeapon(), 199);
    EXPECT_TRUE(weapons->slotSelectionFrame(1)->isVisible());
    // Choosing a slot moves the frame away from the list, yet the weapon stays selected because
    // the slot belongs to it.
    EXPECT_TRUE(visibleFrames().empty());

    // A count of 5 with two records: two weapons. An id the table lacks is an empty place.
    run(WeaponLayer::create());
    answer(WeaponList({{99, 4}, {3, 2}}, 5));
    weapons = layer();
    EXPECT_EQ(weapons->weaponCount(), 2);
    EXPECT_EQ(dynamic_cast<stage::MenuItemSprite*>(item(0))->normalImage()->inspectFrame(), "wenhao.png");
    // The first place is chosen on arrival, but its id 99 has no table entry, so it behaves like a
    // question mark and nothing is selected.
    EXPECT_EQ(weapons->selectedWeapon(), -1);
    EXPECT_EQ(text(weapons->nameLabel()), "");
    press(1);
    EXPECT_EQ(text(weapons->nameLabel()), "Bamboo Pole");
}

// ---- The menu and the upgrade ------------------------------------------------------------------

TEST_F(WeaponTest, TheMenuOffersThreeActionsAndCancel) {
    WeaponLayer* weapons = enter({{1, 3}});
    tap(FindFrame(layer(), "caidan.png"));
    frames(1);
    MenuLayer* menu = popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->itemNum(), 4);
    // The popup is a child of the weapon screen, which is also why popup() searches below the
    // layer.
    EXPECT_EQ(menu->parent(), weapons);
    for (const char* picture : {"upgrade.png", "addhunshi.png", "removehunshi.png", "quxiao.png"})
        EXPECT_NE(FindFrame(menu, picture), nullptr) << picture;
    tap(FindFrame(menu, "quxiao.png"));
    frames(1);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(WeaponTest, UpgradeSendsTheNextLevelAsOneByteAndTheLevelChangesOnlyOnSuccess) {
    WeaponLayer* weapons = enter({{1, 3}, {2, 1}});
    choose("upgrade.png");
    EXPECT_EQ(popup(), nullptr) << "the menu closes first";
    EXPECT_EQ(messageText(), "Upgrade this weapon to level 4?");
    ok();
    ASSERT_EQ(requestCount(), 2u);
    // Length 24 (00 18), command 30 (00 1E), four zero bytes, id and token, then the weapon id in
    // four bytes and the wanted level in one. The level sent is the new one, 3 + 1 = 4.
    EXPECT_EQ(Hex(lastBody()), "00 18 00 1E 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B 00 00 00 01 04");
    EXPECT_NE(weapons->getChildByTag(BaseLayer::kWaitingTag), nullptr);

    answer(AnswerBuilder(1030, 7).bytes());
    EXPECT_EQ(messageText(), LoadText(135));
    EXPECT_EQ(text(weapons->levelLabel()), "LV3");
    EXPECT_EQ(weapons->weaponList()[0].level, 3);
    // The refusal's box has to be closed first, as the same upgrade is then asked for a second
    // time.
    ok();

    choose("upgrade.png");
    ok();
    // The answer carries no level, only its status, so the screen itself raises the stored level
    // and redraws the labels: 12 + 2 * 4 = 20.
    answer(AnswerBuilder(1030, 0).bytes());
    EXPECT_EQ(weapons->weaponList()[0].level, 4);
    EXPECT_EQ(text(weapons->levelLabel()), "LV4");
    EXPECT_EQ(text(weapons->effectLabel()), "Damage 20 (base 12). Three sharp prongs.");
    EXPECT_EQ(messageText(), "Fork" + LoadText(130));
}

TEST_F(WeaponTest, TheUpgradesRefusalsSayTheirTexts) {
    const struct {
        short status;
        int text; // -1: nothing shown
    } cases[] = {{1, 28}, {2, 131}, {3, 133}, {4, 134}, {5, 129}, {6, 132}, {7, 135}, {8, -1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        WeaponLayer* weapons = enter({{4, 2}});
        choose("upgrade.png");
        ok();
        answer(AnswerBuilder(1030, c.status).bytes());
        EXPECT_EQ(messageText(), c.text < 0 ? "<none>" : LoadText(c.text));
        EXPECT_EQ(text(weapons->levelLabel()), "LV2");
    }
}

// ---- Stones ------------------------------------------------------------------------------------

TEST_F(WeaponTest, AddStoneTargetsSlotOneUnlessSlotTwoIsSelected) {
    // 0 stands for pressing no slot at all, which has to give the same target as slot 1.
    for (int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        enter({{3, 1}});
        // Counts on the two slot tags following each other: slot 2 is kSlot1Tag + 1.
        if (slot) press(WeaponLayer::kSlot1Tag + slot - 1);
        choose("addhunshi.png");
        frames(1);
        HunShiLayer* stones = screen<HunShiLayer>();
        ASSERT_NE(stones, nullptr);
        EXPECT_EQ(stones->weaponId(), 3);
        EXPECT_EQ(stones->targetSlot(), slot == 2 ? 2 : 1);
    }
}

TEST_F(WeaponTest, TakingAStoneOutNeedsASelectedSlotThatHoldsOne) {
    WeaponLayer* weapons = enter({{1, 3, 41, 0}});
    choose("removehunshi.png");
    // No slot has been chosen yet, so the answer is text 146. With the empty slot 2 chosen it
    // becomes text 147.
    EXPECT_EQ(messageText(), LoadText(146));
    ok();
    press(WeaponLayer::kSlot2Tag);
    choose("removehunshi.png");
    EXPECT_EQ(messageText(), LoadText(147));
    ok();
    // Still only the request for the list: both refusals were decided on the screen and nothing
    // was sent.
    EXPECT_EQ(requestCount(), 1u);

    press(WeaponLayer::kSlot1Tag);
    choose("removehunshi.png");
    EXPECT_EQ(messageText(), LoadText(144));
    ok();
    ASSERT_EQ(requestCount(), 2u);
    // Length 28 (00 1C), command 32 (00 20), then after id and token the weapon id 1, the stone id
    // 41 (00 00 00 29) and the slot number 1 in one byte.
    EXPECT_EQ(Hex(lastBody()), "00 1C 00 20 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B 00 00 00 01 00 00 00 29 01");
    // A refusal shows nothing and keeps the stone.
    answer(AnswerBuilder(1032, 2).bytes());
    EXPECT_EQ(messageText(), "<none>");
    EXPECT_EQ(weapons->weaponList()[0].slot1Stone, 41);
    EXPECT_EQ(text(weapons->slotNameLabel(1)), "Fire Stone I");

    // Slot 1 is not pressed again: the refusal left it selected along with its stone.
    choose("removehunshi.png");
    ok();
    answer(AnswerBuilder(1032, 0).bytes());
    EXPECT_EQ(messageText(), LoadText(145));
    // On success the stored record is emptied along with the labels, so a later redraw cannot
    // bring the stone back.
    EXPECT_EQ(weapons->weaponList()[0].slot1Stone, 0);
    EXPECT_EQ(text(weapons->slotNameLabel(1)), "");
    EXPECT_EQ(text(weapons->slotDescriptionLabel(1)), "");
    EXPECT_EQ(weapons->slotButton(1)->normalImage()->inspectFrame(), "wenhao.png");
    // The number picture is a child of the button, so it has to go too; changing the button's
    // picture alone would leave it lying over the question mark.
    EXPECT_EQ(FindFrame(weapons->slotButton(1), "number_01.png"), nullptr);
}

TEST_F(WeaponTest, BackLeadsToTheHub) {
    enter({{1, 1}});
    tap(FindFrame(layer(), "fanhui.png"));
    frames(2);
    // The lookup by type is what proves the change of screen: it finds something only if the hub's
    // layer is now on top.
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
