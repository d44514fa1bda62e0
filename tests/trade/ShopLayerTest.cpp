// The shop screen through the screen harness: the request of each shop, the grid of five places
// per row and the short table's place, choosing places by their own row, the balances, the buy
// confirmation and every purchase answer.
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "data/packConfiguration.h"
#include "scenes/trade/ShopLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/TableView.h"

namespace tradetest {
namespace {

using contesttest::AnswerBuilder;
using contesttest::RequestBytes;
using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;

const std::string kQelId = "100001";
const std::string kToken = "tok";

// Each good is {item id, price, currency}. Names and pictures are not sent, so the shop has to
// find them in its own item table. The count is one byte here, but two in EquipList.
std::vector<uint8_t> PropList(const std::vector<std::array<int, 3>>& goods) {
    AnswerBuilder a(1045, 0);
    a.i8(int(goods.size()));
    for (const auto& g : goods) a.i32(g[0]).i32(g[1]).i8(g[2]);
    return a.bytes();
}

// Piece i has model 100 + i, price 10 × (i + 1) and a picture from 1 to 7 in turn. Piece 7, for
// example, is model 107 for 80 with picture 1 again.
std::vector<uint8_t> EquipList(int n, int currency = 1) {
    AnswerBuilder a(1218, 0);
    a.i16(n);
    for (int i = 0; i < n; ++i)
        a.i16(100 + i)
            .i16(1)
            .str("Piece " + std::to_string(i))
            .i16(10 * (i + 1))
            .i8(currency)
            .str("About " + std::to_string(i))
            .i8(i % 7 + 1);
    return a.bytes();
}

std::vector<uint8_t> Balances(int first, int second) { return AnswerBuilder(1017, 0).i32(first).i32(second).bytes(); }

class ShopTest : public entrytest::ScreenTest {
protected:
    // The base class comes first, then the identity that the requests carry, then the item table.
    // Without the table the item shop could not turn id 1 into "Bread".
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
        Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
    }
    ShopLayer* enter(int shop) {
        // The shop number is static and has to be set before the layer is created, since the
        // request on entering depends on it.
        ShopLayer::to_witch_shop = shop;
        run(ShopLayer::create());
        return screen<ShopLayer>();
    }
    // The grid place at column `column` of row `rowFromTop`.
    stage::Node* place(ShopLayer* shop, int rowFromTop, int column) {
        stage::Node* grid = shop->tableView()->container()->getChildByTag(ShopLayer::kGridMenuTag);
        if (!grid) return nullptr;
        // A place's tag is only its column, so the row has to be told by height. y counts from the
        // bottom: with two rows and a cell of 77, row 1 is at 77 - 37 = 40 and row 0 at 154 - 37 =
        // 117.
        const float y = (shop->rowCount() - rowFromTop) * ShopLayer::kCell - 37;
        return FindNode(grid, [&](stage::Node* n) {
            return dynamic_cast<stage::MenuItem*>(n) && n->tag() == column && n->position().y == y;
        });
    }
    // An empty string means either no box or a box without a label; the tests that expect "" do
    // not tell the two apart.
    std::string message(ShopLayer* shop) {
        stage::Node* box = shop->getChildByTag(BaseLayer::kMessageBoxTag);
        if (!box) return "";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
};

TEST_F(ShopTest, EachShopAsksForItsOwnList) {
    struct Case {
        int shop;
        std::vector<uint8_t> request;
    } cases[] = {
        {1, RequestBytes(218, {kQelId, kToken}, {1})},
        {2, RequestBytes(218, {kQelId, kToken}, {2})},
        {3, RequestBytes(45, {kQelId, kToken})},
    };
    // Both equipment shops use command 218 and differ in the last byte. The item shop has its own
    // command and sends no shop number.
    for (const Case& c : cases) {
        enter(c.shop);
        ASSERT_EQ(requestCount(), 1u) << c.shop;
        EXPECT_EQ(lastBody(), c.request) << c.shop;
        // Answers the open request, so that none is left over when the next shop is entered. What
        // the answer holds is not checked.
        net().respondOldest(stage::FakeHttpClient::ok(Balances(0, 0)));
        frames(1);
    }
    enter(7);
    EXPECT_EQ(requestCount(), 0u) << "no shop, no request";
}

TEST_F(ShopTest, RowsOfFiveAndTheShortTablesTopEdgeStaysPut) {
    struct Case {
        int goods, rows;
        float height, y;
    } cases[] = {
        {5, 1, 77, 0.4f * 800 + 30 + 253},
        {6, 2, 154, 0.4f * 800 + 30 + 176},
        {25, 5, 330, 0.4f * 800 + 30},
    };
    // Rows are rounded up, so 6 goods need 2. The height is 77 a row but at most 330, since five
    // rows would take 385. What is missing from 330 is added to y: one row gives 330 - 77 = 253.
    for (const Case& c : cases) {
        ShopLayer* shop = enter(1);
        answer(EquipList(c.goods));
        ASSERT_NE(shop->tableView(), nullptr);
        EXPECT_EQ(shop->rowCount(), c.rows) << c.goods;
        EXPECT_EQ(shop->tableView()->viewSize().height, c.height) << c.goods;
        EXPECT_EQ(shop->tableView()->position().y, c.y) << c.goods;
        EXPECT_EQ(shop->tableView()->position().x, 0.1f * 480 + 10);
        EXPECT_EQ(shop->tableView()->position().y + shop->tableView()->viewSize().height, 0.4f * 800 + 30 + 330);
        // Every row has five frames; goods beyond the list leave theirs empty.
        std::vector<stage::Node*> frames, pieces;
        // The local vector hides the harness's frames() function inside this loop, so frames
        // cannot be advanced by that name here.
        entrytest::CollectNodes(
            shop->tableView()->container(), [](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) != nullptr; },
            frames);
        EXPECT_EQ(frames.size(), size_t(5 * c.rows));
        entrytest::CollectNodes(
            shop->tableView()->container(),
            [](stage::Node* n) { return n->inspectFrame().rfind("zhuangbei_0", 0) == 0; }, pieces);
        EXPECT_EQ(pieces.size(), size_t(c.goods));
        answer(Balances(1, 2));
    }
}

TEST_F(ShopTest, AChosenPlaceShowsItsGoodFromItsOwnRowAndPlacesPastTheEndDoNothing) {
    ShopLayer* shop = enter(2);
    answer(EquipList(8, 2));
    answer(Balances(1, 1));
    // The first good is chosen as soon as the list arrives, without a touch.
    EXPECT_EQ(shop->chosenId(), 100);
    EXPECT_EQ(shop->nameLabel()->inspectText(), "Piece 0");
    EXPECT_EQ(shop->priceLabel()->inspectText(), LoadText(24) + ":10" + LoadText(26));
    // Row 0 of two lies above row 1, hence the 77 in y: 77 + 15 + 25 = 117, the same height that
    // place() works out for it.
    EXPECT_EQ(shop->selectionFrame()->position(), stage::Vec2(5 + 25, 77 + 15 + 25));
    // The first touch of the screen lands on row 1, column 2: good 7, whatever the table reported.
    tap(place(shop, 1, 2));
    // Good 7 comes from 1 × 5 + 2. Taking the column alone would give good 2, with id 102.
    EXPECT_EQ(shop->chosenId(), 107);
    EXPECT_EQ(shop->chosenPrice(), 80);
    EXPECT_EQ(shop->descriptionLabel()->inspectText(), "About 7");
    EXPECT_EQ(shop->selectionFrame()->position(), stage::Vec2(2 * 77 + 5 + 25, 15 + 25));
    // This is index 8 of a list that ends at 7. The frame is there and can be touched, but the
    // choice stays on good 7.
    tap(place(shop, 1, 3));
    EXPECT_EQ(shop->chosenId(), 107) << "a frame past the last good";
}

TEST_F(ShopTest, TheItemShopDrawsTableItemsAndAnEmptyListNoGridButStillTheBalances) {
    ShopLayer* shop = enter(3);
    answer(PropList({{1, 50, 1}, {3, 10, 2}, {9999, 5, 1}}));
    ASSERT_NE(shop->tableView(), nullptr);
    EXPECT_EQ(shop->nameLabel()->inspectText(), "Bread");
    EXPECT_NE(FindFrame(shop->tableView()->container(), "item003.png"), nullptr);
    ASSERT_EQ(lastBody(), RequestBytes(17, {kQelId, kToken}));
    answer(Balances(1234, 56));
    EXPECT_EQ(shop->firstBalanceLabel()->inspectText(), LoadText(13) + "1234");
    EXPECT_EQ(shop->secondBalanceLabel()->inspectText(), LoadText(12) + "56");
    tap(place(shop, 0, 2));
    // An unknown item can still be chosen, and its id is kept. Only the texts looked up in the
    // table stay empty.
    EXPECT_EQ(shop->chosenId(), 9999);
    EXPECT_EQ(shop->nameLabel()->inspectText(), "") << "an item the table lacks shows nothing";

    ShopLayer* empty = enter(3);
    answer(PropList({}));
    EXPECT_EQ(empty->tableView(), nullptr);
    EXPECT_EQ(empty->getChildByTag(ShopLayer::kBuyMenuTag), nullptr);
    // The balances request follows the list even when there was nothing to draw; otherwise an
    // empty shop would show no money.
    ASSERT_EQ(lastBody(), RequestBytes(17, {kQelId, kToken}));
    answer(Balances(7, 8));
    EXPECT_EQ(empty->firstBalanceLabel()->inspectText(), LoadText(13) + "7");
}

TEST_F(ShopTest, BuyingAsksFirstThenSendsTheChosenGoodAndRefreshesTheBalances) {
    ShopLayer* shop = enter(3);
    answer(PropList({{1, 50, 1}, {3, 10, 2}}));
    answer(Balances(100, 10));
    // The second good is taken on purpose: id 3, price 10 and currency 2 all differ from those of
    // the first one, which was chosen on entering.
    tap(place(shop, 0, 1));
    tap(FindFrame(shop->getChildByTag(ShopLayer::kBuyMenuTag), "goumai.png"));
    EXPECT_EQ(message(shop), LoadText(36) + "10" + LoadText(38));
    // Counted while the question is open, so the difference of one is the purchase sent by its OK
    // and nothing else.
    const size_t before = requestCount();
    tap(FindFrame(shop->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    ASSERT_EQ(requestCount(), before + 1);
    SendPackage expected(64, kEndianBig);
    expected.SetCommand(40);
    expected.GetBuffer()->Write(kQelId.c_str());
    expected.GetBuffer()->Write(kToken.c_str());
    // The item's id goes out as an int after the two strings, not its place in the list, which
    // would be 1.
    expected.GetBuffer()->Write(3);
    EXPECT_EQ(lastBody(), std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetDataSize()));
    answer(AnswerBuilder(1040, 0).bytes());
    EXPECT_EQ(message(shop), LoadText(27));
    // A successful purchase asks for the balances again at once, while its message is still open.
    EXPECT_EQ(lastBody(), RequestBytes(17, {kQelId, kToken}));
}

TEST_F(ShopTest, PurchaseAnswersShowTheirTexts) {
    struct Case {
        short command;
        short status;
        std::string text; // "" shows nothing
    } cases[] = {
        {1040, 1, LoadText(28)}, {1040, 2, LoadText(31)},
        {1040, 3, LoadText(30)}, {1040, 4, LoadText(32)},
        {1040, 5, LoadText(33)}, {1040, 6, LoadText(32)},
        {1040, 7, LoadText(35)}, {1040, 8, ""},
        {1219, 2, ""},           {1219, 1, "Your storage is full."},
        {1219, 5, "%s%n plain"},
    };
    // Answers to 1040 carry a status alone and the client picks the text, with 4 and 6 sharing
    // one. Answers to 1219 bring their own text, which must be shown as it is: "%s%n plain" would
    // be ruined, or worse, by a formatting call.
    for (const Case& c : cases) {
        // The shop has to fit the command: the item shop buys with 40, the equipment shops with
        // 219.
        ShopLayer* shop = enter(c.command == 1040 ? 3 : 1);
        answer(c.command == 1040 ? PropList({{1, 50, 1}}) : EquipList(1));
        answer(Balances(1, 1));
        tap(FindFrame(shop->getChildByTag(ShopLayer::kBuyMenuTag), "goumai.png"));
        tap(FindFrame(shop->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
        AnswerBuilder a(c.command, c.status);
        if (c.command == 1219) a.str(c.text);
        answer(a.bytes());
        EXPECT_EQ(message(shop), c.text) << c.command << "/" << c.status;
    }
}

TEST_F(ShopTest, AnAnswerCutShortKeepsNothing) {
    ShopLayer* shop = enter(1);
    // The count in the answer still says 3, so the reader runs out of bytes inside the last piece.
    // The two pieces before it are complete, yet they must not be kept either.
    std::vector<uint8_t> cut = EquipList(3);
    cut.resize(cut.size() - 4);
    // One byte of the length is rewritten, which is enough only while the answer stays below 256
    // bytes, as it does with three pieces.
    cut[1] = static_cast<uint8_t>(cut.size()); // the header's length follows the cut
    answer(cut);
    EXPECT_TRUE(shop->equipList().empty());
    EXPECT_EQ(shop->tableView(), nullptr);
    // A read past the end is a lost answer: the lost-answer box, not silence.
    EXPECT_EQ(message(shop), LoadText(156));
}

TEST_F(ShopTest, BackAndTheBackButtonReturnToTheHub) {
    ShopLayer* shop = enter(1);
    answer(EquipList(2));
    answer(Balances(1, 1));
    tap(FindFrame(shop, "fanhui.png"));
    // Leaving is a change of screen, so it needs frames before screen() stops finding the shop.
    frames(2);
    EXPECT_EQ(screen<ShopLayer>(), nullptr);
}

} // namespace
} // namespace tradetest
