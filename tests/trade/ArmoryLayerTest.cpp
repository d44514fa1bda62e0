// The armory and storage screens through the screen harness: the own and another player's
// armory, slots and bonuses (also without slots), unloading; the storage grid with its locked
// places, choosing by the place's own row, the functions and their texts, enlarging, and the
// price dialog's limits.
#include "TradeScreenTest.h"

#include "data/GameData.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/TableView.h"

namespace tradetest {
namespace {

// One slot as an armory answer carries it. The defaults describe an empty slot, for which only the
// `equipped` flag reaches the wire.
struct Slot {
    bool equipped = false;
    std::string name;
    int current = 0, limit = 0;
};

// Builds the armory packet in wire order: a flag byte telling whether slots follow, the slots,
// then nine bonuses. The packet holds no slot count, so callers pass either no slots or the full
// seven from `Slots`.
std::vector<uint8_t> ArmoryAnswer(short command, const std::vector<Slot>& slots, int firstBonus = 1) {
    AnswerBuilder a(command, 0);
    a.i8(slots.empty() ? 0 : 1);
    for (const Slot& s : slots) {
        a.i8(s.equipped ? 1 : 0);
        // These fields exist only for a worn slot; an empty one is a single 0 byte. A field
        // written for an empty slot would shift everything after it, the bonuses included.
        if (s.equipped) a.str("id").str(s.name).i16(s.current).i16(s.limit).str("About " + s.name);
    }
    // The bonuses follow even when there are no slots. They count up from `firstBonus`: 1 gives 1
    // to 9, and 7 gives 7 to 15.
    for (int i = 0; i < 9; ++i) a.i16(firstBonus + i);
    return a.bytes();
}

// Seven slots by data index; `worn` lists the equipped data indices.
std::vector<Slot> Slots(std::initializer_list<int> worn) {
    // Indices in `worn` must be 0 to 6, as the vector is indexed without a check.
    std::vector<Slot> slots(7);
    // Index 5 becomes "Piece5" at 15 of 50. Index 2 becomes "Piece2" at 12 with limit 0, the case
    // the screen words differently.
    for (int i : worn) slots[size_t(i)] = {true, "Piece" + std::to_string(i), 10 + i, i == 2 ? 0 : 50};
    return slots;
}

struct Piece {
    std::string id, name;
    int picture = 1;
};

// Builds the storage list packet: capacity and piece count as one byte each, then every piece in a
// fixed field order. Pieces get their place from their position in `pieces`; the numbers 101, 20
// and 40 are the same for all of them.
std::vector<uint8_t> StorageAnswer(int capacity, const std::vector<Piece>& pieces) {
    AnswerBuilder a(1211, 0);
    a.i8(capacity).i8(int(pieces.size()));
    for (const Piece& p : pieces) a.str(p.id).i16(101).str(p.name).i16(20).i16(40).str("About " + p.name).i8(p.picture);
    return a.bytes();
}

class ArmoryTest : public TradeScreenTest {
protected:
    // Enters the own armory as the running screen and leaves its list request waiting, so the test
    // must `answer` before slots can be examined.
    ArmoryLayer* own() {
        run(ArmoryLayer::create());
        return screen<ArmoryLayer>();
    }
    // Finds a button by its screen slot, which is not the data index: screen slot 0 shows data
    // index 5. The type check skips other nodes carrying the same tag. A null result makes the
    // following `tap` fail.
    stage::Node* slotFrame(ArmoryLayer* armory, int slot) {
        stage::Node* menu = armory->getChildByTag(ArmoryLayer::kSlotMenuTag);
        return FindNode(menu, [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == slot; });
    }
    stage::Node* describe(ArmoryLayer* armory) { return armory->getChildByTag(ArmoryLayer::kDescribeLayerTag); }
};

TEST_F(ArmoryTest, TheOwnArmoryShowsItsSlotsBonusesAndTheBadgeFirst) {
    ArmoryLayer* armory = own();
    EXPECT_EQ(lastBody(), RequestBytes(210, {kQelId, kToken}));
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpArmory);
    answer(ArmoryAnswer(1210, Slots({5, 2})));
    stage::Node* drawn = armory->getChildByTag(ArmoryLayer::kArmoryLayerTag);
    // Screen slot 0 holds data index 5 (its picture is number 6), screen slot 5 data index 2.
    EXPECT_NE(FindFrame(drawn, "zhuangbei_06.png"), nullptr);
    EXPECT_NE(FindFrame(drawn, "zhuangbei_03.png"), nullptr);
    // Picture numbers are the data index plus one, so number 1 would be data index 0, which is not
    // worn here.
    EXPECT_EQ(nodesWithFrame(drawn, "zhuangbei_01.png").size(), 0u);
    for (int i = 0; i < 9; ++i) EXPECT_NE(FindText(drawn, "+" + std::to_string(1 + i)), nullptr) << i;
    // No slot has been tapped yet, so this text shows that the badge is selected from the start.
    EXPECT_NE(FindText(describe(armory), LoadText(233)), nullptr) << "the badge of the own armory";
    EXPECT_NE(FindText(describe(armory), LoadText(234)), nullptr);

    tap(slotFrame(armory, 0));
    EXPECT_EQ(armory->selectedIndex(), 5);
    EXPECT_NE(FindText(describe(armory), "Piece5"), nullptr);
    // The wear reads current/limit from the answer: 10 + 5 = 15 of 50.
    EXPECT_NE(FindText(describe(armory), LoadText(225) + "15/50"), nullptr);
    tap(slotFrame(armory, 5));
    EXPECT_NE(FindText(describe(armory), LoadText(225) + LoadText(226)), nullptr) << "limit 0 never wears out";
    // Screen slot 1 maps to neither 5 nor 2, the only worn indices, so selecting it must clear the
    // previous description.
    tap(slotFrame(armory, 1));
    EXPECT_TRUE(describe(armory)->children().empty()) << "an empty slot";
}

TEST_F(ArmoryTest, UnloadAsksFirstSendsTheDataIndexAndReloads) {
    ArmoryLayer* armory = own();
    answer(ArmoryAnswer(1210, Slots({5})));
    // Counted after the list has loaded, so that an unload request sent before the player confirms
    // would show up as a difference.
    const size_t before = requestCount();
    tap(FindFrame(armory, "armory_xiezai.png"));
    EXPECT_EQ(message(armory), "") << "the badge never comes off";
    tap(slotFrame(armory, 1));
    tap(FindFrame(armory, "armory_xiezai.png"));
    EXPECT_EQ(message(armory), "") << "nothing worn there";
    tap(slotFrame(armory, 0));
    tap(FindFrame(armory, "armory_xiezai.png"));
    EXPECT_EQ(message(armory), LoadText(236));
    EXPECT_EQ(requestCount(), before);
    confirm(armory);
    // The byte sent is one more than the selected data index: 5 goes out as 6.
    EXPECT_EQ(lastBody(), RequestWith(
                              216, [](WriteBuffer& b) { b.Write(static_cast<char>(6)); }, 64));
    answer(AnswerBuilder(1216, 0).bytes());
    EXPECT_EQ(message(armory), LoadText(237));
    // The successful unload has already sent a new list request, and it is the latest one although
    // the result message is still showing.
    EXPECT_EQ(lastBody(), RequestBytes(210, {kQelId, kToken}));
    // The reload still reports piece 5 as worn, which leaves something to unload for the refusal
    // below.
    answer(ArmoryAnswer(1210, Slots({5})));
    confirm(armory);
    EXPECT_EQ(armory->selectedIndex(), 6) << "a reload selects the badge again";
    tap(slotFrame(armory, 0));
    tap(FindFrame(armory, "armory_xiezai.png"));
    confirm(armory);
    // The percent signs must come out unchanged, which shows that the server's text is displayed
    // as it is and not used as a format string.
    answer(AnswerBuilder(1216, 1).str("Your storage is full. %s%n").bytes());
    EXPECT_EQ(message(armory), "Your storage is full. %s%n");
}

TEST_F(ArmoryTest, AnAnswerWithoutSlotsDrawsSevenEmptySlotsAndStillTheBonuses) {
    ArmoryLayer* armory = own();
    answer(ArmoryAnswer(1210, {}, 7));
    EXPECT_TRUE(armory->slots().empty());
    stage::Node* drawn = armory->getChildByTag(ArmoryLayer::kArmoryLayerTag);
    std::vector<stage::Node*> pieces;
    // `rfind` with position 0 matches only at the start of the name, so this collects the picture
    // of any piece, whatever its number.
    CollectNodes(
        drawn, [](stage::Node* n) { return n->inspectFrame().rfind("zhuangbei_0", 0) == 0; }, pieces);
    EXPECT_TRUE(pieces.empty());
    // The last of the nine bonuses is 7 + 8 = 15, so the bonuses were read from the right position
    // although no slots came before them.
    EXPECT_NE(FindText(drawn, "+15"), nullptr);
    const size_t before = requestCount();
    // Every slot is selected and then unloaded; with nothing worn, none may raise the question or
    // send a request.
    for (int slot = 0; slot < 7; ++slot) {
        tap(slotFrame(armory, slot));
        tap(FindFrame(armory, "armory_xiezai.png"));
    }
    EXPECT_EQ(message(armory), "");
    EXPECT_EQ(requestCount(), before);
}

TEST_F(ArmoryTest, AnotherPlayersArmoryOnlyLooksAndBackRestoresTheRoleHelp) {
    // The other player's armory is added on top of a plain layer, not run as the screen, so
    // closing it has a parent to return to.
    BaseLayer* below = BaseLayer::create();
    run(below);
    ArmoryLayer* armory = ArmoryLayer::createOther("777");
    below->addChild(armory);
    frames(1);
    EXPECT_EQ(lastBody(), RequestBytes(220, {kQelId, kToken, "777"}));
    answer(ArmoryAnswer(1220, Slots({6})));
    EXPECT_EQ(FindFrame(armory, "armory_xiezai.png"), nullptr);
    EXPECT_EQ(FindFrame(armory, "armory_cangku.png"), nullptr);
    EXPECT_NE(FindFrame(armory, "fanhui.png"), nullptr);
    back();
    EXPECT_EQ(armory->parent(), below) << "the Back key does nothing";
    tap(FindFrame(armory, "fanhui.png"));
    frames(1);
    // The search starts from `below` and goes by type, because `armory` may no longer point to a
    // live layer once it has been closed.
    EXPECT_EQ(FindNode(below, [](stage::Node* n) { return dynamic_cast<ArmoryLayer*>(n) != nullptr; }), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpRole);
}

// ---- Storage -----------------------------------------------------------------------------------

class StorageTest : public TradeScreenTest {
protected:
    // Opens the storage and answers its list request. Tests may call it repeatedly: each call runs
    // a new screen, and the pointer from the call before must not be used again.
    ArmoryStorageLayer* enter(int capacity, const std::vector<Piece>& pieces) {
        run(ArmoryStorageLayer::create());
        ArmoryStorageLayer* storage = screen<ArmoryStorageLayer>();
        EXPECT_EQ(lastBody(), RequestBytes(211, {kQelId, kToken}));
        answer(StorageAnswer(capacity, pieces));
        return storage;
    }
    // The place button of row `row` (from the top), column `k`.
    stage::Node* place(ArmoryStorageLayer* storage, int row, int k) {
        // Tags hold only the column and repeat in each row, so the row has to be told apart by
        // height.
        stage::Node* grid = storage->tableView()->container()->getChildByTag(ArmoryStorageLayer::kGridMenuTag);
        // Rows are 100 high and y grows upwards: with three rows, row 0 lies at 240, row 1 at 140
        // and row 2 at 40. These are whole numbers, so the exact float comparison below holds.
        const float y = storage->rowCount() * 100.0f - 60 - 100 * row;
        return FindNode(grid, [&](stage::Node* n) {
            return dynamic_cast<stage::MenuItem*>(n) && n->tag() == k && n->position().y == y;
        });
    }
    stage::Node* popup(ArmoryStorageLayer* storage) {
        return storage->getChildByTag(ArmoryStorageLayer::kFunctionLayerTag);
    }
    // Presses a button of the popup, which a tap on an unlocked place must have opened. The
    // assertion ends only this helper; the calling test carries on after a failure.
    void function(ArmoryStorageLayer* storage, const char* frame) {
        ASSERT_NE(popup(storage), nullptr);
        tap(FindFrame(popup(storage), frame));
    }
};

// Rows hold five places, so three rows make 15, of which capacity 12 leaves 3 locked. Places count
// from 0 across the rows: row 2, column 3 is 2 * 5 + 3 = 13, beyond the last usable place 11.
TEST_F(StorageTest, Capacity12GivesThreeRowsWithThreeLockedPlacesThatDoNothing) {
    ArmoryStorageLayer* storage = enter(12, {{"p1", "Hat", 6}, {"p2", "Belt", 4}});
    EXPECT_EQ(storage->rowCount(), 3);
    EXPECT_EQ(storage->tableView()->viewSize().height, 300);
    EXPECT_EQ(nodesWithFrame(storage->tableView()->container(), "arm_cangkunum.png").size(), 3u);
    EXPECT_EQ(nodesWithFrame(storage->tableView()->container(), "iconkuang.png").size(), 12u);
    EXPECT_EQ(storage->selectedIndex(), 0);
    tap(place(storage, 2, 3)); // place 13
    EXPECT_EQ(storage->selectedIndex(), 0);
    EXPECT_EQ(popup(storage), nullptr);
    // The first touch on a lower row selects by the place's own row.
    tap(place(storage, 1, 0)); // place 5
    EXPECT_EQ(storage->selectedIndex(), 5);
    // The frame's y is measured from the bottom of the 300 high grid: 300 - 90 for row 0, and 100
    // less for row 1, which gives 110.
    EXPECT_EQ(storage->selectionFrame()->position(), stage::Vec2(0, 300 - 90 - 100));
    EXPECT_NE(popup(storage), nullptr);
}

TEST_F(StorageTest, AnEmptyPlaceIsSelectedAndItsFunctionsAskForAPieceFirst) {
    const struct {
        const char* frame;
        int text;
    } cases[] = {
        {"arm_chuandai.png", 247}, {"arm_xiuli.png", 248}, {"arm_ronghua.png", 249}, {"arm_shangjia.png", 250}};
    for (const auto& c : cases) {
        // Choosing a function closes the popup and leaves a message, so each case starts on a new
        // screen.
        ArmoryStorageLayer* storage = enter(10, {{"p1", "Hat", 6}});
        tap(place(storage, 0, 3));
        EXPECT_EQ(storage->selectedIndex(), 3);
        EXPECT_TRUE(storage->getChildByTag(ArmoryStorageLayer::kDescribeLayerTag)->children().empty());
        const size_t before = requestCount();
        function(storage, c.frame);
        EXPECT_EQ(message(storage), LoadText(c.text)) << c.frame;
        EXPECT_EQ(popup(storage), nullptr);
        EXPECT_EQ(requestCount(), before);
    }
}

TEST_F(StorageTest, FunctionsOnAPieceSendItsIdShowTheirResultAndReload) {
    ArmoryStorageLayer* storage = enter(10, {{"p1", "Hat", 6}, {"p2", "Belt", 4}});
    tap(place(storage, 0, 1));
    function(storage, "arm_chuandai.png");
    // Place 1 holds the second piece of the list, so its id "p2" must be sent, not its position.
    EXPECT_EQ(lastBody(), RequestWith(212, [](WriteBuffer& b) { b.Write("p2"); }));
    answer(AnswerBuilder(1212, 0).bytes());
    EXPECT_EQ(toasts(), std::vector<std::string>{LoadText(245) + "Belt!"});
    EXPECT_EQ(lastBody(), RequestBytes(211, {kQelId, kToken}));
    // The new list no longer has the belt, and the steps that follow work on the hat in place 0.
    answer(StorageAnswer(10, {{"p1", "Hat", 6}}));

    tap(place(storage, 0, 0));
    function(storage, "arm_ronghua.png");
    EXPECT_EQ(message(storage), LoadText(240));
    confirm(storage);
    EXPECT_EQ(lastBody(), RequestWith(214, [](WriteBuffer& b) { b.Write("p1"); }));
    // The successful answer carries one int, which ends up in the message between the piece's name
    // and the exclamation mark.
    answer(AnswerBuilder(1214, 0).i32(37).bytes());
    EXPECT_EQ(message(storage), LoadText(243) + "Hat" + LoadText(244) + "37!");
    answer(StorageAnswer(10, {{"p1", "Hat", 6}}));

    tap(place(storage, 0, 0));
    function(storage, "arm_xiuli.png");
    confirm(storage);
    // With status 1 the answer's own string becomes the message.
    answer(AnswerBuilder(1213, 1).str("Hat is as good as new already.").bytes());
    EXPECT_EQ(message(storage), "Hat is as good as new already.");
}

TEST_F(StorageTest, TheEnlargeQuestionQuotesFiveCoinsAPlace) {
    ArmoryStorageLayer* storage = enter(20, {});
    // Twenty places would fill four rows of five, yet the grid has a fifth. The view stays 300
    // high, so the rows no longer fit in it at once.
    EXPECT_EQ(storage->rowCount(), 5);
    EXPECT_EQ(storage->tableView()->viewSize().height, 300);
    tap(place(storage, 0, 0));
    function(storage, "bag_kuoda.png");
    // The price is for the present capacity: 20 places at 5 coins make 100. The storage is empty,
    // so enlarging needs no piece in the chosen place.
    EXPECT_EQ(message(storage), LoadText(241) + "100" + LoadText(242));
    confirm(storage);
    EXPECT_EQ(lastBody(), RequestBytes(215, {kQelId, kToken}));
    answer(AnswerBuilder(1215, 0).bytes());
    EXPECT_EQ(message(storage), LoadText(262));
}

// The cases sit on both sides of each limit: 99 and 100, 999999 and 1000000. Surrounding spaces
// are accepted, while a sign, an exponent or an empty text is refused.
TEST_F(StorageTest, ThePriceMustBeOneToSixDigitsOfAtLeast100) {
    struct Case {
        std::string text;
        int sent; // -1: refused with text 255
    } cases[] = {{"100", 100}, {" 250 ", 250}, {"999999", 999999},  {"99", -1},     {"", -1},
                 {"-5", -1},   {"1e5", -1},    {"12345678901", -1}, {"1000000", -1}};
    for (const Case& c : cases) {
        ArmoryStorageLayer* storage = enter(10, {{"p1", "Hat", 6}});
        tap(place(storage, 0, 0));
        function(storage, "arm_shangjia.png");
        ASSERT_NE(storage->priceBox(), nullptr);
        EXPECT_EQ(storage->priceBox()->text(), "100");
        tap(storage->priceBox());
        EXPECT_EQ(storage->priceBox()->text(), "") << "the first edit clears the proposal";
        // Must come after the tap, since the first edit empties the box and would wipe a text set
        // earlier.
        storage->priceBox()->setText(c.text);
        const size_t before = requestCount();
        tap(FindFrame(storage->getChildByTag(ArmoryStorageLayer::kPriceDialogTag), "btn_msgsuccess.png"));
        if (c.sent < 0) {
            EXPECT_EQ(message(storage), LoadText(255)) << c.text;
            // A refusal keeps the dialog open and sends nothing, so the player can correct the
            // price.
            EXPECT_NE(storage->getChildByTag(ArmoryStorageLayer::kPriceDialogTag), nullptr) << c.text;
            EXPECT_EQ(requestCount(), before) << c.text;
        } else {
            EXPECT_EQ(lastBody(), RequestWith(611,
                                              [&](WriteBuffer& b) {
                                                  b.Write("p1");
                                                  b.Write(c.sent);
                                              }))
                << c.text;
            // Lets a frame pass before checking that the dialog has gone.
            frames(1);
            EXPECT_EQ(storage->getChildByTag(ArmoryStorageLayer::kPriceDialogTag), nullptr);
            answer(AnswerBuilder(1611, 0).bytes());
            EXPECT_EQ(message(storage), "Hat is now on sale in your shop!");
        }
    }
}

TEST_F(StorageTest, SaleRefusalsShowTheirTexts) {
    // Status 2 gives the same text 255 as a price refused on the screen itself. Status 6 stands
    // for a code without a text, which must show no message.
    const struct { int status, text; } cases[] = {{1, 28}, {2, 255}, {3, 252}, {4, 254}, {5, 441}, {6, -1}};
    for (const auto& c : cases) {
        ArmoryStorageLayer* storage = enter(10, {{"p1", "Hat", 6}});
        tap(place(storage, 0, 0));
        function(storage, "arm_shangjia.png");
        // Confirms the proposed price of 100 unedited; it is just high enough to be sent, so the
        // refusal comes from the server's answer.
        tap(FindFrame(storage->getChildByTag(ArmoryStorageLayer::kPriceDialogTag), "btn_msgsuccess.png"));
        answer(AnswerBuilder(1611, short(c.status)).bytes());
        EXPECT_EQ(message(storage), c.text < 0 ? "" : LoadText(c.text)) << c.status;
    }
}

TEST_F(StorageTest, AFailedListShowsTheServersTextAndKeepsTheOldGrid) {
    ArmoryStorageLayer* storage = enter(10, {{"p1", "Hat", 6}});
    tap(place(storage, 0, 0));
    function(storage, "arm_chuandai.png");
    // Success makes the screen ask for the list again, and the next answer fails that reload.
    answer(AnswerBuilder(1212, 0).bytes());
    answer(AnswerBuilder(1211, 1).str("Create your fighter first.").bytes());
    EXPECT_EQ(message(storage), "Create your fighter first.");
    // The piece from the first list is still there: a failed list neither empties the data nor
    // removes the grid.
    EXPECT_EQ(storage->pieces().size(), 1u);
    EXPECT_NE(storage->tableView(), nullptr);
}

TEST_F(StorageTest, BackLeadsToTheArmoryOrPopsToThePersonalShop) {
    ArmoryStorageLayer* storage = enter(10, {});
    EXPECT_NE(FindFrame(storage, "title_pershop.png"), nullptr);
    tap(FindFrame(storage, "fanhui.png"));
    frames(2);
    // The running screen is looked up again, since `storage` belongs to the scene just left.
    EXPECT_NE(screen<ArmoryLayer>(), nullptr);
}

} // namespace
} // namespace tradetest
