// The main hub through the screen harness: its layout, the notice once per run, the broadcast and
// its five-minute cache, the winner, the pop-up lists, the features not in this build, the walker
// and the Back key's state machine.
#include "HubTestSupport.h"

#include <cmath>
#include <set>

#include "scenes/character/PackLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/character/WeaponLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/contests/PodiumLayer.h"
#include "scenes/contests/TheKingLayer.h"
#include "scenes/contests/WuLinLayer.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/help/HelpLayer.h"
#include "scenes/help/JournalLayer.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "scenes/social/LeaveMessageLayer.h"
#include "scenes/social/MentorStudentLayer.h"
#include "scenes/social/RankLayer.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/LotteryLayer.h"
#include "scenes/trade/ShopLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "stage/sprite/Sprite.h"

namespace hubtest {
namespace {

// Text id the tests hand to LoadText to get the expected message of a feature that has no screen
// to open.
constexpr int kNotAvailable = 127;

// The node lies at (x, y) in its parent.
::testing::AssertionResult At(const stage::Node* node, float x, float y) {
    // A missing node is reported as a failure instead of being dereferenced, so the result of
    // FindFrame, FindText or item can be passed in unchecked.
    if (!node) return ::testing::AssertionFailure() << "no such node";
    stage::Vec2 p = node->position();
    // The tolerance absorbs float rounding in positions that are computed as a fraction of the
    // screen, such as 0.15f * 480 for 72.
    if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), not (" << x << ", " << y << ")";
}

// The helpers look up the running MainLayer and its children by tag at the moment of the call and
// keep no pointer, so they go on working after a test has put a new hub in place of the old one.
// They need a hub as the current screen.
class HubTest : public HubScreenTest {
protected:
    // A hub that asked for the broadcast and got no news. What an earlier screen of the test left
    // waiting is dropped: its answer would go to that screen, not to this hub.
    MainLayer* quietHub() {
        // This has to come before showHub: the reset drops waiting requests, and after it the new
        // hub's own broadcast request would be among them, leaving nothing for the answer below to
        // reach.
        resetNet();
        MainLayer* hub = showHub();
        // Lines of "0" carry no news and the name "0" no winner, so no banner covers the hub and
        // no winner button is added.
        answer(broadcast({"0", "0", "0"}, 0, "0", "0"));
        return hub;
    }
    // Builds the successful answer to request 6: the number of lines, the lines, the award flag,
    // then the winner's id and name. The order is the wire order, and the count is taken from the
    // list itself. A test that needs a count that doesn't match its lines builds the Answer by
    // hand.
    static std::vector<uint8_t> broadcast(const std::vector<std::string>& lines, int award, const std::string& id,
                                          const std::string& name) {
        Answer a(1006, 0);
        a.i8(static_cast<int>(lines.size()));
        for (const std::string& line : lines) a.str(line);
        return a.i8(award).str(id).str(name).bytes();
    }
    // Taps the hub's button `tag` (the lower set's, the first in tree order).
    void tapHub(int tag) {
        // The upper set's button carries the same tag, so this relies on the lower set coming
        // first in the tree. The layout test below pins that order.
        tap(item(screen<MainLayer>(), tag));
        frames(1);
    }
    // Null once the list is closed, which is how the tests check for closing. A list opened from
    // another list is found under the same tag.
    stage::Node* list() const { return screen<MainLayer>()->getChildByTag(MainLayer::kListTag); }
    void tapEntry(int tag) {
        // A failed ASSERT leaves only this helper, not the calling test, so the test goes on to
        // its next line after the failure is recorded.
        ASSERT_NE(list(), nullptr);
        tap(item(list(), tag));
        frames(1);
    }
    // Reads the first of the ticker's labels. The result is "" both without a banner and with an
    // empty label, so a test that expects no banner must look for the kBannerTag node itself.
    std::string bannerText() const {
        stage::Node* banner = screen<MainLayer>()->getChildByTag(MainLayer::kBannerTag);
        stage::Node* first =
            banner ? FindNode(banner, [](stage::Node* n) { return n->tag() == BroadcastMsg::kFirstLabelTag; })
                   : nullptr;
        return first ? first->inspectText() : std::string();
    }
};

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(HubTest, EveryFeatureHasAButtonInEachSetWhereTheLayoutPutsIt) {
    MainLayer* hub = showHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(logged("all init finish, start main"));
    // One row per feature: the same tag stands on a lower and an upper button, each with its own
    // picture and place. The role button, tag 0, is at (48, 24) in the lower set and 40 points
    // higher, at (48, 64), in the upper one.
    struct Row {
        int tag;
        const char* lower;
        float lx, ly;
        const char* upper;
        float ux, uy;
    } rows[] = {
        {0, "ui_main13.png", 48, 24, "ui_main32.png", 48, 64},
        {12, "main_lingjiang.png", 123, 24, "main_lingjiangp.png", 123, 64},
        {2, "ui_main11.png", 198, 24, "ui_main19.png", 198, 64},
        {3, "ui_main10.png", 273, 24, "ui_main20.png", 273, 64},
        {5, "ui_main09.png", 348, 24, "ui_main21.png", 348, 64},
        {6, "ui_main14.png", 423, 24, "ui_main22.png", 423, 64},
        {13, "fujinwanjia01.png", 72, 124, "fujinwanjia.png", 72, 164},
        {4, "ui_main16.png", 264, 340, "ui_main30.png", 264, 392},
        {7, "ui_main02.png", 120, 620, "ui_main24.png", 100.8f, 715},
        {9, "ui_main01.png", 249.6f, 640, "ui_main28.png", 259.2f, 700},
        {10, "ui_main03.png", 356, 532, "ui_main27.png", 394, 640},
        {11, "ui_main05.png", 432, 340, "ui_main26.png", 442, 410},
    };
    for (const Row& r : rows) {
        // The nodes come in tree order, so index 0 is the lower set's button and index 1 the
        // upper's. Building the sets the other way round would fail here and would also change
        // which button tapHub presses.
        std::vector<stage::Node*> both = items(hub, r.tag);
        ASSERT_EQ(both.size(), 2u) << "tag " << r.tag;
        EXPECT_NE(FindFrame(both[0], r.lower), nullptr) << r.lower;
        EXPECT_TRUE(At(both[0], r.lx, r.ly));
        EXPECT_NE(FindFrame(both[1], r.upper), nullptr) << r.upper;
        EXPECT_TRUE(At(both[1], r.ux, r.uy));
    }
    // Tag 1 is a gap in the numbering: neither set may have a button for it.
    EXPECT_TRUE(items(hub, 1).empty());
    // The lottery's stall and its sign: a place of the village rather than a feature button.
    std::vector<stage::Node*> lottery = items(hub, 14);
    ASSERT_EQ(lottery.size(), 2u);
    EXPECT_NE(FindFrame(lottery[0], "main_choujiang.png"), nullptr);
    // The place is given as a fraction of the 480 by 800 screen and comes to (72, 464).
    EXPECT_TRUE(At(lottery[0], 0.15f * 480, 0.58f * 800));

    EXPECT_TRUE(At(FindFrame(hub, "newbg.jpg"), 240, 400));
    EXPECT_TRUE(At(FindFrame(hub, "ui_main15.png"), 240, 51));
    std::vector<stage::Node*> clouds;
    entrytest::CollectNodes(
        hub, [](stage::Node* n) { return n->inspectFrame() == "ui_main25.png"; }, clouds);
    EXPECT_EQ(clouds.size(), 6u);

    EXPECT_TRUE(At(hub->walker(), 240, 260));
    // The label is anchored at the middle of its left edge and is 232 wide, so its text area runs
    // from x = 116 to x = 348 around the walker at x = 240. It stays hidden until the walker first
    // speaks.
    stage::Label* speech = hub->speechLabel();
    EXPECT_TRUE(At(speech, 116, 260));
    EXPECT_FALSE(speech->isVisible());
    EXPECT_EQ(speech->color(), stage::colors::black);
    EXPECT_EQ(speech->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_EQ(speech->dimensions().width, 232);

    EXPECT_NE(FindFrame(item(hub, 15), "wulindahui.png"), nullptr);
    EXPECT_TRUE(At(item(hub, 15), 192, 530));
    EXPECT_TRUE(At(FindText(hub, LoadText(414)), 225, 490));
    stage::Node* plate = FindFrame(hub, "gonggaobg.png");
    EXPECT_TRUE(At(plate, 230, 460));
    EXPECT_EQ(plate->scaleX(), 0.6f);
    EXPECT_EQ(plate->scaleY(), 1.2f);
    // With the winner's name still "0" from the set-up, the label shows the stand-by text, and
    // there must be no button, as there is no role to open.
    EXPECT_EQ(hub->winnerLabel()->inspectText(), LoadText(415));
    EXPECT_TRUE(At(hub->winnerLabel(), 230, 460));
    EXPECT_TRUE(items(hub, MainLayer::kWinnerButtonTag).empty());
    EXPECT_NE(FindFrame(item(hub, 16), "maingonggao.png"), nullptr);
    EXPECT_TRUE(At(item(hub, 16), 450, 270));
    EXPECT_NE(FindFrame(item(hub, 18), "shan_jingyan00.png"), nullptr);
    EXPECT_EQ(item(hub, 18)->scale(), 0.8f);
    // The tournament, notice and hill buttons must share one parent.
    EXPECT_EQ(item(hub, 15)->parent(), item(hub, 18)->parent());
    EXPECT_EQ(item(hub, 16)->parent(), item(hub, 18)->parent());

    // Building the hub also selects the topic that the help badge opens, so a screen that was
    // shown earlier can't leave its own topic behind.
    EXPECT_EQ(Singleton<GameData>::getInstance()->getWitchHelp(), kHelpMain);
    EXPECT_EQ(FindNode(hub, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; })->parent(), hub);
}

// One bob is 1.8 s up and 1.8 s down. The start height is read from a hub that is already running,
// and time moves in whole frames, so the heights are compared with a margin of 0.2 points instead
// of exactly.
TEST_F(HubTest, TheHillBobsFivePointsUpAndBackEvery3Point6Seconds) {
    MainLayer* hub = quietHub();
    stage::Node* hill = item(hub, 18);
    const float start = hill->position().y;
    advance(1.8);
    EXPECT_NEAR(hill->position().y, start + 5, 0.2);
    advance(1.8);
    EXPECT_NEAR(hill->position().y, start, 0.2);
}

TEST_F(HubTest, AKnownWinnerIsShownInRedWithTheButtonToHisRoleOverIt) {
    // A hub made for a different account or server than the last one resets the winner to "0".
    // Creating one here first settles whose news the statics hold; otherwise showHub could wipe
    // the name and id set on the next lines.
    MainLayer::create(); // the hub's news belongs to this account and server
    MainLayer::WinerName = "Champ";
    MainLayer::WinerID = "u-7";
    MainLayer* hub = showHub();
    EXPECT_EQ(hub->winnerLabel()->inspectText(), "Champ");
    EXPECT_EQ(hub->winnerLabel()->color(), stage::Color3B({255, 0, 0}));
    std::vector<stage::Node*> buttons = items(hub, MainLayer::kWinnerButtonTag);
    ASSERT_EQ(buttons.size(), 1u);
    // The anchor is the button's lower left corner, so its 168 by 64 area extends right and up
    // from (230, 445) instead of being centred there.
    EXPECT_TRUE(At(buttons[0], 230, 445));
    EXPECT_EQ(buttons[0]->contentSize(), stage::Size(168, 64));
    EXPECT_EQ(buttons[0]->anchorPoint(), stage::Vec2(0, 0));
    // The button lays the winner's role sheet over the hub.
    answer(broadcast({"0", "0", "0"}, 0, "u-7", "Champ"));
    // The answer above names the winner already shown, which adds no second button, so the pointer
    // collected before it is still the button on the screen.
    tap(buttons[0]);
    frames(1);
    EXPECT_EQ(messageText(hub), "");
    bool sheetOverHub = false;
    // The sheet is added as a child of the hub, not run as a scene of its own, so it is searched
    // for among the hub's children while the hub stays the current screen.
    for (stage::Node* child : hub->children()) sheetOverHub |= dynamic_cast<RoleLayer*>(child) != nullptr;
    EXPECT_TRUE(sheetOverHub);
}

// ---- Notice and broadcast ----------------------------------------------------------------------

TEST_F(HubTest, TheFirstHubOfARunAsksForTheNotice) {
    // Passing false sets islogin, the flag that makes the hub ask for the notice (request 19)
    // instead of the broadcast (request 6).
    MainLayer* hub = showHub(false);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(19, {kQelId, kToken})));
    EXPECT_EQ(lastUrl(), kGameUrl);
    EXPECT_NE(hub->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(HubTest, ANoticeOfZeroPushesNothingButTheNextHubFetchesTheBroadcast) {
    MainLayer* hub = showHub(false);
    // The text "0" means that there is no notice. It still counts as fetched: islogin is cleared
    // although nothing is shown.
    answer(Answer(1019, 0).str("0"));
    EXPECT_FALSE(MainLayer::islogin);
    EXPECT_EQ(stage::Director::instance().sceneStackDepth(), 1u);
    EXPECT_EQ(screen<MainLayer>(), hub);
    EXPECT_EQ(hub->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    reenterHub();
    // Two requests in all: the first hub's notice and the second hub's broadcast. The first hub
    // must not add a broadcast of its own after the empty notice.
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(6, {kQelId, kToken})));
}

TEST_F(HubTest, ANoticeIsPushedOverTheHubAndLeavingItFetchesTheBroadcast) {
    MainLayer* hub = showHub(false);
    answer(Answer(1019, 0).str("Double experience this weekend!"));
    frames(1);
    NoticeLayer* notice = screen<NoticeLayer>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getNoticeInf(), "Double experience this weekend!");
    EXPECT_FALSE(MainLayer::islogin);
    // While the notice covers the hub nothing more is sent; the broadcast waits until the hub is
    // on top again.
    EXPECT_EQ(requestCount(), 1u);
    back();
    frames(1);
    // The notice was pushed over the hub and not put in its place, so Back returns to the same
    // object, and that return is what triggers request 6.
    EXPECT_EQ(screen<MainLayer>(), hub);
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(6, {kQelId, kToken})));
}

TEST_F(HubTest, AFailedNoticeKeepsAskingAndTheNoticeButtonAsksAgain) {
    MainLayer* hub = showHub(false);
    // The second argument is the result code. With a value other than 0 the text is not shown and
    // islogin stays set, so the notice still counts as not fetched.
    answer(Answer(1019, 3).str("ignored"));
    EXPECT_TRUE(MainLayer::islogin);
    EXPECT_EQ(stage::Director::instance().sceneStackDepth(), 1u);
    tapHub(16);
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(19, {kQelId, kToken})));
    EXPECT_NE(hub->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(HubTest, ABroadcastOfAZeroAndBIsCachedAsAEightSpacesB) {
    MainLayer* hub = showHub();
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(6, {kQelId, kToken})));
    // Moves the clock between request and answer, so that the check of m_time below can tell the
    // time of the answer from the time at which the hub was built.
    clock += 12;
    answer(broadcast({"a", "0", "b"}, 1, "u-7", "Champ"));
    EXPECT_EQ(MainLayer::m_redioinf, "a        b");
    EXPECT_EQ(MainLayer::m_time, clock);
    EXPECT_TRUE(MainLayer::isAwardExist);
    EXPECT_EQ(bannerText(), "a        b");
    stage::Node* banner = hub->getChildByTag(MainLayer::kBannerTag);
    stage::Node* plate = FindFrame(banner, "gonggaobg.png");
    EXPECT_TRUE(At(plate, 240, 760));
    EXPECT_EQ(plate->scaleX(), 1.5f);
    EXPECT_EQ(plate->scaleY(), 1.2f);
    // The plate ends before the help badge's disc, drawn 32 points wide at the badge's right edge.
    stage::Node* help = FindFrame(
        FindNode(hub, [](stage::Node* n) { return dynamic_cast<ClassifyHelp*>(n) != nullptr; }), "gamehelp.png");
    ASSERT_NE(help, nullptr);
    // Compared in world coordinates because the plate and the badge hang under different parents,
    // and the plate's scale of 1.5 counts towards its right edge.
    EXPECT_LT(plate->worldBoundingBox().maxX(), help->worldBoundingBox().maxX() - 32);
    auto* ticker = dynamic_cast<BroadcastMsg*>(
        FindNode(banner, [](stage::Node* n) { return dynamic_cast<BroadcastMsg*>(n) != nullptr; }));
    ASSERT_NE(ticker, nullptr);
    EXPECT_FLOAT_EQ(ticker->interval(), 0.01f);
    EXPECT_FLOAT_EQ(ticker->gap(), 198);
    // The text starts at the window's left edge (42, 745) and has scrolled a point per tick since.
    stage::Node* first = FindNode(ticker, [](stage::Node* n) { return n->tag() == BroadcastMsg::kFirstLabelTag; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position().y, 745);
    // A range, not an exact value, since the position depends on how many ticks have run since the
    // answer arrived. At one point per tick, the bounds allow fewer than twelve.
    EXPECT_LE(first->position().x, 42);
    EXPECT_GT(first->position().x, 30);

    EXPECT_EQ(MainLayer::WinerName, "Champ");
    EXPECT_EQ(MainLayer::WinerID, "u-7");
    EXPECT_EQ(hub->winnerLabel()->inspectText(), "Champ");
    EXPECT_EQ(items(hub, MainLayer::kWinnerButtonTag).size(), 1u);
}

TEST_F(HubTest, BroadcastLinesBecomeTheBannerText) {
    // A line of "0" is left out, and a kept line gets eight spaces in front unless it is the first
    // of the answer. So {"0", "x"} gives eight spaces and x, while {"a", "0", "b"} has one gap and
    // not two. Percent signs must come through as plain text and never be read as a format.
    struct Case {
        std::vector<std::string> lines;
        std::string cached;
    } cases[] = {
        {{"a", "0", "b"}, "a        b"},
        {{"0", "x"}, "        x"},
        {{"one", "two", "three"}, "one        two        three"},
        {{"0", "0", "0"}, ""},
        {{}, ""},
        {{"%s%n %d"}, "%s%n %d"},
    };
    for (const Case& c : cases) {
        // The leftover text shows that an answer without news overwrites the cache with "" instead
        // of leaving it alone. Setting the time 1000 s back puts the cache past its 300 s, so the
        // hub has to ask.
        MainLayer::m_redioinf = "stale";
        MainLayer::m_time = clock - 1000;
        MainLayer* hub = showHub();
        answer(broadcast(c.lines, 0, "0", "0"));
        EXPECT_EQ(MainLayer::m_redioinf, c.cached);
        if (c.cached.empty()) {
            // Without news there must be no banner node at all; bannerText would return "" for an
            // empty banner too.
            EXPECT_EQ(hub->getChildByTag(MainLayer::kBannerTag), nullptr);
        } else {
            EXPECT_EQ(bannerText(), c.cached);
        }
    }
}

TEST_F(HubTest, TheCachedBroadcastIsShownForFiveMinutesAndFetchedAgainAfter) {
    showHub();
    answer(broadcast({"news"}, 0, "0", "0"));
    const double cachedAt = clock;
    // The limit is inclusive: at 300 s the cache still serves, at 301 s it doesn't. The times
    // count from the answer, not from the step before, so the steps also show that showing the
    // cached text doesn't renew its time. If it did, the last hub would find a cache one second
    // old and send nothing.
    struct Step {
        double secondsAfter;
        bool fetches;
    } steps[] = {{299, false}, {300, false}, {301, true}};
    size_t requests = requestCount();
    for (const Step& s : steps) {
        clock = cachedAt + s.secondsAfter;
        MainLayer* hub = reenterHub();
        EXPECT_EQ(requestCount(), requests + (s.fetches ? 1 : 0)) << s.secondsAfter << " s";
        if (!s.fetches) {
            EXPECT_EQ(bannerText(), "news");
            EXPECT_EQ(hub->getChildByTag(BaseLayer::kWaitingTag), nullptr);
        } else {
            EXPECT_EQ(Hex(lastBody()), Hex(Request(6, {kQelId, kToken})));
        }
        // Taken again after each step, so that the next one is compared with the count just before
        // it.
        requests = requestCount();
    }
}

TEST_F(HubTest, AWinnerNameEqualToTheStoredOneAddsNoSecondButtonAndZeroChangesNothing) {
    MainLayer* hub = showHub();
    answer(broadcast({"x"}, 0, "u-7", "Champ"));
    // The steps build on one another. The same name changes nothing; the name "0" is ignored
    // together with the id sent beside it, so "u-7" stays and "u-8" is never stored; a new name
    // replaces both text and id but reuses the one button.
    struct Step {
        std::string id, name;
        std::string shownName, storedId;
    } steps[] = {
        {"u-7", "Champ", "Champ", "u-7"},
        {"u-8", "0", "Champ", "u-7"},
        {"u-9", "Newcomer", "Newcomer", "u-9"},
    };
    for (const Step& s : steps) {
        clock += 400;
        tapHub(16); // any request lets an answer in; the notice button's is the hub's own
        // The request in flight is the notice's, yet the answer is a broadcast: the hub goes by
        // the answer's own code, 1006, and not by what it last asked for.
        answer(broadcast({"x"}, 0, s.id, s.name));
        EXPECT_EQ(hub->winnerLabel()->inspectText(), s.shownName);
        EXPECT_EQ(MainLayer::WinerID, s.storedId);
        EXPECT_EQ(items(hub, MainLayer::kWinnerButtonTag).size(), 1u) << s.name;
    }
}

TEST_F(HubTest, AnotherAccountOrServerStartsWithoutTheOldWinnerAndBroadcast) {
    showHub();
    answer(broadcast({"old news"}, 1, "u-7", "Champ"));
    EXPECT_EQ(reenterHub()->winnerLabel()->inspectText(), "Champ");
    struct Case {
        // Each case differs from the state before it in one value: first only the server changes,
        // from 1 to 2, then only the account.
        std::string qelId;
        int serverId;
    } cases[] = {{kQelId, 2}, {"u-other", 2}};
    for (const Case& c : cases) {
        UserInfo::qelId = c.qelId;
        UserInfo::serverId = c.serverId;
        size_t before = requestCount();
        MainLayer* hub = reenterHub();
        EXPECT_EQ(hub->winnerLabel()->inspectText(), LoadText(415));
        EXPECT_EQ(MainLayer::WinerName, "0");
        EXPECT_FALSE(MainLayer::isAwardExist);
        // The clock hasn't moved since the answer was cached, so age can't be the reason for the
        // first of these fetches; only the change of server can.
        EXPECT_EQ(requestCount(), before + 1) << "the broadcast is fetched, not taken from the cache";
    }
}

TEST_F(HubTest, FailuresOfTheAnswersChangeNothingAndTransportFailuresGoToTheErrorBox) {
    MainLayer* hub = showHub();
    // The body is well formed and filled in, but result code 2 makes the hub drop it whole, and
    // without a message box. Only a lost connection, tried next, tells the player.
    answer(Answer(1006, 2).i8(1).str("ignored").i8(1).str("u-1").str("Nobody"));
    EXPECT_EQ(MainLayer::m_redioinf, "");
    EXPECT_EQ(MainLayer::WinerName, "0");
    EXPECT_EQ(hub->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    // Puts a request in flight again, since the first has been answered and a transport failure
    // needs one to fail.
    tapHub(16);
    failTransport();
    EXPECT_EQ(messageText(hub), LoadText(156));
}

TEST_F(HubTest, ACutShortBroadcastShowsNothingOfItAndFailsAsALostAnswer) {
    MainLayer* hub = showHub();
    Answer cut(1006, 0);
    // The count announces three lines but only two follow, and the award, id and name are missing
    // as well. The hub may store nothing before the whole answer has been read, or "first" and
    // "second" would end up in the cache.
    cut.i8(3).str("first").str("second");
    answer(cut);
    EXPECT_EQ(MainLayer::m_redioinf, "");
    EXPECT_EQ(MainLayer::WinerName, "0");
    EXPECT_EQ(hub->winnerLabel()->inspectText(), LoadText(415));
    EXPECT_EQ(messageText(hub), LoadText(156));
}

// ---- Pop-up lists ------------------------------------------------------------------------------

TEST_F(HubTest, EachPopUpListShowsItsEntriesOnTheirButtons) {
    // Entries are tagged upwards from firstTag with the back entry last, so the list behind button
    // 2 has tags 30 to 33. The spacing shrinks as lists grow: 72 points between four entries, 60
    // between five and 52 between six.
    struct Case {
        int openedBy; // hub button, or the arena's entry 43 for the places
        int firstTag;
        std::vector<std::string> pictures;
        std::string entryFrame; // "" for the long list, whose pictures are the buttons
        std::vector<float> ys;
    } cases[] = {
        {2, 30, {"shitu.png", "haoyou.png", "bangpai00.png", "fanhui00.png"}, "ui_main38.png", {544, 472, 400, 328}},
        {5,
         50,
         {"shouxin.png", "jianyi.png", "bangzhu.png", "tuichu.png", "fanhui00.png"},
         "ui_main35.png",
         {547, 487, 427, 367, 307}},
        {6,
         11,
         {"daojushangcheng.png", "main_fangju.png", "main_shipin.png", "fanhui00.png"},
         "ui_main36.png",
         {544, 472, 400, 328}},
        {7, 20, {"zhuangbei.png", "wuqi.png", "jineng.png", "fanhui00.png"}, "ui_main37.png", {544, 472, 400, 328}},
        {10,
         40,
         {"tiaozhan00.png", "yingxiongta.png", "jingji.png", "boss.png", "fanhui00.png"},
         "ui_main39.png",
         {547, 487, 427, 367, 307}},
        {43,
         60,
         {"cunwaishulin.png", "youjingsenlin.png", "miyunxiaojing.png", "wujishamo.png", "morihuoshan.png",
          "fanhui00.png"},
         "",
         {568, 516, 464, 412, 360, 308}},
    };
    for (const Case& c : cases) {
        MainLayer* hub = quietHub();
        // The places have no hub button of their own. Their list is reached through the arena's
        // list, which it replaces under the same tag.
        if (c.openedBy == 43) {
            tapHub(10);
            tapEntry(43);
        } else {
            tapHub(c.openedBy);
        }
        ASSERT_NE(list(), nullptr) << c.firstTag;
        // State 1 stands for an open list, whichever it is; 0 is the plain hub.
        EXPECT_EQ(hub->hubState(), 1);
        EXPECT_NE(FindNode(list(), [](stage::Node* n) { return dynamic_cast<MaskLayer*>(n) != nullptr; }), nullptr);
        for (size_t k = 0; k < c.pictures.size(); ++k) {
            stage::MenuItem* button = item(list(), c.firstTag + static_cast<int>(k));
            ASSERT_NE(button, nullptr) << c.firstTag + k;
            EXPECT_TRUE(At(button, 245, c.ys[k]));
            if (c.entryFrame.empty()) {
                EXPECT_NE(FindFrame(button, c.pictures[k]), nullptr) << c.pictures[k];
            } else {
                EXPECT_NE(FindFrame(button, c.entryFrame), nullptr) << c.entryFrame;
                // Here the picture is a separate node lying on the button at the same point, so it
                // is searched for in the whole list. It needs z order 1 to be drawn above the
                // button's own frame.
                stage::Node* picture = FindFrame(list(), c.pictures[k]);
                EXPECT_TRUE(At(picture, 245, c.ys[k]));
                EXPECT_EQ(picture->zOrder(), 1);
            }
        }
        // The panel is one picture used twice, the right half being the left one mirrored.
        std::vector<stage::Node*> halves;
        entrytest::CollectNodes(
            list(), [](stage::Node* n) { return n->inspectFrame() == "ui_main34.png"; }, halves);
        ASSERT_EQ(halves.size(), 2u);
        // Six entries need a larger panel. Both halves grow by 1.2, and their centres move from
        // 142 to 170 points apart to match, so that they still meet in the middle.
        const bool large = c.pictures.size() >= 6;
        EXPECT_TRUE(At(halves[0], large ? 158.4f : 172.8f, 400));
        EXPECT_TRUE(At(halves[1], large ? 328.4f : 314.8f, 400));
        EXPECT_FALSE(static_cast<stage::Sprite*>(halves[0])->isFlipX());
        EXPECT_TRUE(static_cast<stage::Sprite*>(halves[1])->isFlipX());
        EXPECT_EQ(halves[0]->scale(), large ? 1.2f : 1.0f);
    }
}

TEST_F(HubTest, ATouchOnAnyOfTheFourStripsAroundThePanelClosesTheList) {
    // The strips and the panel together fill the 480 by 800 screen: the panel keeps x from 98 to
    // 382 and y from 220 to 580, and the strips take the rest without overlap. The touch points
    // are the strips' centres.
    struct Strip {
        int tag;
        stage::Rect rect;
        stage::Vec2 touch;
    } strips[] = {
        {111, {0, 580, 480, 220}, {240, 690}},
        {112, {0, 0, 480, 220}, {240, 110}},
        {121, {0, 220, 98, 360}, {49, 400}},
        {122, {382, 220, 98, 360}, {431, 400}},
    };
    for (const Strip& s : strips) {
        MainLayer* hub = quietHub();
        tapHub(2);
        stage::MenuItem* strip = item(list(), s.tag);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->worldBoundingBox(), s.rect) << s.tag;
        tapAt(s.touch.x, s.touch.y);
        frames(1);
        EXPECT_EQ(list(), nullptr) << s.tag;
        EXPECT_EQ(hub->hubState(), 0);
        // The touch must end at the strip; a message box would mean that it had also reached a hub
        // button below.
        EXPECT_EQ(hub->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    }
}

TEST_F(HubTest, TheListsBackEntryClosesItAndAListTakesTheTouchesFromTheHub) {
    MainLayer* hub = quietHub();
    tapHub(7);
    // The point lies in the lower strip, which covers y from 0 to 220. The tap may only close the
    // list; the role button needs a second tap.
    tapAt(48, 24); // the role button lies under the list's strip
    frames(1);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(hub->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    tapHub(7);
    tapEntry(23);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(hub->hubState(), 0);
}

// ---- Where the buttons lead --------------------------------------------------------------------

TEST_F(HubTest, FeaturesNotInThisBuildSayTheyAreNotAvailable) {
    struct Case {
        int hubButton;
        int entry; // -1: the hub button itself
    } cases[] = {
        {10, 42},
    };
    for (const Case& c : cases) {
        MainLayer* hub = quietHub();
        tapHub(c.hubButton);
        if (c.entry >= 0) tapEntry(c.entry);
        EXPECT_EQ(screen<MainLayer>(), hub) << c.hubButton << "/" << c.entry;
        EXPECT_EQ(messageText(hub), LoadText(kNotAvailable)) << c.hubButton << "/" << c.entry;
        EXPECT_EQ(messageButtons(hub), std::vector<std::string>{"btn_msgfail.png"});
        if (c.entry >= 0) {
            // While the message is up, the state holds the tag of the entry that raised it instead
            // of the 1 of an open list.
            EXPECT_EQ(hub->hubState(), c.entry);
            EXPECT_NE(list(), nullptr) << "the list stays open under the message";
        }
    }
}

TEST_F(HubTest, ThePackAndTheWeaponsOpenTheirScreens) {
    quietHub();
    tapHub(9);
    frames(2);
    EXPECT_NE(screen<PackLayer>(), nullptr);
    EXPECT_TRUE(logged("prop menu is clicked!"));
    // The tap before has replaced the hub with the pack, so a new hub is needed before the next
    // button. It also drops requests that the pack may have left waiting.
    quietHub();
    tapHub(7);
    tap(item(list(), 21));
    frames(2);
    EXPECT_NE(screen<WeaponLayer>(), nullptr);
}

TEST_F(HubTest, TheContestAndJournalEntriesOpenTheirScreens) {
    // A fresh hub comes before each tap, because a successful tap leaves the hub. The string after
    // each check names the feature that failed.
    quietHub();
    tapHub(3);
    frames(2);
    EXPECT_NE(screen<JournalLayer>(), nullptr) << "journal";
    quietHub();
    tapHub(12);
    frames(2);
    EXPECT_NE(screen<PodiumLayer>(), nullptr) << "podium";
    quietHub();
    tapHub(10);
    tapEntry(41);
    frames(2);
    EXPECT_NE(screen<HeroTowerLayer>(), nullptr) << "hero tower";
    quietHub();
    tapHub(18);
    frames(2);
    EXPECT_NE(screen<TheKingLayer>(), nullptr) << "hill king";
    quietHub();
    tapHub(15);
    frames(2);
    EXPECT_NE(screen<WuLinLayer>(), nullptr) << "tournament";
}

TEST_F(HubTest, TheRankingsAndTheMentorEntryOpenTheirScreens) {
    quietHub();
    tapHub(11);
    frames(2);
    EXPECT_NE(screen<RankLayer>(), nullptr);
    quietHub();
    tapHub(2);
    tapEntry(30);
    frames(2);
    EXPECT_NE(screen<MentorStudentLayer>(), nullptr);
}

TEST_F(HubTest, TheRoleButtonOpensTheOwnRoleSheet) {
    quietHub();
    tapHub(0);
    frames(2);
    // The player's own sheet becomes the current screen, unlike the winner's, which is laid over
    // the hub as a child.
    EXPECT_NE(screen<RoleLayer>(), nullptr);
}

TEST_F(HubTest, TheArenasFirstEntryOpensTheChallenge) {
    quietHub();
    tapHub(10);
    tap(item(list(), 40));
    frames(2);
    EXPECT_NE(screen<ChallengeLayer>(), nullptr);
}

TEST_F(HubTest, TheShopsTheArmoryAndTheLotteryOpenTheirScreens) {
    // The shop number doesn't follow the order of the entries: 11, 12 and 13 open shops 3, 1 and
    // 2. A shop of 0 means that no ShopLayer is expected, but the armory for entry 20 and the
    // lottery for hub button 14, which has no list.
    struct Case {
        int hubButton, entry, shop;
    } cases[] = {{6, 11, 3}, {6, 12, 1}, {6, 13, 2}, {7, 20, 0}, {14, -1, 0}};
    for (const Case& c : cases) {
        quietHub();
        tapHub(c.hubButton);
        if (c.entry >= 0) tap(item(list(), c.entry));
        frames(2);
        if (c.shop != 0) {
            ASSERT_NE(screen<ShopLayer>(), nullptr) << c.entry;
            // The kind of shop is passed through a static, so the screen's type alone wouldn't
            // show that the right shop was opened.
            EXPECT_EQ(ShopLayer::to_witch_shop, c.shop);
        } else if (c.entry == 20) {
            EXPECT_NE(screen<ArmoryLayer>(), nullptr);
        } else {
            EXPECT_NE(screen<LotteryLayer>(), nullptr);
        }
    }
}

TEST_F(HubTest, TheBossPlacesOpenTheBossScreenOfTheirPlace) {
    // Tags 60 to 64 stand for places 1 to 5, hence the 59 taken off below. Tag 65 is left out
    // because it is the list's back entry.
    for (int place = 60; place <= 64; ++place) {
        quietHub();
        tapHub(10);
        tapEntry(43);
        tapEntry(place);
        frames(2);
        ChallengeBossLayer* boss = screen<ChallengeBossLayer>();
        ASSERT_NE(boss, nullptr) << place;
        EXPECT_EQ(boss->placeId(), place - 59);
        EXPECT_FALSE(boss->factionBoss());
    }
}

TEST_F(HubTest, TheFactionEntryOpensTheFactionEntryScreen) {
    quietHub();
    tapHub(2);
    tapEntry(32);
    frames(2);
    EXPECT_NE(screen<FactionLoginLayer>(), nullptr);
}

TEST_F(HubTest, TheHeroHallsSkillEntryOpensTheSkillScreen) {
    quietHub();
    tapHub(7);
    tapEntry(22);
    frames(2);
    EXPECT_NE(screen<SkillLayer>(), nullptr);
}

TEST_F(HubTest, HelpAndSettingsReplaceTheHubAndSettingsClosesTheListFirst) {
    quietHub();
    tapHub(5);
    tapEntry(52);
    frames(1);
    EXPECT_NE(screen<HelpLayer>(), nullptr);

    MainLayer* hub = reenterHub();
    answer(broadcast({"0"}, 0, "0", "0"));
    tapHub(5);
    tap(item(list(), 53));
    // Checked before frames run the change of scene: the list has to go in the tap itself, and the
    // hub pointer shouldn't be used once the hub has been replaced.
    EXPECT_EQ(hub->getChildByTag(MainLayer::kListTag), nullptr);
    frames(2);
    EXPECT_NE(screen<SetUpLayer>(), nullptr);
}

TEST_F(HubTest, TheSuggestionFormTakesTheBackKeyAndTheHubThenAsksBeforeQuitting) {
    MainLayer* hub = quietHub();
    tapHub(5);
    tapEntry(51);
    EXPECT_EQ(list(), nullptr);
    // Searches the hub's children anew on each call, so the same lambda shows first that the form
    // is open and later that it is gone.
    auto form = [hub] {
        for (stage::Node* child : hub->children())
            if (auto* f = dynamic_cast<LeaveMessageLayer*>(child)) return f;
        // The cast gives both return statements the same type; a bare nullptr would stop the
        // lambda's return type from being deduced.
        return static_cast<LeaveMessageLayer*>(nullptr);
    };
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->mode(), LeaveMessageLayer::kModeSuggestion);
    back();
    frames(1);
    EXPECT_EQ(form(), nullptr) << "Back closes the form";
    EXPECT_FALSE(stage::Director::instance().hasEnded());
    // The mode is a static that outlives the form, so closing has to put it back, or the
    // suggestion mode would remain set after the form is gone.
    EXPECT_EQ(LeaveMessageLayer::lmfasong_Tag, LeaveMessageLayer::kModeMessage);
    // The form used up the first press, so for the hub this one is the first and brings up the
    // question instead of quitting.
    back();
    EXPECT_EQ(messageText(hub), LoadText(126));
    EXPECT_FALSE(stage::Director::instance().hasEnded());
}

// ---- Back key ----------------------------------------------------------------------------------

TEST_F(HubTest, TheBackKeyAsksFirstQuitsSecondAndCancelLeavesTheNextBackQuitting) {
    // The first press asks and also arms the quit. Cancel takes away only the question, so the hub
    // stays armed and the next press ends the game without asking again.
    struct Case {
        const char* what;
        std::vector<std::string> steps; // "back", "ok", "cancel"
        bool quits;
    } cases[] = {
        {"one back asks", {"back"}, false},
        {"back again quits without an answer", {"back", "back"}, true},
        {"OK quits", {"back", "ok"}, true},
        {"cancel closes the question only", {"back", "cancel"}, false},
        {"after cancel the next back quits", {"back", "cancel", "back"}, true},
    };
    for (const Case& c : cases) {
        // Clears the ended flag that an earlier case has set, which would otherwise count for this
        // one. It also leaves no running scene, so showHub starts the hub by run and not by
        // replace.
        stage::Director::instance().reset();
        MainLayer* hub = quietHub();
        for (const std::string& step : c.steps) {
            if (step == "back")
                back();
            else
                tapMessageButton(hub, step == "ok" ? 1 : 0);
        }
        frames(1);
        EXPECT_EQ(stage::Director::instance().hasEnded(), c.quits) << c.what;
        // Here back() is the last step in the vector, not the key: the question is on the screen
        // only if the case ends with a press that didn't quit.
        if (!c.quits && c.steps.back() == "back") {
            EXPECT_EQ(messageText(hub), LoadText(126)) << c.what;
            EXPECT_EQ(messageButtons(hub), (std::vector<std::string>{"btn_msgfail.png", "btn_msgsuccess.png"}));
            EXPECT_EQ(hub->hubState(), MainLayer::kStateQuitting);
        }
    }
}

TEST_F(HubTest, WithAListOpenBackClosesTheListOnly) {
    MainLayer* hub = quietHub();
    tapHub(10);
    back();
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(hub->hubState(), 0);
    EXPECT_EQ(hub->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    // Closing the list didn't count as the first press, so this one still asks.
    back();
    EXPECT_EQ(messageText(hub), LoadText(126));
}

// ---- The walker --------------------------------------------------------------------------------

TEST_F(HubTest, TheWalkerWalksSpeaksAndWalksOnInItsCycle) {
    MainLayer* hub = quietHub();
    std::set<std::string> lines;
    // The walker may say one of thirteen texts, 374 to 386. The test doesn't know which, so it
    // accepts whichever of them is shown.
    for (int id = 374; id <= 386; ++id) lines.insert(LoadText(id));
    auto frameNumber = [&] {
        std::string f = hub->walker()->inspectFrame();
        // The name must be "walk", three digits and four more characters: "walk028.png" gives 28.
        // Other names give -1, which lies below all the expected ranges and so fails the check.
        return f.size() == 11 && f.rfind("walk", 0) == 0 ? std::stoi(f.substr(4, 3)) : -1;
    };
    struct Moment {
        double at; // seconds since the hub was built
        int firstFrame, lastFrame;
        bool speaking;
        int walkEnd;
    } moments[] = {
        {2.0, 1, 28, false, 29},      // walking 1-28 at 0.15 s
        {5.5, 29, 39, true, 29},      // speaking 29-39 at 0.3 s from 4.2 s
        {10.0, 40, 99, false, 100},   // walking 40-99 from 7.5 s
        {18.0, 100, 110, true, 100},  // speaking from 16.5 s
        {20.8, 111, 123, false, 100}, // walking 111-123 from 19.8 s
        {23.0, 1, 28, false, 29},     // and again from 21.75 s
    };
    // The hub has already run for a frame when the loop starts. Since the moments count from its
    // building, the first advance is 2.0 s less that frame.
    double now = 1.0 / 60;
    for (const Moment& m : moments) {
        advance(m.at - now);
        now = m.at;
        int frame = frameNumber();
        EXPECT_GE(frame, m.firstFrame) << m.at;
        EXPECT_LE(frame, m.lastFrame) << m.at;
        EXPECT_EQ(hub->speechLabel()->isVisible(), m.speaking) << m.at;
        EXPECT_EQ(hub->walkEndFrame(), m.walkEnd) << m.at;
        if (m.speaking) {
            EXPECT_TRUE(lines.count(hub->speechLabel()->inspectText())) << hub->speechLabel()->inspectText();
        }
    }
}

TEST_F(HubTest, LeavingTheHubLogsItsEnd) {
    quietHub();
    Singleton<App>::getInstance()->replace(HelpLayer::create());
    // The replacement takes effect while frames run, so the log line can't be expected before
    // this.
    frames(2);
    EXPECT_TRUE(logged("end main"));
}

} // namespace
} // namespace hubtest
