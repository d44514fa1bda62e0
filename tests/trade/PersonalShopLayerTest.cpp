// The personal shop through the screen harness: the stall's places, locked places and the
// selection rule, the owner's functions (take off, enlarge, put up for sale through storage),
// the visitor's purchase, the sales record, and the enter answer's statuses.
#include "TradeScreenTest.h"

#include "data/GameData.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace tradetest {
namespace {

struct Offer {
    std::string id, name;
    int price = 100, picture = 1;
};

// Capacity and count are single bytes, followed by the pieces field by field. The order has to
// match what the layer reads: id, model, name, two durability numbers, description, picture and,
// last, the price that a storage answer does not have.
std::vector<uint8_t> ShopAnswer(int capacity, const std::vector<Offer>& offers) {
    AnswerBuilder a(1610, 0);
    a.i8(capacity).i8(int(offers.size()));
    for (const Offer& o : offers)
        a.str(o.id).i16(101).str(o.name).i16(20).i16(40).str("About " + o.name).i8(o.picture).i32(o.price);
    return a.bytes();
}

class PersonalShopTest : public TradeScreenTest {
protected:
    PersonalShopLayer* ownShop(int capacity, const std::vector<Offer>& offers) {
        // The owner's shop runs as a screen of its own, so screen() can find it. The request names
        // the shop's owner, here the player himself.
        run(PersonalShopLayer::createFor(kPerShopFunctions, kQelId));
        PersonalShopLayer* shop = screen<PersonalShopLayer>();
        EXPECT_EQ(lastBody(), RequestWith(610, [](WriteBuffer& b) { b.Write(kQelId.c_str()); }));
        answer(ShopAnswer(capacity, offers));
        return shop;
    }
    PersonalShopLayer* visit(int capacity, const std::vector<Offer>& offers) {
        // A visit is a child of another layer and not a screen, so the tests can watch it being
        // removed from its parent. The shop is therefore kept by pointer, and one frame passes
        // before its request is read.
        BaseLayer* below = BaseLayer::create();
        run(below);
        PersonalShopLayer* shop = PersonalShopLayer::createFor(kPerShopBuy, "777");
        below->addChild(shop);
        frames(1);
        EXPECT_EQ(lastBody(), RequestWith(610, [](WriteBuffer& b) { b.Write("777"); }));
        answer(ShopAnswer(capacity, offers));
        return shop;
    }
    stage::Node* place(PersonalShopLayer* shop, int i) {
        // Tags are not unique in the container, so the search also asks for a MenuItem.
        return FindNode(shop->scrollView()->container(),
                        [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == i; });
    }
    stage::Node* popup(PersonalShopLayer* shop) { return shop->getChildByTag(PersonalShopLayer::kFunctionLayerTag); }
};

TEST_F(PersonalShopTest, Capacity7ShowsFifteenPlacesEightLockedAndTheFrameRuleUses14) {
    PersonalShopLayer* shop = ownShop(7, {{"a", "Hat", 300, 6}, {"b", "Belt", 150, 4}});
    stage::Node* content = shop->scrollView()->container();
    // Fifteen places less a capacity of 7 leaves 8 locked, at indexes 7 to 14. The seven open ones
    // have the plain frame, whether a piece lies there or not.
    EXPECT_EQ(nodesWithFrame(content, "arm_cangkunum.png").size(), 8u);
    EXPECT_EQ(nodesWithFrame(content, "iconkuang.png").size(), 7u);
    EXPECT_EQ(nodesWithFrame(content, "zhuangbei_06.png").size(), 1u);
    // Five places a row, 80 apart, with rows 100 apart: index 14 is row 2, column 4, so x is 40 +
    // 4 × 80 = 360 and y is 240 - 2 × 100 = 40.
    EXPECT_EQ(place(shop, 0)->position(), stage::Vec2(40, 240)) << "index 0 at the top left";
    EXPECT_EQ(place(shop, 14)->position(), stage::Vec2(360, 40));
    // Nothing has been tapped yet, so the shop selects its first piece by itself.
    stage::Node* describe = shop->content()->getChildByTag(PersonalShopLayer::kDescribeTag);
    EXPECT_NE(FindText(describe, "Hat"), nullptr);
    EXPECT_NE(FindText(describe, LoadText(24) + ":300" + LoadText(25)), nullptr);
    tap(place(shop, 6));
    EXPECT_EQ(shop->selectedIndex(), 6);
    // Index 6 is row 1, column 1, at (120, 140); the selection frame sits 2 further in both
    // directions.
    EXPECT_EQ(content->getChildByTag(PersonalShopLayer::kSelectionTag)->position(), stage::Vec2(122, 142));
    EXPECT_NE(popup(shop), nullptr) << "the owner's functions";
    tap(FindFrame(popup(shop), "arm_fanhui.png"));
    EXPECT_EQ(popup(shop), nullptr);
    tap(place(shop, 12));
    EXPECT_EQ(shop->selectedIndex(), 12) << "a locked place still selects";
    EXPECT_TRUE(shop->content()->getChildByTag(PersonalShopLayer::kDescribeTag)->children().empty());
}

TEST_F(PersonalShopTest, TheOwnerEnlargesForCapacityTimes50Less200AndTakesPiecesOff) {
    // The price shown is 8 × 50 - 200 = 200. The name holds a percent sign on purpose: it has to
    // come out unchanged in the take-off message, so it must never be used as a format string.
    PersonalShopLayer* shop = ownShop(8, {{"a", "Hat%d", 300, 6}});
    tap(place(shop, 0));
    tap(FindFrame(popup(shop), "pershop_add.png"));
    EXPECT_EQ(message(shop), "Enlarge your shop for 200 gold?");
    confirm(shop);
    EXPECT_EQ(lastBody(), RequestBytes(615, {kQelId, kToken}));
    answer(AnswerBuilder(1615, 2).bytes());
    EXPECT_EQ(message(shop), LoadText(444));
    confirm(shop);

    tap(place(shop, 0));
    tap(FindFrame(popup(shop), "pershop_off.png"));
    EXPECT_EQ(message(shop), LoadText(439));
    confirm(shop);
    EXPECT_EQ(lastBody(), RequestWith(612, [](WriteBuffer& b) { b.Write("a"); }));
    answer(AnswerBuilder(1612, 0).bytes());
    // By now two things have happened on one answer: the message is up and the list has been asked
    // for again. The message still names the piece, although the new list will no longer hold it.
    EXPECT_EQ(message(shop), "Hat%d has been taken off sale.");
    EXPECT_EQ(lastBody(), RequestWith(610, [](WriteBuffer& b) { b.Write(kQelId.c_str()); }));
    answer(ShopAnswer(8, {}));
    confirm(shop);
    // The reloaded shop is empty, so the popup still opens on place 0, but taking off finds no
    // piece and says so.
    tap(place(shop, 0));
    tap(FindFrame(popup(shop), "pershop_off.png"));
    EXPECT_EQ(message(shop), LoadText(447)) << "nothing selected to take off";
}

TEST_F(PersonalShopTest, PuttingUpForSaleOpensStorageWhoseBackReturnsToAReloadedShop) {
    PersonalShopLayer* shop = ownShop(5, {});
    tap(place(shop, 0));
    tap(FindFrame(popup(shop), "arm_shangjia.png"));
    EXPECT_EQ(message(shop), LoadText(446));
    confirm(shop);
    // The change of screen needs frames to take effect before screen() can find the storage.
    frames(2);
    ArmoryStorageLayer* storage = screen<ArmoryStorageLayer>();
    ASSERT_NE(storage, nullptr);
    EXPECT_FALSE(storage->backFlag());
    EXPECT_EQ(FindFrame(storage, "title_pershop.png"), nullptr);
    EXPECT_EQ(shop->getChildByTag(BaseLayer::kWaitingTag), nullptr) << "no waiting overlay left on the shop";
    // Storage has sent its own request and is given an empty list with room for 10 pieces.
    answer(AnswerBuilder(1211, 0).i8(10).i8(0).bytes());
    tap(FindFrame(storage, "fanhui.png"));
    frames(2);
    // The very same shop object comes back, not a new one, so its old list would still be there;
    // the fresh request is what brings the piece just put up.
    EXPECT_EQ(screen<PersonalShopLayer>(), shop);
    EXPECT_EQ(lastBody(), RequestWith(610, [](WriteBuffer& b) { b.Write(kQelId.c_str()); }));
    answer(ShopAnswer(5, {{"n", "New", 500, 2}}));
    EXPECT_EQ(shop->pieces().size(), 1u);
}

TEST_F(PersonalShopTest, AVisitorBuysTheSelectedPieceAndAnEmptyPlaceSendsNothing) {
    PersonalShopLayer* shop = visit(6, {{"a", "Hat", 300, 6}});
    EXPECT_NE(FindFrame(shop, "pershop_buy.png"), nullptr);
    EXPECT_EQ(FindFrame(shop, "pershop_jilu.png"), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpPersonalShop);
    tap(place(shop, 3));
    EXPECT_EQ(popup(shop), nullptr) << "visitors get no functions";
    // Counted after the tap on the empty place, so any purchase request sent for it would show as
    // a difference.
    size_t before = requestCount();
    tap(FindFrame(shop, "pershop_buy.png"));
    EXPECT_EQ(message(shop), LoadText(448));
    EXPECT_EQ(requestCount(), before);
    confirm(shop);

    tap(place(shop, 0));
    tap(FindFrame(shop, "pershop_buy.png"));
    EXPECT_EQ(message(shop), LoadText(36) + "300" + LoadText(37));
    confirm(shop);
    // The purchase names the piece first and the shop's owner second; the server looks the piece
    // up in that owner's shop.
    EXPECT_EQ(lastBody(), RequestWith(613, [](WriteBuffer& b) {
                  b.Write("a");
                  b.Write("777");
              }));
    answer(AnswerBuilder(1613, 0).bytes());
    EXPECT_EQ(message(shop), LoadText(27));
    EXPECT_EQ(lastBody(), RequestWith(610, [](WriteBuffer& b) { b.Write("777"); }));
    answer(ShopAnswer(6, {}));
    confirm(shop);
    // A text of -1 means the status shows nothing. The box is then absent, which is why confirm()
    // is skipped for it at the end of the loop.
    const struct { int status, text; } refusals[] = {{1, 28}, {3, 253}, {4, 33}, {2, -1}};
    for (const auto& r : refusals) {
        // The purchase before left the shop empty, so each round loads a list with one piece
        // again.
        shop->sendEntShopReq();
        answer(ShopAnswer(6, {{"b", "Belt", 100, 4}}));
        tap(place(shop, 0));
        tap(FindFrame(shop, "pershop_buy.png"));
        confirm(shop);
        answer(AnswerBuilder(1613, short(r.status)).bytes());
        EXPECT_EQ(message(shop), r.text < 0 ? "" : LoadText(r.text)) << r.status;
        if (r.text >= 0) confirm(shop);
    }
}

TEST_F(PersonalShopTest, AVisitorLeavesBackToTheRoleHelp) {
    PersonalShopLayer* shop = visit(5, {});
    // Taken while the shop is still in the tree. After the button has removed the shop, only this
    // parent is searched and the shop pointer is not used again.
    stage::Node* below = shop->parent();
    back();
    EXPECT_EQ(shop->parent(), below) << "Back only logs";
    EXPECT_TRUE(logged("Personal shop layer key back..."));
    tap(FindFrame(shop, "fanhui.png"));
    frames(1);
    EXPECT_EQ(FindNode(below, [](stage::Node* n) { return dynamic_cast<PersonalShopLayer*>(n) != nullptr; }), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpRole);
}

TEST_F(PersonalShopTest, TheSalesRecordShowsItsEntriesAndAnEmptyOneSaysSo) {
    PersonalShopLayer* shop = ownShop(5, {{"a", "Hat", 300, 6}});
    tap(FindFrame(shop, "pershop_jilu.png"));
    EXPECT_EQ(lastBody(), RequestBytes(614, {kQelId, kToken}));
    // A count of 0 leaves the shop in place with a message, while a record with entries replaces
    // the shop's contents.
    answer(AnswerBuilder(1614, 0).i8(0).bytes());
    EXPECT_EQ(message(shop), LoadText(445));
    EXPECT_NE(shop->scrollView(), nullptr) << "still the shop";
    confirm(shop);

    tap(FindFrame(shop, "pershop_jilu.png"));
    answer(AnswerBuilder(1614, 0)
               .i8(2)
               .i8(1)
               .str("Bo bought your Hat for 300 gold.")
               .i8(2)
               .str("You bought a Belt.")
               .bytes());
    // The grid is gone while the record is shown, so scrollView() has to be null and must be
    // checked before use.
    EXPECT_EQ(shop->scrollView(), nullptr);
    EXPECT_NE(FindText(shop, LoadText(186)), nullptr);
    EXPECT_NE(FindText(shop, "Bo bought your Hat for 300 gold."), nullptr);
    EXPECT_NE(FindText(shop, LoadText(187)), nullptr);
    tap(FindFrame(shop, "fanhui.png"));
    frames(1);
    ASSERT_NE(shop->scrollView(), nullptr) << "back to the shop, drawn from memory";
    // No list was answered after the record, so the hat can only come from the pieces the shop had
    // kept.
    EXPECT_EQ(nodesWithFrame(shop->scrollView()->container(), "zhuangbei_06.png").size(), 1u);
}

TEST_F(PersonalShopTest, TooLowALevelEndsTheVisitFromItsOk) {
    // Set up by hand, because visit() answers with a list and status 0, and here the first answer
    // has to be a refusal.
    BaseLayer* below = BaseLayer::create();
    run(below);
    PersonalShopLayer* shop = PersonalShopLayer::createFor(kPerShopBuy, "777");
    below->addChild(shop);
    frames(1);
    answer(AnswerBuilder(1610, 2).bytes());
    EXPECT_EQ(message(shop), LoadText(441));
    // The box's OK is what closes the shop, not the answer itself; a frame later it is gone from
    // its parent.
    confirm(shop);
    frames(1);
    EXPECT_EQ(FindNode(below, [](stage::Node* n) { return dynamic_cast<PersonalShopLayer*>(n) != nullptr; }), nullptr);
}

} // namespace
} // namespace tradetest
