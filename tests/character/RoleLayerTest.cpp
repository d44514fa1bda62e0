// The role sheet through the screen harness: the own sheet as a scene and another player's as an
// overlay, command 10 byte for byte, everything the answer draws, the status icons, the answer's
// statuses, closing by button and Back key, and the opening mode kept per sheet.
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include <climits>
#include <cmath>

#include "scenes/character/RoleLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;
using entrytest::Hex;

// The request bytes spelled out in the first test depend on both constants: six digits become 06
// 31 30 30 30 30 31 and "tok" becomes 03 74 6F 6B. Changing either one breaks that hex string.
const std::string kQelId = "100001";
const std::string kToken = "tok";

// A filled-in answer to command 10. The defaults are the numbers the drawing test expects, so a
// test changes just the fields it is about; changing a default here moves the expected rows there.
struct RoleAnswer {
    std::string name = "Tiger";
    int level = 12, pair = 45, pairLimit = 100;
    // Drawn in this order as rows 2 to 7. The fifth value, 20, equals the default of second, so
    // two rows show the same text and have to be told apart by place.
    int attributes[6] = {96, 42, 11, 22, 20, 47};
    // The percentage row is current * 100 / base with the fraction dropped: 3 * 100 / 7 gives 42%.
    // The row after it shows base itself.
    int base = 7, current = 3, spare = 99;
    std::string faction = "Jade Hall";
    bool flags[5] = {false, false, false, false, false};
    bool flag6 = false, vip = false;
    int sex = 1;
    // These two travel last but are drawn first and in swapped order: row 0 shows second (20) and
    // row 1 shows first (1000).
    int first = 1000, second = 20;

    std::vector<uint8_t> bytes(short status = 0) const {
        // The order of the writes is the wire order, so a field added or moved here has to match
        // what the screen reads. A non-zero status still gets the whole body; a bare refusal is
        // built with AnswerBuilder directly.
        AnswerBuilder a(1010, status);
        a.str(name).i32(level).i32(pair).i32(pairLimit);
        for (int v : attributes) a.i32(v);
        a.i32(base).i32(current).i32(spare).str(faction);
        for (int k = 0; k < 5; ++k) {
            a.i8(flags[k] ? 1 : 0);
            // The detail text follows its flag only when the flag is set, so the record's length
            // varies. With flags 0 and 3 set, the texts are "detail 1" and "detail 4", and the
            // other three flags are one byte each.
            if (flags[k]) a.str("detail " + std::to_string(k + 1));
        }
        a.i8(flag6 ? 1 : 0).i8(vip ? 1 : 0).i8(sex).i32(first).i32(second);
        return a.bytes();
    }
};

::testing::AssertionResult At(const stage::Node* node, float x, float y) {
    // A null node is a failed assertion and not a crash, so the result of a lookup can be passed
    // straight in and a missing label is reported as such.
    if (!node) return ::testing::AssertionFailure() << "no such node";
    stage::Vec2 p = node->position();
    if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), not (" << x << ", " << y << ")";
}

// Everything here goes through the same cycle: open a sheet, which sends its request, feed bytes
// with answer(), then look at the nodes. What the answer draws hangs under sheet(), while the
// title picture, the buttons and the fixed labels belong to the layer itself, so a lookup has to
// start from the right one.
class RoleTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        // The address is the local machine's own, and the tests hand in answers themselves through
        // answer(). The chat mode test also compares this value before and after.
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
        // The mode is shared by all sheets, so a value left over from an earlier test would
        // otherwise carry into the next one.
        RoleLayer::m_tag = 0;
    }

    // Each call runs a fresh sheet as the screen, so loops over cases can call it again without
    // closing the last one. The result is null if the screen on top is not a RoleLayer.
    RoleLayer* ownRole() {
        run(RoleLayer::create());
        return screen<RoleLayer>();
    }
    // Another player's sheet over a plain screen, as a list screen opens it.
    RoleLayer* otherRole(const std::string& userId, int mode = RoleLayer::kOtherRole) {
        run(BaseLayer::create());
        // The returned pointer belongs to the screen it is added to. After the sheet is closed it
        // must not be used; ask openRole() again instead.
        RoleLayer* role = RoleLayer::createOtherRole(userId, mode);
        screen<BaseLayer>()->addChild(role, 2);
        frames(1);
        return role;
    }
    // Covers both ways a sheet can be open: as the screen itself, or somewhere below the screen's
    // layer. Null means that no sheet is open, which is how the tests see that an overlay has
    // closed.
    RoleLayer* openRole() const {
        stage::Node* top = screen<BaseLayer>();
        if (auto* own = dynamic_cast<RoleLayer*>(top)) return own;
        return top ? dynamic_cast<RoleLayer*>(
                         FindNode(top, [](stage::Node* n) { return dynamic_cast<RoleLayer*>(n) != nullptr; }))
                   : nullptr;
    }
    // Null until an answer with status 0 has been drawn, so it also serves as the check whether
    // anything was drawn at all.
    stage::Node* sheet() const { return openRole() ? openRole()->getChildByTag(RoleLayer::kSheetTag) : nullptr; }
    std::string messageText(stage::Node* layer) const {
        stage::Node* box = layer ? layer->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    // The value label of attribute row i.
    std::string rowValue(int i) const {
        // The row is found by its place and not by its text, because values repeat: with the
        // default answer rows 0 and 6 both read "20".
        stage::Vec2 at = RoleLayer::attributeValuePosition(i);
        stage::Node* found = FindNode(sheet(), [at](stage::Node* n) {
            return dynamic_cast<stage::Label*>(n) && std::fabs(n->position().x - at.x) < 0.01f &&
                   std::fabs(n->position().y - at.y) < 0.01f;
        });
        return found ? found->inspectText() : "<missing>";
    }
    stage::Node* statusIcon(int tag) const {
        // A sheet must be open, since openRole() is used unchecked. The tag alone would not be
        // enough to pick the icon, so the node has to be a menu item as well.
        auto* menu = openRole()->getChildByTag(RoleLayer::kStatusMenuTag);
        return menu ? FindNode(menu,
                               [tag](stage::Node* n) { return n->tag() == tag && dynamic_cast<stage::MenuItem*>(n); })
                    : nullptr;
    }
};

// ---- The own sheet ---------------------------------------------------------------------------

TEST_F(RoleTest, TheOwnSheetAsksForTheOwnIdAndShowsOnlyTheShopAndBackButtons) {
    // Starts from another help topic, so that finding kHelpRole at the end proves the sheet
    // changed it.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpMain);
    RoleLayer* role = ownRole();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->mode(), RoleLayer::kOwnRole);
    ASSERT_EQ(requestCount(), 1u);
    // 00 13 is the whole length, 19 bytes; 00 0A is command 10; four zero bytes follow; then the
    // id and the token, each behind a length byte. 2 + 2 + 4 + 7 + 4 makes 19.
    EXPECT_EQ(Hex(lastBody()), "00 13 00 0A 00 00 00 00 06 31 30 30 30 30 31 03 74 6F 6B");
    EXPECT_NE(role->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    EXPECT_NE(FindFrame(role, "renwuxinxi.png"), nullptr);
    stage::Node* shop = FindFrame(role, "title_pershop.png");
    ASSERT_NE(shop, nullptr);
    EXPECT_NEAR(shop->worldBoundingBox().midX(), 96, 1);
    EXPECT_NEAR(shop->worldBoundingBox().midY(), 36, 1);
    stage::Node* back = FindFrame(role, "fanhui.png");
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->worldBoundingBox().midX(), 384, 1);
    // The own sheet has neither of these two buttons nor the mask; the other player's sheet has
    // all three.
    EXPECT_EQ(FindFrame(role, "fasong.png"), nullptr);
    EXPECT_EQ(FindFrame(role, "title_zhuangbei.png"), nullptr);
    EXPECT_EQ(role->getChildByTag(RoleLayer::kMaskTag), nullptr);
    EXPECT_TRUE(At(FindText(role, LoadText(3)), 288, 725));
    // Two columns 140 apart and rows 35 apart, with 12 more of a gap below the first row and
    // another 12 before the labels from 8 on. Label 9 is at x 192 + 140 = 332 and y 640 - 170 -
    // 140 - 24 = 306.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(At(FindText(role, LoadText(12 + i)), 192 + (i % 2) * 140.0f,
                       640 - 170 - (i / 2) * 35.0f -
                           (i < 2   ? 0
                            : i < 8 ? 12
                                    : 24)))
            << "label " << 12 + i;
    // Four icons to a line. Icon 5 is the second of the second line: x 192 + 66 = 258, y 632 - 60
    // = 572. The icons are in place before any answer has come.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(At(statusIcon(i), 192 + (i % 4) * 66.0f, 632 - (i / 4) * 60.0f)) << i;
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpRole);
    EXPECT_NE(FindNode(role, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; }), nullptr);
}

TEST_F(RoleTest, TheAnswerDrawsTheSheet) {
    RoleLayer* role = ownRole();
    RoleAnswer a;
    answer(a.bytes());
    EXPECT_EQ(role->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    // The answer is kept as a single record, which the drawing and later checks such as
    // statusDetail read from.
    ASSERT_EQ(role->userList().size(), 1u);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(At(FindText(sheet(), "12" + LoadText(0)), 120, 724));
    EXPECT_TRUE(At(FindText(sheet(), LoadText(1)), 212, 724));
    EXPECT_TRUE(At(FindText(sheet(), "Tiger"), 120, 690));
    EXPECT_TRUE(At(FindText(sheet(), kQelId), 318, 725));
    EXPECT_TRUE(At(FindFrame(sheet(), "touxiang01.png"), 0.18f * 480, 705));
    EXPECT_TRUE(At(FindText(sheet(), "Jade Hall"), 154, 198));
    // Before any touch the first icon counts as chosen: the frame lies on its place and the
    // caption is text 4.
    EXPECT_TRUE(At(role->selectionFrame(), 192, 632));
    ASSERT_NE(role->caption(), nullptr);
    EXPECT_EQ(role->caption()->inspectText(), LoadText(4));
    EXPECT_TRUE(At(role->caption(), 48, 525));
    // In row order: second, first, the six attributes, the percentage, base with its word, and
    // pair over pairLimit.
    const std::string rows[11] = {"20",    "1000", "96", "42", "11", "22", "20", "47", "42%", "7" + LoadText(23),
                                  "45/100"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(rowValue(i), rows[i]) << "row " << i;
    stage::Node* vip = FindFrame(sheet(), "vip.png");
    ASSERT_NE(vip, nullptr);
    // The mark is always created with the sheet and only hidden, so finding the node says nothing
    // about vip; its visibility does.
    EXPECT_FALSE(vip->isVisible());
    // rfind with position 0 tests for a prefix. With all flags off, no status picture may be
    // drawn, whatever its number.
    EXPECT_EQ(FindNode(sheet(), [](stage::Node* n) { return n->inspectFrame().rfind("zt_icon_", 0) == 0; }), nullptr);
}

TEST_F(RoleTest, PercentagesAndSexes) {
    // A base of 0 gives 100% instead of a division by zero. 30000000 * 100 is 3000000000, more
    // than a 32-bit int holds, so the product needs a wider type; INT_MAX shows the same at the
    // extreme. The head for sex 1 is picture 01, and the others here follow 11 + sex: 0 gives 11,
    // 2 gives 13, 7 gives 18. Every sex but 1 shows text 2.
    struct Case {
        int current, base, sex;
        std::string percent, sexText, head;
    } cases[] = {
        {5, 0, 1, "100%", LoadText(1), "touxiang01.png"},
        {3, 7, 2, "42%", LoadText(2), "touxiang13.png"},
        {30000000, 60000000, 0, "50%", LoadText(2), "touxiang11.png"},
        {INT_MAX, 1, 7, "214748364700%", LoadText(2), "touxiang18.png"},
        {1, 3, 20, "33%", LoadText(2), ""}, // no picture for sex 20: no head
        {1, 3, -12, "33%", LoadText(2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sex);
        RoleAnswer a;
        a.current = c.current;
        a.base = c.base;
        a.sex = c.sex;
        RoleLayer* role = ownRole();
        answer(a.bytes());
        EXPECT_EQ(rowValue(8), c.percent);
        EXPECT_NE(FindText(sheet(), c.sexText), nullptr);
        // Any head picture is matched by its prefix, so a wrong head is reported by name, and no
        // head at all compares as the empty string.
        stage::Node* head =
            FindNode(sheet(), [](stage::Node* n) { return n->inspectFrame().rfind("touxiang", 0) == 0; });
        EXPECT_EQ(head ? head->inspectFrame() : "", c.head);
        // An impossible sex must cost only the picture. Row 0 comes from the last field of the
        // answer, so this also shows that reading went on to the end.
        EXPECT_EQ(rowValue(0), "20") << "the rest is drawn";
        (void)role;
    }
}

TEST_F(RoleTest, TheHeaderWordsKeepClearOfEachOther) {
    // Level, sex and the identifier caption share one line; the longer sex word is the one that
    // could run into the caption.
    struct Case {
        int sex, level;
        bool own;
    } cases[] = {{2, 100, true}, {1, 100, true}, {2, 9, false}};
    // Level 100 is the widest level text tried, against both sex words. The overlay case has no
    // identifier caption, so there only the gap between level and sex is measured.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sex);
        RoleAnswer a;
        a.sex = c.sex;
        a.level = c.level;
        if (c.own)
            ownRole();
        else
            otherRole("777");
        answer(a.bytes());
        stage::Node* level = FindText(sheet(), std::to_string(c.level) + LoadText(0));
        stage::Node* sex = FindText(sheet(), LoadText(c.sex == 1 ? 1 : 2));
        ASSERT_TRUE(level && sex);
        // Edges are compared and not positions, since the width of a word depends on its font and
        // text.
        EXPECT_LE(level->worldBoundingBox().maxX(), sex->worldBoundingBox().minX());
        EXPECT_EQ(sex->worldBoundingBox().minX(), 212) << "the word keeps its place";
        if (c.own) {
            stage::Node* caption = FindText(openRole(), LoadText(3));
            ASSERT_NE(caption, nullptr);
            EXPECT_LE(sex->worldBoundingBox().maxX(), caption->worldBoundingBox().minX());
        }
    }
}

TEST_F(RoleTest, StatusFlagsShowTheirIconsAndVipShowsItsMark) {
    // Flags 0 and 3 stand for icons 1 and 4, flag6 for icon 6 and vip for icon 7, which leaves 2,
    // 3 and 5 undrawn.
    RoleAnswer a;
    a.flags[0] = true;
    a.flags[3] = true;
    a.flag6 = true;
    a.vip = true;
    ownRole();
    answer(a.bytes());
    ASSERT_EQ(openRole()->userList().size(), 1u);
    // The detail stays at its flag's own index although flags 1 and 2 sent no text. A reader that
    // expected a text for every flag would lose its place here.
    EXPECT_EQ(openRole()->userList()[0].statusDetail[3], "detail 4");
    for (int k : {1, 4, 6, 7}) {
        std::string frame = "zt_icon_0" + std::to_string(k) + ".png";
        stage::Node* icon = FindFrame(sheet(), frame);
        ASSERT_NE(icon, nullptr) << frame;
        // Picture numbers start at 1 and positions at 0, hence k - 1: zt_icon_04 lies at position
        // 3.
        EXPECT_EQ(icon->position(), RoleLayer::statusIconPosition(k - 1)) << frame;
        EXPECT_FLOAT_EQ(icon->scaleX(), 1.8f);
    }
    for (int k : {2, 3, 5}) EXPECT_EQ(FindFrame(sheet(), "zt_icon_0" + std::to_string(k) + ".png"), nullptr) << k;
    EXPECT_TRUE(FindFrame(sheet(), "vip.png")->isVisible());
}

TEST_F(RoleTest, ChoosingAStatusIconChangesTheCaptionAndMovesTheFrame) {
    struct Case {
        bool vip;
        int icon;
        int text;
    } cases[] = {
        {false, 0, 4}, {false, 1, 5},  {false, 2, 6}, {false, 3, 7}, {false, 4, 8},
        {false, 5, 9}, {false, 6, 10}, {true, 6, 11}, {true, 2, 6},
    };
    for (const Case& c : cases) {
        RoleAnswer a;
        a.vip = c.vip;
        ownRole();
        answer(a.bytes());
        tap(statusIcon(c.icon));
        frames(1);
        EXPECT_EQ(openRole()->caption()->inspectText(), LoadText(c.text)) << c.icon << (c.vip ? " vip" : "");
        EXPECT_EQ(openRole()->selectionFrame()->position(), RoleLayer::statusIconPosition(c.icon));
    }
}

TEST_F(RoleTest, AnswerStatuses) {
    struct Case {
        short command, status;
        std::string box;
        bool drawn;
    } cases[] = {
        {1010, 1, LoadText(28), false}, {1010, 2, LoadText(315), false}, {1010, 3, "<none>", false},
        {1010, 200, "<none>", false},   {1044, 0, "<none>", false}, // another command is not this screen's
        {1010, 0, "<none>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        RoleLayer* role = ownRole();
        // Only the successful case needs a full body. The others are a bare command and status, so
        // the screen has to decide before it reads any field.
        if (c.command == 1010 && c.status == 0)
            answer(RoleAnswer().bytes());
        else
            answer(AnswerBuilder(c.command, c.status).bytes());
        EXPECT_EQ(messageText(role), c.box);
        EXPECT_EQ(sheet() != nullptr, c.drawn);
        EXPECT_NE(FindFrame(role, "renwuxinxi.png"), nullptr) << "the empty frame stays";
        // A refusal uses the box with the failure button, which is a different picture from the
        // one on success boxes.
        if (c.box != "<none>") {
            EXPECT_NE(FindFrame(role->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgfail.png"), nullptr);
        }
    }
}

TEST_F(RoleTest, TheOwnSheetsBackReturnsToTheHub) {
    ownRole();
    answer(RoleAnswer().bytes());
    back();
    frames(2);
    // The lookup by type gives null once a different screen is on top.
    EXPECT_EQ(screen<RoleLayer>(), nullptr);
    EXPECT_TRUE(logged("end role"));
}

// ---- Another player's sheet ------------------------------------------------------------------

TEST_F(RoleTest, AnotherPlayersSheetAsksForHisIdAndOffersAllFourButtons) {
    RoleLayer* role = otherRole("777");
    EXPECT_EQ(role->mode(), RoleLayer::kOtherRole);
    EXPECT_EQ(lastBody(), RequestBytes(10, {"777", kToken}));
    // The mask exists from the start but is hidden; only an overlay sheet has one.
    stage::Node* mask = role->getChildByTag(RoleLayer::kMaskTag);
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(dynamic_cast<MaskLayer*>(mask), nullptr);
    EXPECT_FALSE(mask->isVisible());
    struct Button {
        const char* caption;
        float x, y;
    } buttons[] = {{"fasong.png", 96, 36},
                   {"title_zhuangbei.png", 144, 120},
                   {"title_pershop.png", 336, 120},
                   {"fanhui.png", 384, 36}};
    for (const Button& b : buttons) {
        stage::Node* n = FindFrame(role, b.caption);
        ASSERT_NE(n, nullptr) << b.caption;
        EXPECT_NEAR(n->worldBoundingBox().midX(), b.x, 1) << b.caption;
        EXPECT_NEAR(n->worldBoundingBox().midY(), b.y, 1) << b.caption;
    }
    EXPECT_EQ(FindText(role, LoadText(3)), nullptr) << "no own id line";
    answer(RoleAnswer().bytes());
    // After the answer the own id must not turn up either: the number beside the header belongs to
    // the own sheet alone.
    EXPECT_EQ(FindText(sheet(), kQelId), nullptr);
}

TEST_F(RoleTest, TouchesDoNotReachTheScreenBelow) {
    run(BaseLayer::create());
    int pressed = 0;
    struct Counter : stage::Ref {
        int* count = nullptr;
        void press(stage::Ref*) { ++*count; }
    };
    stage::RefPtr<Counter> counter(new Counter);
    // The new object already carries one reference and RefPtr takes another. Giving up the first
    // leaves RefPtr as the only owner, so the counter goes away with the test.
    counter->release();
    counter->count = &pressed;
    stage::MenuItemSprite* item = stage::MenuItemSprite::create(
        stage::Sprite::createWithFrameName("wenhao.png"), nullptr, counter.get(), stage::menuHandler(&Counter::press));
    item->setPosition(240, 400);
    stage::Menu* menu = stage::Menu::create({item});
    // With the menu at the origin, the item's position is also its place on the screen, so tapAt
    // can use the same 240, 400.
    menu->setPosition(0, 0);
    screen<BaseLayer>()->addChild(menu);
    frames(1);
    tapAt(240, 400);
    // Without this first press, a count that does not grow later would prove nothing, as the
    // button might never have worked.
    ASSERT_EQ(pressed, 1) << "the button works without the sheet";
    screen<BaseLayer>()->addChild(RoleLayer::createOtherRole("777"), 2);
    frames(1);
    tapAt(240, 400);
    // The same point is touched again, now under the sheet. The count staying at 1 means the
    // overlay kept the touch to itself.
    EXPECT_EQ(pressed, 1);
}

TEST_F(RoleTest, ClosingAnotherPlayersSheetRestoresTheHelpAndTheOpeningMode) {
    struct Case {
        const char* how;
        bool byButton;
    } cases[] = {{"Back key", false}, {"back button", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A topic other than kHelpRole is set before opening, because the sheet has to put back
        // whatever it found, and not some fixed topic.
        Singleton<GameData>::getInstance()->setWitchHelp(kHelpFriends);
        RoleLayer* role = otherRole("777");
        answer(RoleAnswer().bytes());
        EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpRole);
        // Remembered before closing, so that the comparison afterwards shows it is the very same
        // screen and not a new one of the same type.
        BaseLayer* below = screen<BaseLayer>();
        if (c.byButton)
            tap(FindFrame(role, "fanhui.png"));
        else
            back();
        frames(2);
        EXPECT_EQ(screen<BaseLayer>(), below) << "the screen below stays";
        EXPECT_EQ(openRole(), nullptr);
        EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpFriends);
        EXPECT_EQ(RoleLayer::m_tag, 0) << "the destructor resets the shared mode";
    }
    // The hub's own sheet afterwards is the own one.
    RoleLayer* own = ownRole();
    EXPECT_EQ(own->mode(), RoleLayer::kOwnRole);
    // The request must carry the own id again; nothing of "777" may survive from the sheets closed
    // before.
    EXPECT_EQ(lastBody(), RequestBytes(10, {kQelId, kToken}));
}

TEST_F(RoleTest, EachSheetClosesByTheModeItWasOpenedWith) {
    RoleLayer* role = otherRole("777");
    BaseLayer* below = screen<BaseLayer>();
    // Another sheet going away resets the shared value meanwhile.
    RoleLayer::m_tag = RoleLayer::kOwnRole;
    back();
    frames(2);
    EXPECT_EQ(screen<BaseLayer>(), below) << "closed as an overlay, not replaced by the hub";
    (void)role;
}

TEST_F(RoleTest, AChatModeSheetOverAnotherScreenChangesNoAddress) {
    // The chat values differ from the game address, port 9 against port 1, so an address put
    // together from them would show up in the comparison at the end.
    UserInfo::serverIP = "127.0.0.1";
    UserInfo::chatServerPost = "9";
    const std::string game = HttpConnect::baseRequestURL;
    otherRole("777", RoleLayer::kChatRole);
    EXPECT_EQ(openRole()->mode(), RoleLayer::kChatRole);
    back();
    frames(2);
    EXPECT_EQ(openRole(), nullptr);
    EXPECT_EQ(HttpConnect::baseRequestURL, game) << "only a chat room gets the support address back";
}

TEST_F(RoleTest, AnotherPlayersArmoryAndShopLieOverHisSheet) {
    struct Case {
        const char* button;
        // A plain function pointer is enough because the lambdas capture nothing. Each one names
        // the screen its button has to open.
        bool (*isScreen)(stage::Node*);
    } cases[] = {{"title_zhuangbei.png", [](stage::Node* n) { return dynamic_cast<ArmoryLayer*>(n) != nullptr; }},
                 {"title_pershop.png", [](stage::Node* n) { return dynamic_cast<PersonalShopLayer*>(n) != nullptr; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RoleLayer* role = otherRole("777");
        answer(RoleAnswer().bytes());
        tap(FindFrame(role, c.button));
        frames(1);
        EXPECT_EQ(messageText(role), "<none>");
        EXPECT_EQ(openRole(), role) << "the sheet stays under it";
        // The search starts at the sheet, so the armory or shop must be its descendant and not a
        // screen that replaced it.
        EXPECT_NE(FindNode(role, c.isScreen), nullptr);
    }
}

TEST_F(RoleTest, ALongPlayerIdStillFitsTheRequest) {
    const std::string longId(100, '9');
    otherRole(longId);
    std::vector<uint8_t> body = lastBody();
    EXPECT_EQ(body, RequestBytes(10, {longId, kToken}));
    ASSERT_GE(body.size(), 2u);
    // The length is two bytes, high byte first. Here it is 2 + 2 + 4 + 101 + 4 = 113, sent as 00
    // 71. The size check above keeps the two reads inside the body.
    EXPECT_EQ(size_t(body[0] << 8 | body[1]), body.size()) << "the header's length is the bytes sent";
}

TEST_F(RoleTest, TheOwnIdOpenedFromAListTakesTheOwnShopPath) {
    // The own shop is pushed as a scene of its own and the overlay sheet closes.
    RoleLayer* role = otherRole(kQelId);
    answer(RoleAnswer().bytes());
    tap(FindFrame(role, "title_pershop.png"));
    frames(2);
    EXPECT_EQ(openRole(), nullptr);
    // The shop is looked for as the first child of the running scene itself, which shows that it
    // is a scene of its own and not something laid over the list.
    stage::Scene* scene = stage::Director::instance().runningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->children().empty());
    auto* shop = dynamic_cast<PersonalShopLayer*>(scene->children().front());
    ASSERT_NE(shop, nullptr);
    // Opened through the visitor's button, yet with the own id it must be the owner's shop.
    EXPECT_FALSE(shop->isVisitor());
    EXPECT_EQ(shop->ownerId(), kQelId);
}

// ---- Pictures --------------------------------------------------------------------------------

TEST_F(RoleTest, Screenshots) {
    RoleAnswer a;
    a.flags[1] = true;
    a.flag6 = true;
    a.vip = true;
    ownRole();
    answer(a.bytes());
    frames(1);
    // Only the fact that a picture was produced is checked; nothing is compared with a stored
    // image.
    EXPECT_FALSE(shoot("role_own").empty());

    // The second picture differs in name, sex and level and has no flags, so it shows the overlay
    // form with the other sex word and a one-digit level.
    RoleAnswer b;
    b.name = "Jade Fox";
    b.sex = 2;
    b.level = 9;
    otherRole("777");
    answer(b.bytes());
    frames(1);
    EXPECT_FALSE(shoot("role_other").empty());
}

} // namespace
} // namespace contesttest
