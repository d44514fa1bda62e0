// The challenge screen through the screen harness: what it asks for on entry, the rows it builds
// from the list answer, the pop-up beside the finger and its touch rules, the fight, friend and
// role choices, the answers' statuses, refreshing, and the settlement's fight-again.
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"
#include "fight/FightScriptBuilder.h"

#include <algorithm>
#include <climits>

#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/TableView.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;
using entrytest::Hex;

const std::string kQelId = "100001";
const std::string kToken = "tok";

// One record of the list answer. The defaults differ between a, b, c and d, so a test that sets
// none of them still sends four distinct numbers.
struct Opponent {
    std::string userId, name;
    int level = 10, head = 0, a = 1, b = 2, c = 3, d = 4, wins = 0, fights = 0;
};

// Derives the name from the id, so a test can tell rows apart by text alone: "201" becomes
// "Op201".
Opponent Named(const std::string& id, int wins = 1, int fights = 2) {
    Opponent o;
    o.userId = id;
    o.name = "Op" + id;
    o.wins = wins;
    o.fights = fights;
    return o;
}

// Answer 1044 with `count` in the count byte and the records of `list`.
std::vector<uint8_t> ListAnswer(const std::vector<Opponent>& list, int count) {
    // The count is written as given and not checked against the list, which lets a test announce
    // more, fewer or a negative number of records. The order and widths of the fields below are
    // the format the screen has to read, so a change there must be made here as well.
    AnswerBuilder a(1044, 0);
    a.i8(count);
    for (const Opponent& o : list)
        a.str(o.userId).str(o.name).i8(o.level).i8(o.head).i16(o.a).i16(o.b).i16(o.c).i16(o.d).i32(o.wins).i32(
            o.fights);
    return a.bytes();
}
// The ordinary case, where the count byte agrees with the records. It is a byte read as signed, so
// this form suits lists of up to 127 opponents.
std::vector<uint8_t> ListAnswer(const std::vector<Opponent>& list) { return ListAnswer(list, int(list.size())); }

std::vector<Opponent> FiveOpponents() { return {Named("201"), Named("202"), Named("203"), Named("204"), Named("205")}; }

// Drives the screen without a server: a test enters, looks at the request that went out, and hands
// in the reply with answer() or a failure with failTransport(). The helpers look up the current
// screen at each call and go through it without a null check, so they are for use while the
// challenge screen is running.
class ChallengeTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
    }

    // Leaves the list request open. Until the test answers it or fails it there is no table, and
    // the waiting sign stays up.
    ChallengeLayer* enter() {
        run(ChallengeLayer::create());
        return screen<ChallengeLayer>();
    }
    // Enters and answers the list request with `list`.
    ChallengeLayer* enterWith(const std::vector<Opponent>& list) {
        ChallengeLayer* layer = enter();
        answer(ListAnswer(list));
        return layer;
    }
    ChallengeLayer* layer() const { return screen<ChallengeLayer>(); }

    // The container of the row showing `idx`, or null.
    stage::Node* row(unsigned idx) const {
        stage::TableView* table = layer()->tableView();
        // Gives null before the first answer, when there is no table, and for a row that has no
        // cell at the moment. WinRates scrolls a row into view before reading it for this reason.
        stage::TableViewCell* cell = table ? table->cellAtIndex(idx) : nullptr;
        return cell ? cell->getChildByTag(ChallengeLayer::kRowContainerTag) : nullptr;
    }
    std::string rowText(unsigned idx, int tag) const {
        stage::Node* r = row(idx);
        stage::Node* piece = r ? r->getChildByTag(tag) : nullptr;
        // "<missing>" keeps an absent row or piece apart from one that is there with an empty
        // text.
        return piece ? piece->inspectText() : "<missing>";
    }
    bool markShown(unsigned idx) const {
        stage::Node* r = row(idx);
        stage::Node* mark = r ? r->getChildByTag(ChallengeLayer::kSelectMarkTag) : nullptr;
        // False means a hidden mark but also a missing row or mark, so a false result says little
        // unless the row is known to be shown.
        return mark && mark->isVisible();
    }
    stage::Node* choice(int tag) const {
        stage::Node* popup = layer()->popup();
        // Searches inside the pop-up alone and ignores visibility: a choice is found while the
        // pop-up is still hidden.
        return popup ? FindNode(popup, [tag](stage::Node* n) { return n->tag() == tag; }) : nullptr;
    }
    // The text of the message box, or "<none>".
    std::string messageText() const {
        stage::Node* box = layer()->getChildByTag(BaseLayer::kMessageBoxTag);
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    bool waiting() const { return layer()->getChildByTag(BaseLayer::kWaitingTag) != nullptr; }
    // Taps row 0 at its middle and returns the point tapped.
    void tapRow0() {
        // Row 0 covers the heights 575 to 700, being 125 high with its top at 700, so 640 falls
        // near its middle.
        tapAt(240, 640);
        frames(1);
    }
    void choose(int tag) {
        stage::Node* item = choice(tag);
        // Stops the helper before a null node is tapped. The pop-up has to be open already:
        // choose() does not touch a row itself.
        ASSERT_NE(item, nullptr);
        tap(item);
        frames(1);
    }
};

// ---- Entry and the list ----------------------------------------------------------------------

TEST_F(ChallengeTest, EnteringBuildsTheFrameShowsWaitingAndAsksForTheList) {
    ChallengeLayer* challenge = enter();
    ASSERT_NE(challenge, nullptr);
    EXPECT_TRUE(waiting());
    ASSERT_EQ(requestCount(), 1u);
    // The whole packet is 19 bytes, and the first two say so (0x13). 0x2C is command 44. Each
    // string has its length in front: 06 before "100001", 03 before "tok".
    EXPECT_EQ(Hex(lastBody()), "00 13 00 2C 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    EXPECT_NE(FindFrame(challenge, "title_06.png"), nullptr);
    stage::Node* back = FindFrame(challenge, "fanhui.png");
    stage::Node* refresh = FindFrame(challenge, "refresh.png");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(refresh, nullptr);
    // The screen is 480 wide, so the button centres at 384 and 96 are at four fifths and one fifth
    // of the width.
    EXPECT_NEAR(back->worldBoundingBox().midX(), 384, 1);
    EXPECT_NEAR(back->worldBoundingBox().midY(), 36, 1);
    EXPECT_NEAR(refresh->worldBoundingBox().midX(), 96, 1);
    EXPECT_EQ(challenge->tableView(), nullptr) << "no table before the answer";
}

TEST_F(ChallengeTest, TheListAnswerBuildsTheTableAndAHiddenPopup) {
    ChallengeLayer* challenge = enterWith(FiveOpponents());
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(logged("Response: kResponseCodeOk"));
    stage::TableView* table = challenge->tableView();
    ASSERT_NE(table, nullptr);
    // Position and size together put the list between 55 and 435 across and between 120 and 700 in
    // height. The touch points in the tests below are chosen from these edges.
    EXPECT_EQ(table->position(), stage::Vec2(55, 120));
    EXPECT_EQ(table->viewSize(), stage::Size(380, 580));
    EXPECT_EQ(table->rowCount(), 5u);
    EXPECT_EQ(challenge->selectedRow(), -1);
    stage::Node* popup = challenge->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->zOrder(), ChallengeLayer::kPopupZ);
    // The tags are written as numbers here, so renumbering the choices in the layer shows up in
    // this test.
    for (int tag : {50, 51, 52, 53}) EXPECT_NE(choice(tag), nullptr) << tag;
    // Row 0 at the top of the table.
    ASSERT_NE(row(0), nullptr);
    // The upper edge of the row's container, 125 in its own coordinates, has to land on the
    // table's top edge: 120 + 580 = 700.
    EXPECT_NEAR(row(0)->convertToWorldSpace({0, 125}).y, 700, 1) << "row 0 at the top";
    EXPECT_EQ(rowText(0, ChallengeLayer::kNameTag), "Op201");
    EXPECT_FALSE(markShown(0));
}

TEST_F(ChallengeTest, RowsShowLevelNameWinRateAndTheFourNumbers) {
    Opponent o = Named("301");
    o.name = "Tiger";
    o.level = 42;
    o.head = 4;
    o.a = 120;
    // A negative value and, two lines below, the largest signed 16-bit one show that the numbers
    // are read with their sign and at full width.
    o.b = -7;
    o.c = 300;
    o.d = 32767;
    enterWith({o});
    EXPECT_EQ(rowText(0, ChallengeLayer::kLevelTag), "42");
    EXPECT_EQ(rowText(0, ChallengeLayer::kNameTag), "Tiger");
    EXPECT_EQ(rowText(0, ChallengeLayer::kAttrATag), "120");
    EXPECT_EQ(rowText(0, ChallengeLayer::kAttrBTag), "-7");
    EXPECT_EQ(rowText(0, ChallengeLayer::kAttrCTag), "300");
    EXPECT_EQ(rowText(0, ChallengeLayer::kAttrDTag), "32767");
    stage::Node* head = row(0)->getChildByTag(ChallengeLayer::kHeadTag);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->inspectFrame(), "touxiang05.png") << "the head index + 1";
    for (const char* text : {"LV"}) EXPECT_NE(FindText(row(0), text), nullptr);
    for (int id : {20, 14, 17, 18, 19}) EXPECT_NE(FindText(row(0), LoadText(id)), nullptr) << id;
}

// The percentage is cut, not rounded: 3 of 7 is 42.86 and shows as 42%. Without fights there is
// nothing to divide by, and the row shows 100%. For 30000000 wins the product with 100 is
// 3000000000, above the 32-bit limit of 2147483647, so the multiplication needs a wider type.
TEST_F(ChallengeTest, WinRates) {
    struct Case {
        int wins, fights;
        const char* shown;
    } cases[] = {
        {0, 0, "100%"},
        {3, 7, "42%"},
        {7, 7, "100%"},
        {0, 9, "0%"},
        {30000000, 60000000, "50%"}, // wins × 100 passes the 32-bit range
        {INT_MAX, INT_MAX, "100%"},
    };
    std::vector<Opponent> list;
    for (const Case& c : cases) list.push_back(Named(std::to_string(list.size()), c.wins, c.fights));
    enterWith(list);
    stage::TableView* table = layer()->tableView();
    for (unsigned i = 0; i < list.size(); ++i) {
        // Bring row i into view before reading it.
        table->setContentOffset(stage::Vec2(0, std::min(0.0f, table->minContentOffset().y + 125.0f * i)));
        frames(1);
        EXPECT_EQ(rowText(i, ChallengeLayer::kWinRateTag), cases[i].shown) << cases[i].wins << "/" << cases[i].fights;
    }
}

TEST_F(ChallengeTest, HeadBytesWithoutAPictureLeaveTheHeadOutAndDrawTheRest) {
    // The picture number is the head index plus one, so 99 would ask for picture 100 and counts as
    // having none, just as 100 and the negative byte do. Such a row still has to show its
    // background and name.
    const int heads[] = {100, -5, 99};
    std::vector<Opponent> list;
    for (int head : heads) {
        Opponent o = Named(std::to_string(401 + list.size()));
        o.head = head;
        list.push_back(o);
    }
    enterWith(list);
    for (unsigned i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(heads[i]);
        ASSERT_NE(row(i), nullptr);
        EXPECT_EQ(row(i)->getChildByTag(ChallengeLayer::kHeadTag), nullptr);
        EXPECT_EQ(rowText(i, ChallengeLayer::kNameTag), list[i].name);
        EXPECT_NE(FindFrame(row(i), "HeadBg.png"), nullptr);
    }
}

// The cases run one after another on the same screen, and their order matters: the last one
// expects 6 rows because the case before it left 6 there, and a failed answer must not disturb
// them.
TEST_F(ChallengeTest, RowsAreTheRecordsActuallyRead) {
    struct Case {
        const char* what;
        // 0xC8 is 200 as an unsigned byte but -56 as a signed one, and a negative count must give
        // an empty list although two records follow.
        int count;
        int records;
        bool cutLast;
        int rows;
    } cases[] = {
        {"count 5 with 3 records", 5, 3, false, 3},
        {"count byte 0xC8 is negative", 0xC8, 2, false, 0},
        {"count 0", 0, 2, false, 0},
        {"count 6 with 6 records", 6, 6, false, 6},
        // A record cut short fails the whole answer: the list read before stays.
        {"a record cut short", 2, 2, true, 6},
    };
    enter();
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case answers the request sent on entry. Each later case has to send a new one,
        // or there would be nothing to answer.
        if (!first) layer()->menurefreshCallback(nullptr);
        first = false;
        std::vector<Opponent> list;
        for (int i = 0; i < c.records; ++i) list.push_back(Named(std::to_string(500 + i)));
        std::vector<uint8_t> bytes = ListAnswer(list, c.count);
        // The last field of a record is four bytes long, so dropping three leaves one byte of it
        // and the second record cannot be read to its end.
        if (c.cutLast) bytes.resize(bytes.size() - 3);
        answer(bytes);
        EXPECT_EQ(layer()->rowCount(), c.rows);
        EXPECT_EQ(layer()->tableView()->rowCount(), unsigned(c.rows));
        EXPECT_EQ(int(layer()->challengedList().size()), c.rows);
        if (c.cutLast) {
            EXPECT_EQ(messageText(), LoadText(156)) << "failed as a lost answer";
            // The message box is up now, so the touch check below is left out for this case.
            continue;
        }
        // Touching where row 3 would be selects it only when it was read.
        tapAt(240, 700 - 125 * 3 - 60);
        frames(1);
        EXPECT_EQ(layer()->selectedRow(), c.rows > 3 ? 3 : -1);
    }
}

TEST_F(ChallengeTest, AListAnswerWithAnotherStatusKeepsTheList) {
    enterWith(FiveOpponents());
    layer()->menurefreshCallback(nullptr);
    // Status 3 comes without any records. The screen must leave its rows alone here and not read
    // the short answer as an empty list.
    answer(AnswerBuilder(1044, 3).bytes());
    EXPECT_EQ(layer()->rowCount(), 5);
    EXPECT_EQ(rowText(0, ChallengeLayer::kNameTag), "Op201");
}

// ---- The pop-up and touches ------------------------------------------------------------------

TEST_F(ChallengeTest, TouchingARowSelectsItAndOpensThePopupBesideTheFinger) {
    enterWith(FiveOpponents());
    tapRow0();
    EXPECT_EQ(layer()->selectedRow(), 0);
    EXPECT_TRUE(logged("cell touched at index: 0"));
    EXPECT_TRUE(markShown(0));
    stage::Node* popup = layer()->popup();
    EXPECT_TRUE(popup->isVisible());
    // The pop-up's centre lies 115 below the finger: 640 - 115 = 525.
    EXPECT_EQ(popup->position(), stage::Vec2(240, 640 - 115));

    // Inside the open pop-up's area a touch belongs to the pop-up, not to the row beneath.
    tapAt(200, 520);
    frames(1);
    EXPECT_EQ(layer()->selectedRow(), 0);
    // Another row, away from the pop-up, moves the mark and the pop-up.
    tapAt(100, 520);
    frames(1);
    EXPECT_EQ(layer()->selectedRow(), 1);
    EXPECT_FALSE(markShown(0));
    EXPECT_TRUE(markShown(1));
    EXPECT_EQ(popup->position(), stage::Vec2(100, 520 - 115));
}

// Across, the centre is held between 85 and 480 - 85 = 395. In height it is the finger minus 115,
// but at least 215.5: a touch at 300 would give 185 and is raised, while one at 400 gives 285 and
// stays. The order of the cases counts too, since each touch has to fall outside the pop-up left
// open by the case before; inside it, the list would not get the touch.
TEST_F(ChallengeTest, ThePopupIsClampedToTheScreen) {
    struct Case {
        stage::Vec2 touch;
        stage::Vec2 popup;
    } cases[] = {
        {{420, 640}, {395, 525}},    // near the right edge: centre no further right than W − 85
        {{60, 640}, {85, 525}},      // near the left edge
        {{240, 150}, {240, 215.5f}}, // low on the list: the pop-up's frame keeps above the buttons
        {{429, 141}, {395, 215.5f}}, {{60, 300}, {85, 215.5f}},
        {{240, 400}, {240, 285}}, // high enough: beside the finger
    };
    enterWith(FiveOpponents());
    stage::Node* back = FindFrame(layer(), "fanhui.png");
    stage::Node* refresh = FindFrame(layer(), "refresh.png");
    ASSERT_TRUE(back && refresh);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.touch.x) + "," + std::to_string(c.touch.y));
        tapAt(c.touch.x, c.touch.y);
        frames(1);
        stage::Node* popup = layer()->popup();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->position(), c.popup);
        // The drawn frame: inside the list's panel, clear of both buttons' rows.
        float bottom = 800, left = 480, right = 0;
        int pieces = 0;
        for (stage::Node* piece : popup->children()) {
            if (!dynamic_cast<stage::Sprite*>(piece)) continue;
            const stage::Rect box = piece->worldBoundingBox();
            bottom = std::min(bottom, box.minY());
            left = std::min(left, box.minX());
            right = std::max(right, box.maxX());
            ++pieces;
        }
        // Guards the measurement: with no sprites found, the edges would keep their starting
        // values and the comparisons below would prove nothing.
        ASSERT_EQ(pieces, 2);
        EXPECT_GE(bottom, 0.12f * 800 - 0.5f);
        EXPECT_GT(bottom, back->parent()->worldBoundingBox().maxY());
        EXPECT_GT(bottom, refresh->parent()->worldBoundingBox().maxY());
        EXPECT_LE(right, 480);
        EXPECT_GE(left, 0);
    }
}

TEST_F(ChallengeTest, TouchingOutsideTheListHidesThePopup) {
    enterWith(FiveOpponents());
    // One point left of the list's edge at 55, one right of its edge at 435 and one above its top
    // at 700. The row is tapped again on each turn because the touch before has hidden the pop-up.
    for (stage::Vec2 outside : {stage::Vec2(20, 400), stage::Vec2(460, 400), stage::Vec2(240, 760)}) {
        tapRow0();
        ASSERT_TRUE(layer()->popup()->isVisible());
        tapAt(outside.x, outside.y);
        frames(1);
        EXPECT_FALSE(layer()->popup()->isVisible()) << outside.x << "," << outside.y;
    }
}

TEST_F(ChallengeTest, ScrollingHidesThePopupAndForgetsTheTouchPoint) {
    enterWith(FiveOpponents());
    tapRow0();
    ASSERT_TRUE(layer()->popup()->isVisible());
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    touches.touchBegan(0, {150, 300});
    // Four steps of 10 move the finger 40 upwards, enough to count as a drag. The start at height
    // 300 is on row 3, so a touch taken for a tap would change the selection from 0 to 3.
    for (int i = 1; i <= 4; ++i) touches.touchMoved(0, {150, 300.0f + 10 * i});
    touches.touchEnded(0, {150, 340});
    // Gives the list time to come to rest after the finger is lifted.
    frames(30);
    EXPECT_FALSE(layer()->popup()->isVisible());
    EXPECT_EQ(layer()->touchPoint(), stage::Vec2(0, 0));
    EXPECT_EQ(layer()->selectedRow(), 0) << "a drag is not a tap";
}

TEST_F(ChallengeTest, ATouchInThePopupsAreaIsTheScreensAndTheListStaysStill) {
    enterWith(FiveOpponents());
    tapRow0();
    stage::TableView* table = layer()->tableView();
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    // Inside the pop-up's area, beside its buttons, over row 2.
    touches.touchBegan(0, {320, 440});
    // Touching the list is switched off from the moment the finger goes down in the pop-up's area,
    // so the rows beneath cannot scroll with it. It has to come back when the finger lifts, or the
    // list would stay dead.
    EXPECT_FALSE(table->isTouchEnabled());
    touches.touchEnded(0, {320, 440});
    frames(1);
    EXPECT_TRUE(table->isTouchEnabled());
    EXPECT_EQ(layer()->selectedRow(), 0);
    EXPECT_TRUE(layer()->popup()->isVisible());
}

// ---- The pop-up's choices --------------------------------------------------------------------

TEST_F(ChallengeTest, FightSendsTheSelectedOpponentAndStartsTheFight) {
    enterWith(FiveOpponents());
    // Row 1 rather than row 0, so that a request which ignored the selection and took the first
    // opponent would not pass: the id sent must be "202".
    tapAt(200, 520);
    frames(1);
    choose(ChallengeLayer::kFightTag);
    EXPECT_FALSE(layer()->popup()->isVisible());
    EXPECT_TRUE(waiting());
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(lastBody(), RequestBytes(114, {kQelId, kToken, "202"}));

    ScriptContent fight;
    fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
    answer(AnswerBuilder(1114, 0).raw(BuildFightScript(fight)).bytes());
    EXPECT_FALSE(waiting());
    FightLayer* scene = nullptr;
    for (stage::Node* child : layer()->children())
        if (auto* f = dynamic_cast<FightLayer*>(child)) scene = f;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->zOrder(), FightLayer::kOverlayZOrder);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceChallenge);
    // The request named "202", so this id can only have come from the script in the answer: the
    // fight data is filled from what the server sends, not from the selected row.
    EXPECT_EQ(Singleton<GameData>::getInstance()->getFightingInfo().rightId, "100217");
    EXPECT_EQ(layer()->selectedRow(), 1) << "the list and selection stay under the fight";
}

// Statuses 1 to 3 have a text each. For 4 and -1 no box may appear, and no fight starts that would
// cover the list, so the next case can tap row 0 again.
TEST_F(ChallengeTest, FightAnswerStatuses) {
    struct Case {
        int status;
        std::string shown;
    } cases[] = {
        {1, LoadText(28)}, {2, LoadText(161)}, {3, LoadText(219)}, {4, "<none>"}, {-1, "<none>"},
    };
    enterWith(FiveOpponents());
    for (const Case& c : cases) {
        // Clears the box of the case before. Otherwise its text would still be there when a status
        // without a message is checked.
        layer()->hideMessage();
        tapRow0();
        choose(ChallengeLayer::kFightTag);
        answer(AnswerBuilder(1114, short(c.status)).bytes());
        EXPECT_EQ(messageText(), c.shown) << c.status;
    }
}

// The byte after the status decides what is shown, not the status itself: 5 with a byte of 2 still
// gives the standard text, while a byte of 0 means that the server's own text follows. That text
// must appear exactly as sent, so the percent signs in the last case show that it is never used as
// a format string.
TEST_F(ChallengeTest, AddFriendSendsTheSelectedOpponentAndShowsTheOutcome) {
    struct Case {
        std::vector<uint8_t> answer;
        std::string shown;
    } cases[] = {
        {AnswerBuilder(1046, 0).i8(1).bytes(), LoadText(261)},
        {AnswerBuilder(1046, 5).i8(2).bytes(), LoadText(261)},
        {AnswerBuilder(1046, 0).i8(0).str("Already asked").bytes(), "Already asked"},
        {AnswerBuilder(1046, 0).i8(0).str("%s%n 100%").bytes(), "%s%n 100%"},
    };
    enterWith(FiveOpponents());
    for (const Case& c : cases) {
        layer()->hideMessage();
        tapRow0();
        choose(ChallengeLayer::kAddFriendTag);
        EXPECT_TRUE(waiting());
        EXPECT_EQ(lastBody(), RequestBytes(46, {kQelId, kToken, "201"}));
        answer(c.answer);
        EXPECT_EQ(messageText(), c.shown);
    }
}

TEST_F(ChallengeTest, ViewOpensTheOpponentsRoleOverThisScreen) {
    enterWith(FiveOpponents());
    tapRow0();
    choose(ChallengeLayer::kViewRoleTag);
    RoleLayer* role = nullptr;
    for (stage::Node* child : layer()->children())
        if (auto* r = dynamic_cast<RoleLayer*>(child)) role = r;
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->zOrder(), ChallengeLayer::kRoleZ);
    EXPECT_EQ(role->otherUserID, "201");
    EXPECT_EQ(role->mode(), RoleLayer::kOtherRole);
    // The opponent's id stands where the player's own id goes in the other requests, while the
    // token is still the player's.
    EXPECT_EQ(lastBody(), RequestBytes(10, {"201", kToken}));
}

TEST_F(ChallengeTest, CloseOnlyHidesThePopup) {
    enterWith(FiveOpponents());
    tapRow0();
    choose(ChallengeLayer::kCloseTag);
    EXPECT_FALSE(layer()->popup()->isVisible());
    // The one request counted is the list request from entry; closing sends nothing.
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_EQ(layer()->selectedRow(), 0);
}

// ---- Refresh, back, rematch ------------------------------------------------------------------

TEST_F(ChallengeTest, RefreshingWithARowSelectedRebuildsWithNoSelection) {
    enterWith(FiveOpponents());
    tapRow0();
    ASSERT_EQ(layer()->selectedRow(), 0);
    stage::Node* refresh = FindFrame(layer(), "refresh.png");
    tap(refresh);
    frames(1);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(lastBody(), RequestBytes(44, {kQelId, kToken}));
    answer(ListAnswer({Named("601"), Named("602")}));
    // The new list may have other opponents in the same places, so an old row number must not
    // survive: a fight sent with it would name somebody else.
    EXPECT_EQ(layer()->selectedRow(), -1);
    EXPECT_EQ(layer()->rowCount(), 2);
    EXPECT_FALSE(markShown(0));
    EXPECT_FALSE(layer()->popup()->isVisible());
    EXPECT_EQ(rowText(0, ChallengeLayer::kNameTag), "Op601");
}

TEST_F(ChallengeTest, ARematchWithoutASelectionSendsNothing) {
    enterWith(FiveOpponents());
    // Called directly with the selection at -1. It has to return before it looks up an opponent,
    // sends a request or puts up the waiting sign.
    layer()->sendFightReq();
    frames(1);
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_FALSE(waiting());
}

TEST_F(ChallengeTest, BackReturnsToTheHub) {
    enterWith(FiveOpponents());
    tap(FindFrame(layer(), "fanhui.png"));
    frames(2);
    EXPECT_EQ(screen<ChallengeLayer>(), nullptr);
    EXPECT_TRUE(logged("end challenge"));
}

TEST_F(ChallengeTest, ATransportFailureGoesToTheSharedErrorBox) {
    enter();
    failTransport();
    EXPECT_EQ(messageText(), LoadText(156));
    EXPECT_EQ(layer()->tableView(), nullptr);
}

TEST_F(ChallengeTest, TheSettlementsFightAgainRepeatsTheChallenge) {
    enterWith(FiveOpponents());
    tapAt(200, 520);
    frames(1);
    choose(ChallengeLayer::kFightTag);
    ScriptContent fight;
    fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
    answer(AnswerBuilder(1114, 0).raw(BuildFightScript(fight)).bytes());
    FightSettlementLayer* settlement = nullptr;
    // Up to 1800 frames, half a minute at 60 a second, for the fight to play out by itself.
    for (int i = 0; i < 60 * 30 && !settlement; ++i) {
        frames(1);
        for (stage::Node* child : layer()->children())
            if (auto* s = dynamic_cast<FightSettlementLayer*>(child)) settlement = s;
    }
    ASSERT_NE(settlement, nullptr) << "the fight ends with the settlement over the challenge screen";
    frames(2);
    shoot("challenge_settlement");
    stage::Node* again =
        FindNode(settlement, [](stage::Node* n) { return n->tag() == FightSettlementLayer::kFightAgainTag; });
    ASSERT_NE(again, nullptr);
    // The count is taken just before the tap, so the check does not depend on how many requests
    // the fight itself has caused.
    size_t before = requestCount();
    tap(again);
    frames(1);
    ASSERT_EQ(requestCount(), before + 1);
    // Again "202": the selection made before the fight is still held by the screen underneath, and
    // the rematch reads the opponent from it.
    EXPECT_EQ(lastBody(), RequestBytes(114, {kQelId, kToken, "202"}));
    EXPECT_TRUE(waiting());
}

TEST_F(ChallengeTest, AfterASkippedFightAndItsClaimTheScreenAnswersAgain) {
    enterWith(FiveOpponents());
    tapRow0();
    choose(ChallengeLayer::kFightTag);
    ScriptContent fight;
    fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
    answer(AnswerBuilder(1114, 0).raw(BuildFightScript(fight)).bytes());
    frames(2);
    stage::Node* skip = FindFrame(layer(), "tiaoguozhangdou.png");
    ASSERT_NE(skip, nullptr);
    tap(skip);
    FightSettlementLayer* settlement = nullptr;
    // 120 frames are enough here, against 1800 for a fight that plays to its end, because the skip
    // button cuts the fight short.
    for (int i = 0; i < 120 && !settlement; ++i) {
        frames(1);
        for (stage::Node* child : layer()->children())
            if (auto* s = dynamic_cast<FightSettlementLayer*>(child)) settlement = s;
    }
    ASSERT_NE(settlement, nullptr);
    frames(2);
    tap(FindNode(settlement, [](stage::Node* n) { return n->tag() == FightSettlementLayer::kClaimTag; }));
    frames(1);
    answer(AnswerBuilder(1048, 0).str("You received 12 gold.").bytes());
    // The claim's box hangs on the settlement, not on the challenge screen, so messageText() would
    // not find it.
    stage::Node* box = settlement->getChildByTag(BaseLayer::kMessageBoxTag);
    ASSERT_NE(box, nullptr);
    tap(FindFrame(box, "btn_msgsuccess.png"));
    frames(2);
    for (stage::Node* child : layer()->children()) {
        EXPECT_EQ(dynamic_cast<FightSettlementLayer*>(child), nullptr) << "the claim's OK closes the settlement";
        EXPECT_EQ(dynamic_cast<FightLayer*>(child), nullptr) << "the fight has gone";
    }
    // The list takes touches again and the back button leaves for the hub.
    tapAt(240, 520);
    frames(1);
    EXPECT_EQ(layer()->selectedRow(), 1);
    // A touch above the list closes the pop-up that the last tap opened, before the back button is
    // tried.
    tapAt(240, 760);
    frames(1);
    tap(FindFrame(layer(), "fanhui.png"));
    frames(2);
    EXPECT_EQ(screen<ChallengeLayer>(), nullptr) << "back still leaves the challenge screen";
}

// ---- Pictures --------------------------------------------------------------------------------

TEST_F(ChallengeTest, Screenshot) {
    std::vector<Opponent> list;
    const char* names[] = {"Tiger", "Jade Fox", "Iron Ox", "Wild Owl", "Sly Cat", "Old Yak"};
    for (int i = 0; i < 6; ++i) {
        // Gives the rows different win rates, from 1 of 7 (14%) in the first to 11 of 12 (91%) in
        // the last.
        Opponent o = Named(std::to_string(700 + i), 2 * i + 1, 7 + i);
        o.name = names[i];
        o.level = 12 - i;
        o.head = i * 3;
        o.a = 96 - i;
        o.b = 22 - i;
        o.c = 20 - i;
        o.d = 47 - i;
        list.push_back(o);
    }
    enterWith(list);
    tapAt(300, 520);
    frames(2);
    std::string path = shoot("challenge");
    // This proves that a picture was written, not what it shows; the look of the screen is for a
    // person to judge.
    EXPECT_FALSE(path.empty());
}

} // namespace
} // namespace contesttest
