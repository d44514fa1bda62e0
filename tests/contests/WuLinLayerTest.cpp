// The martial tournament's screen through the screen harness: the views of states 0, 1 and the
// stages, where the players sit, the sign-up question, the player menu's choices, one challenge
// at a time (also from the settlement's fight again), the rules and records views with their
// ways back, and a closed tournament.
#include "ContestScreenTest.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/contests/WuLinLayer.h"
#include "scenes/fight/SettlementLinks.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/social/AddFriend.h"
#include "shell/text/LanguageResource.h"
#include "stage/ui/MenuItem.h"

namespace contesttest {
namespace {

using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;

// Builds answer 1501 for an open tournament; the leading 1 says so, and a closed one sends 0 and
// nothing more. The sign-up fee is fixed at 10 and the number signed up at 7, whatever `players`
// is.
std::vector<uint8_t> StateAnswer(int state, int players = 0, bool registered = false,
                                 const std::string& text = "Sign up!") {
    AnswerBuilder a(1501, 0);
    a.i8(1).i8(state);
    // The text is present in state 0 only. Sending it in another state would shift the fields
    // behind it.
    if (state == 0) a.str(text);
    a.i8(registered ? 1 : 0).i32(10).i32(7);
    // Players follow from state 2 on, each as an id and a name, so player 3 is "u3" and "P3". In
    // states 0 and 1 the `players` argument has no effect.
    if (state > 1) {
        a.i8(players);
        for (int i = 0; i < players; ++i) a.str("u" + std::to_string(i)).str("P" + std::to_string(i));
    }
    return a.bytes();
}

class WuLinTest : public ContestScreenTest {
protected:
    WuLinLayer* enterWith(const std::vector<uint8_t>& answerBytes) {
        run(WuLinLayer::create());
        answer(answerBytes);
        return screen<WuLinLayer>();
    }
    WuLinLayer* layer() const { return screen<WuLinLayer>(); }
    // Searches only the current view, since items elsewhere on the screen may have the same tag as
    // a player's index.
    stage::Node* plate(int i) const {
        stage::Node* view = layer()->getChildByTag(WuLinLayer::kViewTag);
        return FindNode(view, [i](stage::Node* n) { return n->tag() == i && dynamic_cast<stage::MenuItem*>(n); });
    }
    // Calls the plate's handler directly instead of tapping, so opening the menu doesn't depend on
    // what lies over the plate.
    void touchPlayer(int i) {
        layer()->WuLinTopCaidan(plate(i));
        frames(1);
    }
    // Taps an entry of the open player menu, so touchPlayer has to come first. A failed check ends
    // only this helper, not the test that called it.
    void choose(int tag) {
        stage::Node* menu = layer()->getChildByTag(WuLinLayer::kPlayerMenuTag);
        ASSERT_NE(menu, nullptr) << "no player menu";
        stage::Node* item =
            FindNode(menu, [tag](stage::Node* n) { return n->tag() == tag && dynamic_cast<stage::MenuItem*>(n); });
        ASSERT_NE(item, nullptr);
        tap(item);
        frames(1);
    }
    // Answers challenge request 114. The screen counts a challenge as pending until such an answer
    // arrives.
    void answerFight() {
        ScriptContent fight;
        fight.messages = {{0, 1, 1, 0, 1}, {1, 8, 0, 0, 0}};
        answer(AnswerBuilder(1114, 0).raw(BuildFightScript(fight)).bytes());
    }
};

TEST_F(WuLinTest, SignUpShowsTheTextTheCountAndTheButtonWhichAsksWithTheFee) {
    run(WuLinLayer::create());
    EXPECT_TRUE(logged("all init finish,start wu lin layer..."));
    EXPECT_EQ(lastBody(), RequestBytes(501, {kPlayerId, kPlayerToken}));
    answer(StateAnswer(0));
    EXPECT_NE(FindText(layer(), "Sign up!"), nullptr);
    stage::Node* count = FindText(layer(), LoadText(412) + "7");
    ASSERT_NE(count, nullptr);
    // 240 is the middle of the 480 wide screen, so the count line is centred.
    EXPECT_NEAR(count->position().x, 240, 1);
    tap(FindFrame(layer(), "wulinbaoming.png"));
    frames(1);
    // The question is put together from three texts around the fee of 10 that the state answer
    // brought.
    EXPECT_EQ(messageText(), LoadText(36) + "10" + LoadText(25) + LoadText(407));
    confirmMessage();
    EXPECT_EQ(lastBody(), RequestBytes(504, {kPlayerId, kPlayerToken}));
    answer(AnswerBuilder(1504, 0).bytes());
    EXPECT_EQ(messageText(), LoadText(405));
    // The sign-up answer brings no new state, so the screen asks for it again. The button goes
    // only with the answer that says the player is registered.
    EXPECT_EQ(lastBody(), RequestBytes(501, {kPlayerId, kPlayerToken}));
    answer(StateAnswer(0, 0, true));
    EXPECT_EQ(FindFrame(layer(), "wulinbaoming.png"), nullptr);
    EXPECT_NE(FindText(layer(), LoadText(409)), nullptr);
}

TEST_F(WuLinTest, StateOneShowsOnlyTheWaitingText) {
    enterWith(StateAnswer(1));
    stage::Node* view = layer()->getChildByTag(WuLinLayer::kViewTag);
    ASSERT_NE(view, nullptr);
    // The view holds the waiting text and nothing else. The back button is found on the screen all
    // the same, so it lies outside the view and outlasts a change of view.
    ASSERT_EQ(view->children().size(), 1u);
    EXPECT_EQ(view->children().front()->inspectText(), LoadText(411));
    EXPECT_NE(FindFrame(layer(), "fanhui.png"), nullptr);
}

TEST_F(WuLinTest, StagesShowTheirPictureAndThePlayersInPairs) {
    struct Case {
        int state;
        // The picture's number is 7 minus the state: state 2 shows 05 and state 6 shows 01.
        const char* picture;
    } cases[] = {{2, "wulintop05.png"}, {6, "wulintop01.png"}};
    for (const Case& c : cases) {
        enterWith(StateAnswer(c.state, 6));
        EXPECT_NE(FindFrame(layer(), c.picture), nullptr) << c.state;
        EXPECT_EQ(layer()->players().size(), 6u);
    }
    // Player 5 sits in the right column of the third row.
    ASSERT_NE(plate(5), nullptr);
    // Index 5 is odd, which means the right column at 0.7 * 480 = 336. Its row is 5 / 2 = 2, two
    // steps of 64 below 640, which gives 512.
    EXPECT_NEAR(plate(5)->position().x, 0.7f * 480, 0.01);
    EXPECT_NEAR(plate(5)->position().y, 0.8f * 800 - 128, 0.01);
    EXPECT_NE(FindText(layer(), "P5"), nullptr);
}

TEST_F(WuLinTest, EveryStagesPlatesStayOnTheScreenAboveTheButtons) {
    // The first stage has 32 players: at the full spacing their rows would run far below the
    // screen. Plates keep their columns and never cover each other or the buttons.
    for (int players : {2, 6, 16, 18, 32}) {
        SCOPED_TRACE(players);
        enterWith(StateAnswer(2, players));
        stage::Node* records = FindFrame(layer(), "wulinluxiang.png");
        ASSERT_NE(records, nullptr);
        // Boxes are compared in world coordinates because plates, picture and buttons have
        // different parents, whose own coordinates can't be compared.
        const float buttonsTop = records->parent()->worldBoundingBox().maxY();
        const float pictureBottom = FindFrame(layer(), "wulintop05.png")->worldBoundingBox().minY();
        for (int i = 0; i < players; ++i) {
            ASSERT_NE(plate(i), nullptr);
            const stage::Rect box = plate(i)->worldBoundingBox();
            EXPECT_GT(box.minY(), buttonsTop) << "player " << i;
            EXPECT_LE(box.maxY(), pictureBottom) << "player " << i;
            EXPECT_NEAR(box.midX(), (i % 2 ? 0.7f : 0.3f) * 480, 0.01) << "player " << i;
            // The plate two indexes earlier is the one above in the same column. The first row has
            // none and is held by the picture's lower edge instead.
            if (i >= 2) {
                EXPECT_LT(box.maxY(), plate(i - 2)->worldBoundingBox().minY()) << "player " << i;
            }
            stage::Node* name = FindText(layer(), "P" + std::to_string(i));
            ASSERT_NE(name, nullptr);
            EXPECT_NEAR(name->worldBoundingBox().midY(), box.midY(), 0.5) << "the name lies on its plate";
        }
        // For 18 players the last row is 17 / 2 = 8, at 640 - 8 * 64 = 128. This keeps the closer
        // spacing from being used where it isn't needed.
        if (players <= 18) {
            EXPECT_NEAR(plate(players - 1)->position().y, 640 - ((players - 1) / 2) * 64, 0.01) << "the full spacing";
        }
    }
}

TEST_F(WuLinTest, Screenshot) {
    AnswerBuilder a(1501, 0);
    // Written out by hand because StateAnswer can give neither a long name nor 32 signed up. The
    // order is the same: open, state 2, registered, fee, number signed up, number of players.
    a.i8(1).i8(2).i8(1).i32(10).i32(32).i8(32);
    for (int i = 0; i < 32; ++i)
        a.str("u" + std::to_string(i)).str(i == 5 ? "The Very Long Named One" : "Player" + std::to_string(i));
    enterWith(a.bytes());
    advance(1);
    // Only checks that a picture was made. Nothing compares it, so how it looks has to be judged
    // by eye.
    EXPECT_FALSE(shoot("tournament_stage").empty());
    touchPlayer(7);
    EXPECT_FALSE(shoot("tournament_stage_menu").empty());
}

TEST_F(WuLinTest, ThePlayerMenuChallengesAddsAFriendOrShowsTheRole) {
    enterWith(StateAnswer(2, 4));
    touchPlayer(3);
    EXPECT_EQ(layer()->selectedPlayer(), 3);
    choose(WuLinLayer::kChallengeTag);
    // Choosing closes the menu, but the selected player stays known, which fight again relies on
    // later.
    EXPECT_EQ(layer()->getChildByTag(WuLinLayer::kPlayerMenuTag), nullptr);
    EXPECT_EQ(lastBody(), RequestBytes(114, {kPlayerId, kPlayerToken, "u3"}));
    answerFight();
    ASSERT_NE(fightOver(layer()), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceWuLin);

    enterWith(StateAnswer(2, 4));
    touchPlayer(1);
    choose(WuLinLayer::kAddFriendTag);
    EXPECT_NE(FindNode(layer(), [](stage::Node* n) { return dynamic_cast<AddFriend*>(n) != nullptr; }), nullptr);
    // The test doesn't close the friend view before this choice; the direct call in touchPlayer
    // opens the menu regardless.
    touchPlayer(2);
    choose(WuLinLayer::kViewRoleTag);
    EXPECT_NE(FindNode(layer(), [](stage::Node* n) { return dynamic_cast<RoleLayer*>(n) != nullptr; }), nullptr);
}

TEST_F(WuLinTest, OneChallengeAtATimeAlsoFromTheSettlementsFightAgain) {
    enterWith(StateAnswer(2, 2));
    touchPlayer(1);
    choose(WuLinLayer::kChallengeTag);
    // Taken with the challenge sent but unanswered, so both calls below are measured from that one
    // request.
    const size_t sent = requestCount();
    // The settlement's fight again before the answer sends nothing more.
    EXPECT_TRUE(RequestFightAgain(kFightSourceWuLin, layer()));
    EXPECT_EQ(requestCount(), sent);
    answerFight();
    // The answer ends the pending challenge, so this call sends one for the same player, "u1".
    // Both calls return true, so the result doesn't tell whether a request went out.
    EXPECT_TRUE(RequestFightAgain(kFightSourceWuLin, layer()));
    EXPECT_EQ(requestCount(), sent + 1);
    EXPECT_FALSE(waiting()) << "fight again shows no overlay";
    EXPECT_EQ(lastBody(), RequestBytes(114, {kPlayerId, kPlayerToken, "u1"}));
}

TEST_F(WuLinTest, ATouchOutsideThePlayerMenuClosesIt) {
    enterWith(StateAnswer(2, 2));
    touchPlayer(0);
    ASSERT_NE(layer()->getChildByTag(WuLinLayer::kPlayerMenuTag), nullptr);
    // A point near the left edge, away from the plate columns at 144 and 336.
    tapAt(20, 100);
    frames(1);
    EXPECT_EQ(layer()->getChildByTag(WuLinLayer::kPlayerMenuTag), nullptr);
}

TEST_F(WuLinTest, RecordsAndRulesViewsAndTheirWayBack) {
    enterWith(StateAnswer(3, 2));
    tap(FindFrame(layer(), "wulinluxiang.png"));
    frames(1);
    answer(AnswerBuilder(1503, 0).i8(0).bytes());
    EXPECT_EQ(messageText(), LoadText(408));
    EXPECT_EQ(layer()->viewMode(), WuLinLayer::kMainView) << "no records: the view stays";
    confirmMessage();

    tap(FindFrame(layer(), "wulinluxiang.png"));
    frames(1);
    // Each record is an id and a title. The title is shown and the id is what a tap on its row
    // sends.
    answer(AnswerBuilder(1503, 0).i8(2).str("r1").str("Beat A").str("r2").str("Lost to B").bytes());
    EXPECT_EQ(layer()->viewMode(), WuLinLayer::kRecordsView);
    EXPECT_NE(FindText(layer(), "Lost to B"), nullptr);
    stage::TableView* table = dynamic_cast<stage::TableView*>(
        FindNode(layer(), [](stage::Node* n) { return dynamic_cast<stage::TableView*>(n) != nullptr; }));
    ASSERT_NE(table, nullptr);
    tap(table->cellAtIndex(1));
    frames(1);
    EXPECT_EQ(lastBody(), RequestBytes(505, {kPlayerId, kPlayerToken, "r2"}));
    // A refused replay starts no fight, so the records view is still there for the step back.
    answer(AnswerBuilder(1505, 3).bytes());

    tap(FindFrame(layer(), "fanhui.png"));
    frames(1);
    EXPECT_EQ(layer()->viewMode(), WuLinLayer::kMainView);
    // State 3 shows picture 04. It is drawn from the state held, as no new state answer is given
    // here.
    EXPECT_NE(FindFrame(layer(), "wulintop04.png"), nullptr) << "back to the stage view";

    tap(FindFrame(layer(), "wulinguize.png"));
    frames(1);
    answer(AnswerBuilder(1502, 0).str("Short rules.").bytes());
    EXPECT_EQ(layer()->viewMode(), WuLinLayer::kRulesView);
    // Looked up again because the earlier pointer belongs to the records view, which has been
    // left.
    table = dynamic_cast<stage::TableView*>(
        FindNode(layer(), [](stage::Node* n) { return dynamic_cast<stage::TableView*>(n) != nullptr; }));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->isBouncing()) << "a short text does not bounce";
    // The top edge stays at 0.18 * 800 + 510 = 654 even when a short text makes the table lower.
    EXPECT_FLOAT_EQ(table->position().y + table->viewSize().height, 0.18f * 800 + 510) << "at the panel's top";

    tap(FindFrame(layer(), "fanhui.png"));
    frames(1);
    tap(FindFrame(layer(), "fanhui.png"));
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

TEST_F(WuLinTest, AClosedTournamentLeadsBackToTheHub) {
    // The answer ends after the byte 0, so the screen must stop reading there and not expect a
    // state.
    enterWith(AnswerBuilder(1501, 0).i8(0).bytes());
    EXPECT_EQ(messageText(), LoadText(404));
    confirmMessage();
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

TEST_F(WuLinTest, SignUpRefusalsShowTheirTexts) {
    struct Case {
        // The first number is the status and the second the text shown; the pairs follow no
        // formula. Each case starts a new screen, so no box is left from the one before.
        int status, text;
    } cases[] = {{1, 28}, {2, 406}, {3, 416}};
    for (const Case& c : cases) {
        enterWith(StateAnswer(0));
        tap(FindFrame(layer(), "wulinbaoming.png"));
        frames(1);
        confirmMessage();
        answer(AnswerBuilder(1504, c.status).bytes());
        EXPECT_EQ(messageText(), LoadText(c.text)) << c.status;
    }
}

} // namespace
} // namespace contesttest
