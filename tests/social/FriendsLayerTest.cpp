// The friends screen and the add-friend popup through the screen harness: the list asked again
// with the server's total, the cache, the row pop-up and its four actions with their answers,
// the removal that leaves the cache too, and the popup's own checks and answers.
#include "SocialScreenSupport.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/FriendsLayer.h"

namespace socialtest {
namespace {

// The friends screen and its add-friend popup are fed hand-made answers, and each test compares
// the exact bytes sent and the boxes, rows and layers that follow. FriendsTest enters the screen,
// answers its list request and then works through touches on rows and the pop-up. The friends are
// also held in GameData, and a screen that finds them there sends no request. Tests that need a
// new list therefore empty m_friends first. AddFriendTest puts the popup on a plain layer, so no
// other screen's requests mix with its own.
struct Pal {
    std::string id, name;
    int level = 5;
    bool challenged = false;
};

// The total and the number of rows are separate fields, so an answer can announce 200 friends and
// bring none. With n left at -1 the row count is taken from the vector.
std::vector<uint8_t> ListAnswer(int total, const std::vector<Pal>& pals, int n = -1) {
    AnswerBuilder a(1002, 0);
    a.i32(total).i8(n < 0 ? int(pals.size()) : n);
    for (const Pal& p : pals) a.str(p.id).str(p.name).i8(p.level).i8(p.challenged ? 1 : 0);
    return a.bytes();
}

std::vector<Pal> ThreePals() { return {{"201", "Ann", 7, true}, {"202", "Bob", 12, false}, {"203", "Cy", 3, false}}; }

// The body is id, token, a start of 0 as an int and the count as one byte. The cast keeps the low
// eight bits: 127 goes out unchanged, while 300 becomes 300 - 256 = 44.
std::vector<uint8_t> ListRequest(int count) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(2);
    p.GetBuffer()->Write(kQelId.c_str());
    p.GetBuffer()->Write(kToken.c_str());
    p.GetBuffer()->Write(0);
    p.GetBuffer()->Write(static_cast<char>(count));
    unsigned char* d = p.GetData();
    return {d, d + p.GetDataSize()};
}

class FriendsTest : public SocialScreenTest {
protected:
    FriendsLayer* enter() {
        run(FriendsLayer::create());
        return screen<FriendsLayer>();
    }
    // This needs an empty cache: with friends in GameData the screen would send nothing, and there
    // would be no list request to answer.
    FriendsLayer* enterWith(const std::vector<Pal>& pals) {
        FriendsLayer* f = enter();
        answer(ListAnswer(int(pals.size()), pals));
        return f;
    }
    FriendsLayer* layer() const { return screen<FriendsLayer>(); }
    // Touches row `i` (counted from the top) of the list.
    void touchRow(int i) {
        stage::TableView* table = layer()->tableView();
        ASSERT_NE(table, nullptr);
        stage::Rect r = table->worldBoundingBox();
        // Three rows are 96 high, so each takes 32, and the half added to the index aims at the
        // middle: row 1 is touched 48 below the top.
        tapAt(r.midX(), r.maxY() - FriendsLayer::kRowHeight * (i + 0.5f));
        frames(1);
    }
    void choose(int tag) {
        ASSERT_NE(layer()->popup(), nullptr);
        tap(tagged(layer()->popup(), tag));
        frames(1);
    }
};

// ---- The list --------------------------------------------------------------------------------

TEST_F(FriendsTest, EnteringAsksForTheListAndDrawsIt) {
    FriendsLayer* f = enter();
    EXPECT_TRUE(waiting(f));
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(lastBody(), ListRequest(127));
    EXPECT_NE(FindFrame(f, "title_haoyou.png"), nullptr);
    EXPECT_NE(FindText(f, text(312)), nullptr);
    answer(ListAnswer(3, ThreePals()));
    EXPECT_FALSE(waiting(f));
    stage::TableView* table = f->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3u);
    EXPECT_EQ(table->viewSize(), stage::Size(380, 96)) << "shrunk to three rows";
    // The table shrinks from below and keeps its top edge. The full list would start at 0.15 * 800
    // = 120 and end at 120 + 550 = 670; with 96 of height left, the bottom moves up to 574.
    EXPECT_NEAR(table->position().y, 0.15f * 800 + 550 - 96, 0.01);
    for (const char* s : {"Ann", "Bob", "Cy", "7", "12", "3"}) EXPECT_NE(FindText(table, s), nullptr) << s;
    EXPECT_NE(FindFrame(table, "yitiaozhan.png"), nullptr);
    EXPECT_NE(FindFrame(table, "weitiaozhan.png"), nullptr);
    EXPECT_EQ(f->selectedFriend(), 0);
    EXPECT_EQ(Singleton<GameData>::getInstance()->m_friends.size(), 3u);
    // Ann is drawn on the top row.
    stage::Node* ann = FindText(table, "Ann");
    stage::Node* cy = FindText(table, "Cy");
    EXPECT_GT(ann->worldBoundingBox().midY(), cy->worldBoundingBox().midY());
    shoot("social-friends-list");
}

TEST_F(FriendsTest, ALargerTotalIsAskedForAgainWithTheLowEightBitsOfTheCount) {
    struct Case {
        int total;
        int byteSent;
    } cases[] = {{200, 200}, {300, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The cache outlives the screen, so it is emptied in each round; otherwise the second
        // screen could draw from it without asking.
        Singleton<GameData>::getInstance()->m_friends.clear();
        FriendsLayer* f = enter();
        answer(ListAnswer(c.total, {}));
        // The wanted count rises to the full total even when the byte sent cannot hold it. That is
        // what ends the asking: the next answer brings the same 300, which is no longer larger
        // than the count wanted, though the request said 44.
        EXPECT_EQ(f->countWanted(), c.total);
        EXPECT_TRUE(waiting(f));
        EXPECT_EQ(lastBody(), ListRequest(c.byteSent));
        // Not larger than the count wanted now: read as the list.
        answer(ListAnswer(c.total, ThreePals()));
        EXPECT_EQ(f->friends().size(), 3u);
        EXPECT_EQ(requestCount(), 2u) << "the list, then the list asked again";
    }
}

TEST_F(FriendsTest, TheCacheIsShownWithoutAskingAndAnEmptyListDrawsNothing) {
    enterWith(ThreePals());
    const size_t sent = requestCount();
    FriendsLayer* again = FriendsLayer::create();
    // The new screen replaces the old one with the cache left as it is, so an unchanged request
    // count shows that the three rows came from there.
    Singleton<App>::getInstance()->replace(again);
    frames(2);
    EXPECT_EQ(requestCount(), sent) << "the cache holds friends";
    ASSERT_NE(layer()->tableView(), nullptr);
    EXPECT_EQ(layer()->tableView()->rowCount(), 3u);

    Singleton<GameData>::getInstance()->m_friends.clear();
    Singleton<App>::getInstance()->replace(FriendsLayer::create());
    frames(2);
    answer(ListAnswer(0, {}));
    EXPECT_EQ(layer()->tableView(), nullptr);
    // With no friends there is nothing to act on, so the menu picture must not open the pop-up,
    // whose actions need a selected friend.
    tap(FindFrame(layer(), "caidan.png"));
    frames(1);
    EXPECT_EQ(layer()->popup(), nullptr) << "the menu does nothing without friends";
}

TEST_F(FriendsTest, ListFailuresAndCutAnswers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string box;
    } cases[] = {
        {"status 1", AnswerBuilder(1002, 1).bytes(), text(28)},
        {"status 2", AnswerBuilder(1002, 2).bytes(), text(214)},
        {"a status with its own text", AnswerBuilder(1002, 7).str("%s%n closed").bytes(), "%s%n closed"},
        {"a friend cut short",
         [] {
             std::vector<uint8_t> b = ListAnswer(3, ThreePals());
             // The last two bytes are the third friend's level and mark. The count still says
             // three, so reading runs past the end, and the two friends that arrived whole are
             // dropped as well: no half list is shown or kept.
             b.resize(b.size() - 2);
             return b;
         }(),
         text(156)}, // a read past the end is a lost answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Singleton<GameData>::getInstance()->m_friends.clear();
        FriendsLayer* f = enter();
        answer(c.bytes);
        EXPECT_EQ(boxText(f), c.box);
        EXPECT_TRUE(f->friends().empty());
        EXPECT_EQ(f->tableView(), nullptr);
    }
}

// ---- The row pop-up --------------------------------------------------------------------------

TEST_F(FriendsTest, TouchingARowSelectsItAndOpensThePopupWhichATouchElsewhereCloses) {
    FriendsLayer* f = enterWith(ThreePals());
    touchRow(1);
    EXPECT_EQ(f->selectedFriend(), 1);
    ASSERT_NE(f->popup(), nullptr);
    EXPECT_EQ(f->state(), FriendsLayer::kStatePopup);
    for (const char* frame :
         {"friends_tiaozhan.png", "shoutu.png", "friends_chakan.png", "friends_shanchu.png", "shengli6.png"})
        EXPECT_NE(FindFrame(f->popup(), frame), nullptr) << frame;
    shoot("social-friends-popup");
    // This point lies outside the pop-up, so the touch closes it and the state returns to normal.
    tapAt(30, 400);
    frames(1);
    EXPECT_EQ(f->popup(), nullptr);
    EXPECT_EQ(f->state(), FriendsLayer::kStateNormal);
    // Back closes the pop-up first, then leaves for the hub.
    tap(FindFrame(f, "caidan.png"));
    frames(1);
    ASSERT_NE(f->popup(), nullptr);
    // One press of back undoes one step. With the pop-up open it closes that and stays on the
    // screen; the second press leaves for the hub.
    back();
    frames(1);
    EXPECT_EQ(layer()->popup(), nullptr);
    back();
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

TEST_F(FriendsTest, TheFriendFightStartsAndAsksForTheListAgain) {
    FriendsLayer* f = enterWith(ThreePals());
    touchRow(2);
    choose(FriendsLayer::kChallengeTag);
    EXPECT_EQ(lastBody(), RequestBytes(110, {kQelId, kToken, "203"}, {0}));
    EXPECT_TRUE(waiting(f));
    answer(AnswerBuilder(1110, 0).raw(BuildFightScript(ScriptContent{})).bytes());
    EXPECT_NE(child<FightLayer>(f), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceFriendChallenge);
    EXPECT_EQ(lastBody(), ListRequest(127)) << "the challenged marks are asked for again";
    // The list request is still out, yet the waiting sign is not up, so the renewal goes on unseen
    // behind the fight.
    EXPECT_FALSE(waiting(f));

    struct Case {
        int status;
        std::string box;
    } cases[] = {{1, text(28)}, {2, text(161)}, {3, text(219)}, {4, "<none>"}};
    // The renewed list is answered before the loop, so that the challenge is what each round's
    // answer meets. Status 4 has no text and shows no box.
    answer(ListAnswer(3, ThreePals()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        f->hideMessage();
        f->sendChallengeReq("201");
        answer(AnswerBuilder(1110, c.status).bytes());
        EXPECT_EQ(boxText(f), c.box);
    }
}

TEST_F(FriendsTest, TheStudentFightShowsItsOutcomeUnderTheFight) {
    // A won or lost fight is told apart by isLost in the script, not by the status: with status 0,
    // a value of 1 gives text 278 and 0 gives 277. The other statuses show a box and start no
    // fight.
    struct Case {
        int status, isLost;
        std::string box;
        bool fight;
    } cases[] = {
        {0, 1, text(278), true},  {0, 0, text(277), true},  {1, 0, text(28), false},  {2, 0, text(161), false},
        {9, 0, text(164), false}, {5, 0, text(217), false}, {8, 0, text(220), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.isLost));
        Singleton<GameData>::getInstance()->m_friends.clear();
        FriendsLayer* f = enterWith(ThreePals());
        touchRow(0);
        choose(FriendsLayer::kStudentTag);
        EXPECT_EQ(lastBody(), RequestBytes(112, {kQelId, kToken, "201"}, {1}));
        ScriptContent script;
        script.isLost = c.isLost;
        answer(c.status == 0 ? AnswerBuilder(1112, 0).raw(BuildFightScript(script)).bytes()
                             : AnswerBuilder(1112, c.status).bytes());
        EXPECT_EQ(boxText(f), c.box);
        FightLayer* fight = child<FightLayer>(f);
        EXPECT_EQ(fight != nullptr, c.fight);
        // The outcome is already in the box when the fight starts. The fight has to lie above it,
        // or the result would be readable before the replay is over.
        if (fight) {
            EXPECT_GT(fight->zOrder(), f->getChildByTag(BaseLayer::kMessageBoxTag)->zOrder())
                << "the fight covers the box";
            EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceFriend);
        }
    }
}

TEST_F(FriendsTest, ARemovedFriendLeavesTheScreenAndTheCache) {
    FriendsLayer* f = enterWith(ThreePals());
    touchRow(1);
    choose(FriendsLayer::kRemoveTag);
    EXPECT_EQ(lastBody(), RequestBytes(12, {kQelId, kToken, "202"}));
    answer(AnswerBuilder(1012, 0).bytes());
    EXPECT_EQ(boxText(f), text(159));
    EXPECT_EQ(f->friends().size(), 2u);
    EXPECT_EQ(f->tableView()->rowCount(), 2u);
    EXPECT_EQ(FindText(f->tableView(), "Bob"), nullptr);
    const size_t sent = requestCount();
    // A second screen is opened on purpose: it draws from the cache, so finding two friends
    // without a request shows that the removal reached the cache and not just the rows.
    Singleton<App>::getInstance()->replace(FriendsLayer::create());
    frames(2);
    EXPECT_EQ(requestCount(), sent);
    EXPECT_EQ(layer()->friends().size(), 2u);

    layer()->sendDelFriendsReq("201");
    // A refusal brings its own text, which is shown as it came, and the list keeps both friends
    // because nothing was removed.
    answer(AnswerBuilder(1012, 3).str("That player is not your friend.").bytes());
    EXPECT_EQ(boxText(layer()), "That player is not your friend.");
    EXPECT_EQ(layer()->friends().size(), 2u);
}

TEST_F(FriendsTest, ViewingOpensTheFriendsRoleSheet) {
    FriendsLayer* f = enterWith(ThreePals());
    touchRow(0);
    choose(FriendsLayer::kViewTag);
    RoleLayer* role = child<RoleLayer>(f);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->otherUserID, "201");
    EXPECT_EQ(f->state(), FriendsLayer::kStateRole);
}

// ---- The add-friend popup --------------------------------------------------------------------

class AddFriendTest : public SocialScreenTest {
protected:
    BaseLayer* host() {
        // The layer is made on the first call and given back on later ones, so the popups of a
        // loop all go onto the same one.
        if (!screen<BaseLayer>()) run(BaseLayer::create());
        return screen<BaseLayer>();
    }
};

TEST_F(AddFriendTest, AddingOneselfIsRefusedWithoutARequest) {
    BaseLayer* under = host();
    AddFriend* popup = AddFriend::create(kQelId);
    under->addChild(popup, 1);
    frames(1);
    // The player's own id is caught before anything is sent, so the refusal comes without a
    // server.
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(boxText(popup), text(263));
}

TEST_F(AddFriendTest, TheRequestGoesOutOnEntryAndItsAnswerReachesThePopup) {
    // The byte after the header decides: 1 means sent, and 0 is followed by the reason as a
    // string. The status is ignored, so 5 with a 1 still counts as sent. A 0 with no string behind
    // it reads past the end and becomes a lost answer.
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        std::string box;
    } cases[] = {
        {"sent", AnswerBuilder(1046, 0).i8(1).bytes(), text(261)},
        {"refused with the server's reason", AnswerBuilder(1046, 0).i8(0).str("%d is not here").bytes(),
         "%d is not here"},
        {"a status is not looked at", AnswerBuilder(1046, 5).i8(1).bytes(), text(261)},
        // A read past the end is a lost answer.
        {"a cut answer is a lost one", AnswerBuilder(1046, 0).i8(0).bytes(), text(156)},
        {"another command is not its answer", AnswerBuilder(1306, 0).i8(1).bytes(), "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseLayer* under = host();
        // Without an argument, create() takes the player from this shared field, so it has to be
        // set first. The request leaves when the popup enters, which is why a frame runs before
        // the body is read.
        AddFriend::otherUserID = "777";
        AddFriend* popup = AddFriend::create();
        under->addChild(popup, 1);
        frames(1);
        EXPECT_EQ(lastBody(), RequestBytes(46, {kQelId, kToken, "777"}));
        EXPECT_EQ(lastUrl(), kGameUrl) << "whatever address the transport holds";
        EXPECT_TRUE(waiting(popup));
        answer(c.answer);
        // The waiting sign goes for each answer, even one of another command that shows no box;
        // otherwise it would stay up for good.
        EXPECT_FALSE(waiting(popup));
        EXPECT_EQ(boxText(popup), c.box);
        // Removing the popup has to empty the shared id as well, so that a later popup does not
        // ask for the player of this one.
        host()->removeChild(popup, true);
        frames(1);
        EXPECT_EQ(AddFriend::otherUserID, "") << "emptied when the popup goes";
    }
}

TEST_F(AddFriendTest, TouchesPassThroughAndBackDoesNothing) {
    BaseLayer* under = host();
    AddFriend* popup = AddFriend::create("888");
    under->addChild(popup, 1);
    frames(1);
    stage::Touch touch;
    // Refusing the touch leaves it to the layers below, so the screen under the popup stays
    // usable. Back is ignored too, and the popup keeps its parent.
    EXPECT_FALSE(popup->onTouchBegan(&touch));
    back();
    frames(1);
    EXPECT_EQ(popup->parent(), host());
}

} // namespace
} // namespace socialtest
