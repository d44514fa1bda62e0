// Pictures of the trade screens as a player sees them, written to screens/ of the build folder
// for a person to look at: each shot is checked to show more than one flat colour.
#include "TradeScreenTest.h"

#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "scenes/trade/LotteryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "scenes/trade/ShopLayer.h"
#include "stage/ui/MenuItem.h"

namespace tradetest {
namespace {

// Drives the trade screens one after another with hand-built server answers and takes a picture of
// each state worth seeing. Each part follows the same path: run a screen, feed it the answers it
// needs to fill itself, then shoot. Some parts go on to tap a button and shoot what it opens.
// Answers are written field by field, so the order and width of the writes are part of the test
// data. The static settings on the shop and lottery layers outlive a single screen, so they are
// set before the screen is created.
class TradeShots : public TradeScreenTest {};

TEST_F(TradeShots, EveryTradeScreen) {
    ShopLayer::to_witch_shop = ShopLayer::kArmourShop;
    run(ShopLayer::create());
    AnswerBuilder list(1218, 0);
    const char* names[] = {"Leather Gloves", "Iron Gauntlets", "Straw Sandals", "Running Boots",
                           "Cloth Belt",     "Studded Belt",   "Padded Vest"};
    const int pictures[] = {1, 1, 3, 3, 4, 4, 5};
    // This count goes ahead of the records and must match the loop below and the lengths of both
    // arrays.
    list.i16(7);
    // Numbers are derived from the index so that rows differ: the first item carries 101 and 200,
    // the last 107 and 800.
    for (int i = 0; i < 7; ++i)
        list.i16(101 + i)
            .i16(1)
            .str(names[i])
            .i16(100 * (i + 2))
            .i8(1)
            .str("Soft gloves that keep a grip on any weapon. Level 1. Power +2.")
            .i8(pictures[i]);
    answer(list.bytes());
    answer(AnswerBuilder(1017, 0).i32(1000).i32(20).bytes());
    shoot("trade-shop-armour");

    ShopLayer::to_witch_shop = ShopLayer::kItemShop;
    run(ShopLayer::create());
    AnswerBuilder items(1045, 0);
    const int ids[] = {1, 2, 16, 3, 6, 7, 8, 9, 10, 11, 12};
    items.i8(11);
    // The last byte follows the id's parity, so item 3 gets 1 and item 16 gets 2, and the list
    // shows a mix of both.
    for (int id : ids) items.i32(id).i32(50).i8(id % 2 ? 1 : 2);
    answer(items.bytes());
    answer(AnswerBuilder(1017, 0).i32(880).i32(12).bytes());
    shoot("trade-shop-items");

    run(ArmoryLayer::create());
    AnswerBuilder armory(1210, 0);
    armory.i8(1);
    // A slot that is not worn is a single 0 byte with no fields after it, so records differ in
    // length. Only slots 4, 5 and 6 are filled.
    for (int i = 0; i < 7; ++i) {
        const bool worn = i == 5 || i == 4 || i == 6;
        armory.i8(worn ? 1 : 0);
        if (worn)
            armory.str("")
                .str(i == 5   ? "Iron Helmet"
                     : i == 4 ? "Padded Vest"
                              : "Family Badge")
                .i16(40)
                .i16(i == 6 ? 0 : 90)
                .str("A hard head for hard fights. Level 6. Defence +4. Vitality +3.");
    }
    for (int v : {0, 7, 0, 0, 0, 3, 10, 0, 0}) armory.i16(v);
    answer(armory.bytes());
    shoot("trade-armory");

    run(ArmoryStorageLayer::create());
    AnswerBuilder storage(1211, 0);
    // The second number counts the pieces written below; change it together with the arrays and
    // the loop.
    storage.i8(12).i8(4);
    const char* pieces[] = {"Straw Hat", "Cloth Belt", "Jade Pendant", "Running Boots"};
    const int pieceFrames[] = {6, 4, 2, 3};
    for (int i = 0; i < 4; ++i)
        storage.str(std::to_string(i + 1))
            .i16(101)
            .str(pieces[i])
            .i16(20)
            .i16(30)
            .str("Keeps the sun out of your eyes. Level 1. Luck +2.")
            .i8(pieceFrames[i]);
    answer(storage.bytes());
    ArmoryStorageLayer* store = screen<ArmoryStorageLayer>();
    stage::Node* grid = store->tableView()->container()->getChildByTag(ArmoryStorageLayer::kGridMenuTag);
    // The type is tested along with the tag, since a node that is not a menu item could carry tag
    // 1 too.
    tap(FindNode(grid, [](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == 1; }));
    shoot("trade-storage-functions");
    // This layer is looked up only now because the tap above is what opens it.
    tap(FindFrame(store->getChildByTag(ArmoryStorageLayer::kFunctionLayerTag), "arm_shangjia.png"));
    shoot("trade-storage-price");

    // SetUp gives the session this same id, so the stall shown is the player's own.
    run(PersonalShopLayer::createFor(kPerShopFunctions, kQelId));
    AnswerBuilder stall(1610, 0);
    // The 2 counts the stall records. Each is laid out like a storage record with one more 32-bit
    // number at the end.
    stall.i8(7).i8(2);
    stall.str("1")
        .i16(109)
        .str("Straw Hat")
        .i16(30)
        .i16(30)
        .str("Keeps the sun out of your eyes. Level 1. Luck +2.")
        .i8(6)
        .i32(300);
    stall.str("2")
        .i16(105)
        .str("Cloth Belt")
        .i16(12)
        .i16(40)
        .str("Holds everything in place. Level 1. Vitality +2.")
        .i8(4)
        .i32(150);
    answer(stall.bytes());
    shoot("trade-personal-shop");
    PersonalShopLayer* shop = screen<PersonalShopLayer>();
    tap(FindFrame(shop, "pershop_jilu.png"));
    answer(AnswerBuilder(1614, 0)
               .i8(2)
               .i8(1)
               .str("Bo bought your Straw Hat for 300 gold.")
               .i8(2)
               .str("You bought Cloth Belt from Al for 150 gold.")
               .bytes());
    shoot("trade-personal-shop-record");

    // A constant source makes the lottery's random choices the same on every run, so its pictures
    // can be compared.
    LotteryLayer::randomSource = [] { return 0; };
    run(LotteryLayer::create());
    AnswerBuilder wheel(1205, 0);
    wheel.i8(1).i8(12);
    const int gifts[12][2] = {{0, 50}, {1, 1},   {0, 100}, {2, 1}, {0, 200}, {16, 2},
                              {3, 1},  {0, 500}, {6, 1},   {7, 1}, {5, 1},   {0, 5000}};
    // The flag byte comes from the first number of the pair: {16, 2} at index 5 is written as 6,
    // 1, 16, 2, while {0, 500} at index 7 becomes 8, 0, 0, 500.
    for (int i = 0; i < 12; ++i) wheel.i16(i + 1).i8(gifts[i][0] ? 1 : 0).i16(gifts[i][0]).i32(gifts[i][1]);
    answer(wheel.bytes());
    LotteryLayer* lottery = screen<LotteryLayer>();
    shoot("trade-lottery");
    tap(FindFrame(lottery->getChildByTag(LotteryLayer::kStartMenuTag), "lottery_start01.png"));
    // Place 8 is the {0, 500} entry above, so the message and the wheel agree. Keep them in step
    // if the gifts change.
    answer(AnswerBuilder(1206, 0).i16(8).str("You won 500 gold!").bytes());
    advance(8);
    shoot("trade-lottery-prize");
    // The source is static, so leaving the constant in place would carry it into later tests in
    // the same process.
    LotteryLayer::randomSource = [] { return std::rand(); };
}

} // namespace
} // namespace tradetest
