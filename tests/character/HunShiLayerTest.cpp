// The soul-stone screen through the screen harness: the grid's places for a number of stones,
// selection, setting a stone into the weapon's slot and the answer's statuses, combining, and back.
#include "CharacterTables.h"
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "scenes/character/HunShiLayer.h"
#include "scenes/character/ItemGrid.h"
#include "scenes/character/WeaponLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::Hex;

// The body of a stone list answer: the count, then id and quantity of each stone, as 32-bit
// values. In these tests the answer's number is the request's plus 1000, so 1016 answers request
// 16 (hex 10).
std::vector<uint8_t> StoneList(const std::vector<std::pair<int, int>>& stones) {
    AnswerBuilder a(1016, 0);
    a.i32(static_cast<int>(stones.size()));
    for (const auto& [id, quantity] : stones) a.i32(id).i32(quantity);
    return a.bytes();
}

// Opens the screen with a chosen list of stones and offers shortcuts to its message box, grid
// places and buttons. The user id and token are fixed because the request bodies are compared byte
// by byte and contain both.
class HunShiTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        LoadCharacterTables();
        UserInfo::qelId = "100001";
        UserInfo::token = "tok";
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
    }
    HunShiLayer* enter(const std::vector<std::pair<int, int>>& stones, int weaponId = 2, char slot = 2) {
        HunShiLayer* layer = HunShiLayer::create();
        // A negative id skips the call and leaves the layer as created, without a weapon.
        if (weaponId >= 0) layer->setWeaponID(weaponId, slot);
        run(layer);
        // Entering has already sent the list request, and this is its answer. Tests that use
        // enter() therefore start with a request count of 1.
        answer(StoneList(stones));
        return screen<HunShiLayer>();
    }
    HunShiLayer* layer() const { return screen<HunShiLayer>(); }
    std::string messageText() const {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    void ok() {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(box, nullptr);
        tap(FindFrame(box, "btn_msgsuccess.png"));
        frames(1);
    }
    stage::ScrollView* view() const {
        return dynamic_cast<stage::ScrollView*>(layer()->getChildByTag(HunShiLayer::kGridViewTag));
    }
    // Looks for both the tag and the menu item type, so another kind of node with the same number
    // as tag is passed over.
    stage::MenuItemSprite* place(int t) const {
        return dynamic_cast<stage::MenuItemSprite*>(
            FindNode(view(), [t](stage::Node* n) { return n->tag() == t && dynamic_cast<stage::MenuItem*>(n); }));
    }
    void button(int tag) {
        // Places carry their index as tag: the buttons are found by their pictures.
        stage::Node* b = FindFrame(layer(), tag == HunShiLayer::kSetButtonTag ? "it_weap039.png" : "it_weap029.png");
        ASSERT_NE(b, nullptr);
        tap(b);
        frames(1);
    }
};

TEST_F(HunShiTest, EnteringWaitsAndAsksForTheStones) {
    HunShiLayer* layer = HunShiLayer::create();
    // The values before setWeaponID(): -1 for no weapon and 255 for no slot.
    EXPECT_EQ(layer->weaponId(), -1);
    EXPECT_EQ(layer->targetSlot(), 255);
    layer->setWeaponID(3, 1);
    run(layer);
    EXPECT_NE(layer->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(Hex(lastBody()), "00 13 00 10 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    EXPECT_NE(FindFrame(layer, "title_08.png"), nullptr);
    EXPECT_EQ(layer->placeCount(), 20);
}

TEST_F(HunShiTest, StonesGiveTheirPlacesInStepsOfFive) {
    // Twenty places are the minimum. Above that the count goes to the next multiple of five beyond
    // the stones, so 24 stones give 25 places, but 25 stones give 30 and leave a whole row free.
    const struct { int stones, places; } cases[] = {{0, 20}, {20, 20}, {21, 25}, {24, 25}, {25, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stones);
        std::vector<std::pair<int, int>> stones;
        // The ids run from 41 to 55 and start again, and the icon check below repeats the same
        // formula.
        for (int i = 0; i < c.stones; ++i) stones.push_back({41 + i % 15, 1 + i});
        HunShiLayer* layer = enter(stones);
        EXPECT_EQ(layer->stoneCount(), c.stones);
        EXPECT_EQ(layer->placeCount(), c.places);
        EXPECT_EQ(layer->grid().places(), c.places);
        // Rows beyond the first twenty places. With 25 places this is 1: place 0 sits at y 250,
        // the container is 275 high and the offset is -55, while the last place stays at y 30.
        const int rows = (c.places - 20) / 5;
        ASSERT_NE(place(0), nullptr);
        EXPECT_EQ(place(0)->position(), stage::Vec2(25, rows * 55.0f + 195));
        EXPECT_EQ(place(c.places - 1)->position(), stage::Vec2(265, 30));
        EXPECT_EQ(view()->containerSize(), stage::Size(290, rows * 55.0f + 220));
        // The first row shows at the top of the window.
        EXPECT_FLOAT_EQ(view()->contentOffset().y, -rows * 55.0f);
        for (int i = 0; i < c.places; ++i) {
            const std::string frame = place(i)->normalImage()->inspectFrame();
            if (i < c.stones)
                EXPECT_EQ(frame, "item0" + std::to_string(41 + i % 15) + ".png") << i;
            else
                EXPECT_EQ(frame, "wenhao.png") << i;
        }
    }
}

TEST_F(HunShiTest, TheFirstStoneIsSelectedAndAQuestionMarkSelectsNothing) {
    HunShiLayer* layer = enter({{42, 3}, {50, 12}});
    EXPECT_EQ(layer->selectedStone(), 0);
    EXPECT_EQ(layer->nameLabel()->inspectText(), "Fire Stone II");
    EXPECT_TRUE(layer->grid().selectionFrame(0)->isVisible());
    // The quantity and the grade's badge sit on the icon.
    EXPECT_NE(FindNode(place(1), [](stage::Node* n) { return n->inspectText() == "12"; }), nullptr);
    EXPECT_NE(FindFrame(place(1), "number_01.png"), nullptr);
    tap(place(1));
    frames(1);
    EXPECT_EQ(layer->selectedStone(), 1);
    EXPECT_EQ(layer->descriptionLabel()->inspectText(), "Set it in a weapon for a small chance to stun.");
    // Only places 0 and 1 hold stones, so place 7 is a question mark. The selection frame still
    // moves there, although the selected stone becomes -1.
    tap(place(7));
    frames(1);
    EXPECT_EQ(layer->selectedStone(), -1);
    EXPECT_EQ(layer->nameLabel()->inspectText(), "");
    EXPECT_FALSE(layer->grid().selectionFrame(1)->isVisible());
    EXPECT_TRUE(layer->grid().selectionFrame(7)->isVisible());
    button(HunShiLayer::kSetButtonTag);
    button(HunShiLayer::kCombineButtonTag);
    EXPECT_EQ(requestCount(), 1u) << "nothing is sent without a stone";
    EXPECT_EQ(messageText(), "<none>");
}

TEST_F(HunShiTest, SetIntoSlotSendsWeaponStoneAndSlotAndTheStatusesShowTheirTexts) {
    const struct {
        short status;
        int text; // 0: nothing shown
    } cases[] = {{1, 28}, {2, 141}, {3, 142}, {4, 0}, {5, 0}, {6, 143}, {9, 0}};
    // A new screen for each status, so that a message left open by one case cannot be read in the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HunShiLayer* layer = enter({{44, 1}});
        // No tap on a place is needed first, since the first stone is selected on entering.
        button(HunShiLayer::kSetButtonTag);
        // The body ends with the weapon 2 and the stone 44 (hex 2C) in four bytes each, then the
        // slot 2 in one byte.
        EXPECT_EQ(Hex(lastBody()),
                  "00 1C 00 1F 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B 00 00 00 02 00 00 00 2C 02");
        answer(AnswerBuilder(1031, c.status).bytes());
        // The same layer object must still be showing: these statuses neither leave the screen nor
        // rebuild it.
        EXPECT_EQ(screen<HunShiLayer>(), layer);
        EXPECT_EQ(messageText(), c.text ? LoadText(c.text) : "<none>");
    }
    // Status 0 is tried apart from the loop because it replaces the screen, and layer() would then
    // find no HunShiLayer.
    enter({{44, 1}});
    button(HunShiLayer::kSetButtonTag);
    answer(AnswerBuilder(1031, 0).bytes());
    frames(1);
    EXPECT_NE(screen<WeaponLayer>(), nullptr) << "a stone set leads back to the weapons";
}

TEST_F(HunShiTest, WithoutAWeaponNothingIsSet) {
    // Stone 44 is selected all the same, so the missing weapon is the only thing that holds the
    // request back.
    enter({{44, 1}}, -1);
    button(HunShiLayer::kSetButtonTag);
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(HunShiTest, CombineAsksFirstAndTheCombinedMessagesOkReloadsTheList) {
    HunShiLayer* layer = enter({{41, 3}});
    button(HunShiLayer::kCombineButtonTag);
    EXPECT_EQ(messageText(), LoadText(136));
    // The count is still 1: the button only opens the question, and its OK sends the request.
    EXPECT_EQ(requestCount(), 1u);
    ok();
    ASSERT_EQ(requestCount(), 2u);
    // The last four bytes are the stone to combine, 41 (hex 29).
    EXPECT_EQ(Hex(lastBody()), "00 17 00 21 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B 00 00 00 29");
    answer(AnswerBuilder(1033, 0).bytes());
    EXPECT_EQ(messageText(), LoadText(139));
    // This OK closes the result message and asks for the list again, with the same body as on
    // entering.
    ok();
    ASSERT_EQ(requestCount(), 3u);
    EXPECT_EQ(Hex(lastBody()), "00 13 00 10 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    answer(StoneList({{42, 1}}));
    EXPECT_EQ(layer->nameLabel()->inspectText(), "Fire Stone II");

    const struct {
        short status;
        int text;
    } refusals[] = {{1, 28}, {2, 137}, {3, 138}, {4, 140}};
    // These cases share one screen. The first ok() confirms the question and the second closes the
    // refusal, so that the next round starts without a box.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.status);
        button(HunShiLayer::kCombineButtonTag);
        ok();
        answer(AnswerBuilder(1033, r.status).bytes());
        EXPECT_EQ(messageText(), LoadText(r.text));
        ok();
    }
}

TEST_F(HunShiTest, BackLeadsToTheWeapons) {
    enter({});
    tap(FindFrame(layer(), "fanhui.png"));
    frames(2);
    EXPECT_NE(screen<WeaponLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
