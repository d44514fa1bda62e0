// The pack screen through the screen harness: the grid with quantities and badges, the first
// selection (none for an empty pack or an unknown first item), using a piece with its question
// and the answer's statuses, the selection after the last piece goes, and long packs.
#include "CharacterTables.h"
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "scenes/character/ItemGrid.h"
#include "scenes/character/PackLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::Hex;

// The body of a pack answer: a one-byte count, then id and quantity as 16-bit values, narrower
// than in the stone list. A negative `count` writes the real number of items; another value lets
// the count disagree with the entries that follow.
std::vector<uint8_t> Pack(const std::vector<std::pair<int, int>>& items, int count = -1) {
    AnswerBuilder a(1015, 0);
    a.i8(count < 0 ? static_cast<int>(items.size()) : count);
    for (const auto& [id, quantity] : items) a.i16(id).i16(quantity);
    return a.bytes();
}

// Opens the pack with chosen items and drives selecting, using and answering. As the request
// bodies are compared byte by byte, SetUp() fixes the user id and token they contain.
class PackTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        LoadCharacterTables();
        UserInfo::qelId = "100001";
        UserInfo::token = "tok";
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
    }
    PackLayer* enter(const std::vector<std::pair<int, int>>& items, int count = -1) {
        run(PackLayer::create());
        // Answers the request that entering the screen sent, so tests that use enter() begin with
        // one request counted.
        answer(Pack(items, count));
        return layer();
    }
    PackLayer* layer() const { return screen<PackLayer>(); }
    std::string messageText() const {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        // Tells a missing box from a box without a label, which gives an empty string.
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    void ok() {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        ASSERT_NE(box, nullptr);
        tap(FindFrame(box, "btn_msgsuccess.png"));
        frames(1);
    }
    stage::ScrollView* view() const {
        return dynamic_cast<stage::ScrollView*>(layer()->getChildByTag(PackLayer::kGridViewTag));
    }
    stage::MenuItemSprite* place(int t) const {
        return dynamic_cast<stage::MenuItemSprite*>(
            FindNode(view(), [t](stage::Node* n) { return n->tag() == t && dynamic_cast<stage::MenuItem*>(n); }));
    }
    void select(int t) {
        ASSERT_NE(place(t), nullptr);
        // Calls the menu callback directly instead of tapping, so a place can be selected wherever
        // the grid is scrolled to.
        layer()->menuGoodsSelectCallback(place(t));
        frames(1);
    }
    // Only presses the button. For a usable selection this opens a question, and nothing is sent
    // before ok().
    void use() {
        tap(FindFrame(layer(), "use.png"));
        frames(1);
    }
    std::string name() const { return layer()->nameLabel()->inspectText(); }
    // Lists each place whose frame shows, so a comparison also catches a second frame left visible
    // by an earlier selection.
    std::vector<int> visibleFrames() const {
        std::vector<int> out;
        for (int i = 0; i < layer()->placeCount(); ++i)
            if (layer()->grid().selectionFrame(i)->isVisible()) out.push_back(i);
        return out;
    }
    // Uses the selected item and answers with `status`.
    void useAndAnswer(short status) {
        // The result message, if the status has one, stays open afterwards; callers read it and
        // then close it with ok().
        use();
        ASSERT_NE(layer()->getChildByTag(BaseLayer::kMessageBoxTag), nullptr) << "no question";
        ok();
        answer(AnswerBuilder(1041, status).bytes());
    }
};

TEST_F(PackTest, EnteringWaitsAndAsksForThePack) {
    run(PackLayer::create());
    EXPECT_NE(layer()->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(Hex(lastBody()), "00 13 00 0F 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    EXPECT_NE(FindFrame(layer(), "title_10.png"), nullptr);
    answer(Pack({{1, 3}}));
    EXPECT_TRUE(logged("pack response!"));
}

TEST_F(PackTest, AnEmptyPackOrAnUnknownFirstItemSelectsNothingAndUseDoesNothing) {
    // The second pack starts with an id the tables do not know, followed by a known item. The
    // selection must stay empty and not move on to item 1.
    const std::vector<std::pair<int, int>> packs[] = {{}, {{999, 2}, {1, 1}}};
    for (const auto& items : packs) {
        SCOPED_TRACE(items.size());
        PackLayer* pack = enter(items);
        EXPECT_EQ(pack->placeCount(), 20);
        EXPECT_EQ(pack->selectedIndex(), -1);
        EXPECT_EQ(name(), "");
        EXPECT_EQ(pack->descriptionLabel()->inspectText(), "");
        // The frame on place 0 shows although nothing is selected.
        EXPECT_EQ(visibleFrames(), std::vector<int>{0});
        EXPECT_EQ(place(0)->normalImage()->inspectFrame(), "wenhao.png");
        use();
        EXPECT_EQ(messageText(), "<none>");
    }
    // Twenty question marks for the empty pack.
    enter({});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(place(i)->normalImage()->inspectFrame(), "wenhao.png") << i;
}

TEST_F(PackTest, PlacesShowIconQuantityAndBadge) {
    PackLayer* pack = enter({{2, 17}, {45, 4}});
    EXPECT_EQ(pack->selectedIndex(), 0);
    EXPECT_EQ(name(), "Rice Ball");
    EXPECT_EQ(place(0)->normalImage()->inspectFrame(), "item002.png");
    EXPECT_NE(FindNode(place(0), [](stage::Node* n) { return n->inspectText() == "17"; }), nullptr);
    // rfind() with position 0 tests for a prefix, so this rules out a badge of whatever number.
    EXPECT_EQ(FindNode(place(0), [](stage::Node* n) { return n->inspectFrame().rfind("number_0", 0) == 0; }), nullptr);
    EXPECT_NE(FindFrame(place(1), "number_02.png"), nullptr);
}

TEST_F(PackTest, NumberBadgesAboveFiveShowSixPlusInThePackOnly) {
    // With `clamp` a number above five gets the badge number_06.png; without it, 9 gets none. Zero
    // and negative numbers have no badge either way they are tried here.
    const struct {
        int number;
        bool clamp;
        std::string badge;
    } cases[] = {{0, true, ""},
                 {1, true, "number_01.png"},
                 {5, true, "number_05.png"},
                 {6, true, "number_06.png"},
                 {9, true, "number_06.png"},
                 {9, false, ""},
                 {-2, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        stage::Sprite* icon = frameSpriteOrNull("item001.png");
        ASSERT_NE(icon, nullptr);
        // The sprite has no parent here, so the test keeps a reference of its own until the
        // release() at the end of the case.
        icon->retain();
        AddNumberBadge(icon, c.number, c.clamp);
        // The badge is added as a child of the icon, so an icon without children has none.
        stage::Node* badge = icon->children().empty() ? nullptr : icon->children().front();
        EXPECT_EQ(badge ? badge->inspectFrame() : "", c.badge);
        if (badge) {
            EXPECT_FLOAT_EQ(badge->scaleX(), 1.5f);
            EXPECT_EQ(badge->position(), stage::Vec2(icon->contentSize().width - 8, 7));
        }
        icon->release();
    }
}

TEST_F(PackTest, UsingAsksWithTheNameAndSendsTheItem) {
    PackLayer* pack = enter({{1, 2}, {4, 1}});
    select(1);
    use();
    EXPECT_EQ(messageText(), LoadText(150) + "Small Gold Pouch" + LoadText(151));
    ok();
    ASSERT_EQ(requestCount(), 2u);
    // The body ends with the id of the item used, 4, in four bytes; it is the item's id and not
    // its index 1.
    EXPECT_EQ(Hex(lastBody()), "00 17 00 29 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B 00 00 00 04");
    answer(AnswerBuilder(1041, 0).bytes());
    EXPECT_EQ(messageText(), "Small Gold Pouch" + LoadText(152));
    EXPECT_TRUE(pack->usedOnce());
    // A piece of several: the quantity drops and the item stays selected.
    ok();
    select(0);
    useAndAnswer(0);
    // Item 4 had a single piece and left the list with the first use. Item 1 went from 2 to 1, so
    // one entry remains.
    ASSERT_EQ(pack->itemCount(), 1);
    EXPECT_EQ(pack->packList()[0].quantity, 1);
    EXPECT_EQ(pack->selectedIndex(), 0);
    EXPECT_NE(FindNode(place(0), [](stage::Node* n) { return n->inspectText() == "1"; }), nullptr);
}

TEST_F(PackTest, TheLastPieceOfAMiddleItemSelectsTheNextAndOfTheLastItemSelectsNothing) {
    PackLayer* pack = enter({{1, 2}, {4, 1}, {6, 1}});
    select(1);
    useAndAnswer(0);
    ASSERT_EQ(pack->itemCount(), 2);
    EXPECT_EQ(pack->packList()[1].itemId, 6);
    // Item 6 moved up from index 2 to 1 when item 4 left. The index stays the same, but the name
    // and description now belong to another item.
    EXPECT_EQ(pack->selectedIndex(), 1);
    EXPECT_EQ(name(), "Experience Scroll");
    EXPECT_EQ(visibleFrames(), std::vector<int>{1});
    EXPECT_EQ(messageText(), "Small Gold Pouch" + LoadText(152)) << "the message names what was used";
    ok();

    // Item 6 is now the last entry, with one piece. Nothing follows it, so the selection becomes
    // -1.
    useAndAnswer(0);
    ASSERT_EQ(pack->itemCount(), 1);
    EXPECT_EQ(pack->selectedIndex(), -1);
    EXPECT_EQ(name(), "");
    EXPECT_EQ(pack->descriptionLabel()->inspectText(), "");
    // Unlike an empty pack on entering, where the frame of place 0 shows, no frame is left here.
    EXPECT_TRUE(visibleFrames().empty());
    ok();
    use();
    EXPECT_EQ(messageText(), "<none>") << "nothing selected: no question";
    // One request for the pack and two for the uses; the last press of the button added none.
    EXPECT_EQ(requestCount(), 3u);
}

TEST_F(PackTest, ANonUsableItemGivesNoQuestion) {
    // Item 41 is selected on entering and item 14 afterwards; neither can be used from the pack.
    enter({{41, 3}, {14, 1}});
    use();
    EXPECT_EQ(messageText(), "<none>");
    select(1);
    use();
    EXPECT_EQ(messageText(), "<none>");
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(PackTest, RefusalsKeepThePackAndSayTheirTexts) {
    const struct {
        short status;
        int text;
    } cases[] = {{1, 0}, {2, 153}, {3, 0}, {4, 155}, {5, 154}, {7, 0}};
    // A new pack for each status. Text 0 means that no message may show, which also proves that
    // the question has closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        PackLayer* pack = enter({{3, 1}});
        useAndAnswer(c.status);
        EXPECT_EQ(messageText(), c.text ? LoadText(c.text) : "<none>");
        // The item had only one piece, so a piece taken by mistake would empty the list.
        EXPECT_EQ(pack->itemCount(), 1);
        EXPECT_EQ(name(), "Energy Drink");
    }
}

TEST_F(PackTest, LongPacksGrowByRowsAndSelectionFramesBelongToTheirPlaces) {
    std::vector<std::pair<int, int>> items;
    for (int i = 0; i < 120; ++i) items.push_back({1 + i % 16, 1});
    PackLayer* pack = enter(items);
    // 120 items fill their rows exactly and still get one more row of five, giving 125 places.
    EXPECT_EQ(pack->placeCount(), 125);
    select(110);
    EXPECT_EQ(pack->selectedIndex(), 110);
    // Exactly one frame shows, so the one on place 0 from entering must have been hidden.
    EXPECT_EQ(visibleFrames(), std::vector<int>{110});
    // A count above what arrived: the items that did.
    enter({{1, 1}, {2, 1}}, 9);
    // The answer announces nine items but carries two, and reading stops at what is there.
    EXPECT_EQ(layer()->itemCount(), 2);
}

TEST_F(PackTest, BackLeadsToTheHub) {
    enter({});
    tap(FindFrame(layer(), "fanhui.png"));
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
