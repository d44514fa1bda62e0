// The rankings screen through the screen harness: pages asked for and kept, the empty ranking,
// answers that belong to another page or kind, the caches, the row pop-up on player and faction
// rows, and the answers' failures.
#include "SocialScreenSupport.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "shell/layers/MaskLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/RankLayer.h"
#include "stage/ui/MenuItem.h"

namespace socialtest {
namespace {

// Answer 1047 of players numbered first .. first + n - 1 in a ranking of `total`.
std::vector<uint8_t> PlayerPage(int total, int first, int n) {
    AnswerBuilder a(1047, 0);
    a.i8(total);
    // An empty ranking ends after the total, with no row count behind it. RankingServer's page()
    // reads the real answer by the same rule.
    if (total == 0) return a.bytes();
    a.i8(n);
    // Ids and names carry the rank, and the value falls as the rank rises: rank 1 is u1, P1 with
    // 199.
    for (int i = first; i < first + n; ++i) a.str("u" + std::to_string(i)).str("P" + std::to_string(i)).i32(200 - i);
    return a.bytes();
}

// Faction rows are laid out differently: the id 700 + i, the faction's name, the leader's user id,
// then the value. The answer names neither its kind nor its page, so the client has to remember
// which request each answer belongs to.
std::vector<uint8_t> FactionPage(int total, int first, int n) {
    AnswerBuilder a(1047, 0);
    a.i8(total).i8(n);
    for (int i = first; i < first + n; ++i)
        a.i32(700 + i).str("Clan" + std::to_string(i)).str("lead" + std::to_string(i)).i32(90 - i);
    return a.bytes();
}

// Kind 1 ranks by level, 2 by wins and 3 the factions. Pages are counted from 1.
std::vector<uint8_t> RankRequest(int kind, int page) { return RequestBytes(47, {kQelId, kToken}, {kind, page}); }

class RankTest : public SocialScreenTest {
protected:
    // Makes a new screen each time, but the caches live in GameData and outlast it. A test that
    // enters twice has to clear them if it expects a new request.
    RankLayer* enter() {
        run(RankLayer::create());
        return screen<RankLayer>();
    }
    RankLayer* layer() const { return screen<RankLayer>(); }
    void press(int tag) {
        RankLayer* r = layer();
        // The type is tested along with the tag, so another node that happens to carry the same
        // number is not tapped.
        stage::Node* item = FindNode(r, [r, tag](stage::Node* n) {
            return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag && (void(r), true);
        });
        ASSERT_NE(item, nullptr) << tag;
        tap(item);
        frames(1);
    }
    // The waiting overlay goes before the answer comes (its time ran out), so the player may act.
    void timeOut() { layer()->hideWaiting(); }
    void touchRow(int i) {
        stage::TableView* table = layer()->tableView();
        ASSERT_NE(table, nullptr);
        stage::Rect r = table->worldBoundingBox();
        // Rows are counted down from the top edge: the middle of row 2 lies 2.5 row heights below
        // it. This holds only while the table is not scrolled.
        tapAt(r.midX(), r.maxY() - RankLayer::kRowHeight * (i + 0.5f));
        frames(1);
    }
    void choose(int tag) {
        ASSERT_NE(layer()->popup(), nullptr);
        // The search starts at the pop-up, so a button of the screen with an equal tag cannot be
        // hit instead.
        tap(tagged(layer()->popup(), tag));
        frames(1);
    }
};

TEST_F(RankTest, AnEmptyRankingDrawsNothingAndKeepsOnePage) {
    RankLayer* r = enter();
    EXPECT_TRUE(waiting(r));
    EXPECT_EQ(lastBody(), RankRequest(1, 1));
    EXPECT_NE(FindFrame(r, "paihangbang.png"), nullptr);
    answer(PlayerPage(0, 1, 0));
    EXPECT_TRUE(r->rows(1).empty());
    EXPECT_EQ(r->tableView(), nullptr);
    EXPECT_EQ(r->pageLabel(), "");
    // No rows still count as one page, so Next has nowhere to go and the one request sent on
    // entering stays the only one.
    EXPECT_EQ(r->pageCount(), 1);
    press(RankLayer::kNextTag);
    press(RankLayer::kMenuTag);
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_EQ(r->popup(), nullptr);
}

TEST_F(RankTest, FortyFiveRowsMakeThreePagesKeptAsTheyArrive) {
    RankLayer* r = enter();
    answer(PlayerPage(45, 1, 20));
    // 45 rows at twenty a page fill two pages and start a third, so the count is rounded up.
    EXPECT_EQ(r->pageLabel(), "1/3");
    ASSERT_NE(r->tableView(), nullptr);
    EXPECT_EQ(r->tableView()->rowCount(), 20u);
    EXPECT_NE(FindText(r->tableView(), "P1"), nullptr);
    EXPECT_NE(FindText(r->tableView(), "199"), nullptr);
    shoot("social-rankings-level");
    press(RankLayer::kNextTag);
    EXPECT_EQ(lastBody(), RankRequest(1, 2));
    answer(PlayerPage(45, 21, 20));
    press(RankLayer::kNextTag);
    EXPECT_EQ(lastBody(), RankRequest(1, 3));
    answer(PlayerPage(45, 41, 5));
    EXPECT_EQ(r->pageLabel(), "3/3");
    EXPECT_EQ(r->tableView()->rowCount(), 5u);
    // The rank numbers run on across pages: the first row of page 3 is 41, not 1. Its value is
    // 159, so the text 41 can only be the rank.
    for (const char* s : {"41", "45", "P41", "P45"}) EXPECT_NE(FindText(r->tableView(), s), nullptr) << s;
    EXPECT_EQ(FindText(r->tableView(), "P40"), nullptr);
    EXPECT_EQ(r->rows(1).size(), 45u);
    const size_t sent = requestCount();
    press(RankLayer::kNextTag); // the last page
    press(RankLayer::kPreviousTag);
    EXPECT_EQ(r->pageLabel(), "2/3");
    EXPECT_NE(FindText(r->tableView(), "P21"), nullptr);
    press(RankLayer::kNextTag);
    EXPECT_EQ(r->page(), 3);
    EXPECT_EQ(requestCount(), sent) << "pages received are drawn from what was kept";
    // The caches are indexed by kind minus one, so index 0 holds kind 1.
    EXPECT_EQ(Singleton<GameData>::getInstance()->m_rankCaches[0].size(), 45u);
}

TEST_F(RankTest, AnswersThatBelongElsewhereAreNotStoredThere) {
    // A refused page 2: Next does nothing until Previous and Next ask for it again.
    {
        RankLayer* r = enter();
        answer(PlayerPage(45, 1, 20));
        press(RankLayer::kNextTag);
        answer(AnswerBuilder(1047, 1).bytes());
        EXPECT_EQ(boxText(r), text(28));
        confirm(r);
        const size_t sent = requestCount();
        // The refused page still is the current one, though it has no rows. Next is held back
        // there, while going back to page 1 and forward again sends the request anew. The rows
        // then number 20 + 20 = 40.
        press(RankLayer::kNextTag);
        EXPECT_EQ(requestCount(), sent);
        press(RankLayer::kPreviousTag);
        press(RankLayer::kNextTag);
        EXPECT_EQ(lastBody(), RankRequest(1, 2));
        answer(PlayerPage(45, 21, 20));
        EXPECT_EQ(r->rows(1).size(), 40u);
    }
    // A second answer for page 2 is dropped.
    {
        // The block above left 40 rows in the cache. Without clearing them page 1 would be drawn
        // at once and there would be no request to answer.
        Singleton<GameData>::getInstance()->m_rankCaches[0].clear();
        RankLayer* r = enter();
        answer(PlayerPage(45, 1, 20));
        press(RankLayer::kNextTag);
        // With the overlay gone the player can go back and forward while page 2 is still on its
        // way, which sends the request twice. The second of the two answers must not bring the
        // rows to 60.
        timeOut();
        press(RankLayer::kPreviousTag);
        press(RankLayer::kNextTag);
        answer(PlayerPage(45, 21, 20));
        answer(PlayerPage(45, 21, 20));
        EXPECT_EQ(r->rows(1).size(), 40u);
        EXPECT_TRUE(logged("page 2 of kind 1 dropped"));
    }
    // A kind-1 page arriving while the factions are shown is stored as kind 1; kind 3 stays drawn.
    {
        // This part fetches factions too, so the caches of each kind have to be empty.
        for (auto& c : Singleton<GameData>::getInstance()->m_rankCaches) c.clear();
        RankLayer* r = enter();
        answer(PlayerPage(45, 1, 20));
        press(RankLayer::kFactionTabTag);
        EXPECT_EQ(lastBody(), RankRequest(3, 1));
        answer(FactionPage(2, 1, 2));
        press(RankLayer::kLevelTabTag);
        // Page 2 of kind 1 is left unanswered while the player returns to the factions, which are
        // drawn from the cache. The answer that comes next is therefore the players' one, although
        // kind 3 is on screen.
        press(RankLayer::kNextTag);
        timeOut();
        press(RankLayer::kFactionTabTag);
        answer(PlayerPage(45, 21, 20));
        EXPECT_EQ(r->rows(1).size(), 40u);
        // Index 20 is the first row behind page 1's twenty, so page 2 was appended in its place.
        EXPECT_EQ(r->rows(1)[20].userName, "P21");
        EXPECT_EQ(r->rows(3).size(), 2u);
        EXPECT_EQ(r->kind(), 3);
        EXPECT_NE(FindText(r->tableView(), "Clan1"), nullptr);
        EXPECT_EQ(FindText(r->tableView(), "P21"), nullptr);
    }
}

TEST_F(RankTest, ComingBackShowsAllThreeKindsFromTheCaches) {
    // The kinds get 3, 2 and 1 rows, so the row count alone tells which cache is being drawn.
    enter();
    answer(PlayerPage(3, 1, 3));
    press(RankLayer::kWinsTabTag);
    answer(PlayerPage(2, 1, 2));
    press(RankLayer::kFactionTabTag);
    answer(FactionPage(1, 1, 1));
    const size_t sent = requestCount();
    Singleton<App>::getInstance()->replace(RankLayer::create());
    frames(2);
    RankLayer* r = layer();
    // The new screen opens on kind 1 whatever tab the old one was left on.
    EXPECT_EQ(r->kind(), 1);
    EXPECT_EQ(r->tableView()->rowCount(), 3u);
    press(RankLayer::kWinsTabTag);
    EXPECT_EQ(r->tableView()->rowCount(), 2u);
    press(RankLayer::kFactionTabTag);
    EXPECT_EQ(r->tableView()->rowCount(), 1u);
    EXPECT_EQ(requestCount(), sent);
    shoot("social-rankings-factions");
}

TEST_F(RankTest, APlayerRowsPopUpChallengesBefriendsAndShowsTheRoleSheet) {
    RankLayer* r = enter();
    answer(PlayerPage(3, 1, 3));
    touchRow(1);
    EXPECT_EQ(r->selectedRow(), 1);
    ASSERT_NE(r->popup(), nullptr);
    shoot("social-rankings-popup");
    // A touch at x = 20 is outside the pop-up.
    tapAt(20, 400);
    frames(1);
    EXPECT_EQ(r->popup(), nullptr);
    EXPECT_EQ(r->state(), RankLayer::kStateNormal);

    touchRow(2);
    choose(RankLayer::kAddFriendTag);
    EXPECT_NE(child<AddFriend>(r), nullptr);
    // Rows are counted from 0 and the players from u1, so row 2 is u3. The dialog receives its
    // target through this static member.
    EXPECT_EQ(AddFriend::otherUserID, "u3");

    // Removed by hand, so that the dialog does not lie over the rows for the next touch.
    child<AddFriend>(r)->removeFromParent();
    touchRow(0);
    choose(RankLayer::kViewTag);
    EXPECT_NE(child<RoleLayer>(r), nullptr);
    EXPECT_EQ(r->state(), RankLayer::kStateOverlay);
    child<RoleLayer>(r)->removeFromParent();
    // Taking the sheet away directly leaves the screen in its overlay state. The back key returns
    // it to normal, so that rows can be touched again.
    r->onBackKey();
    EXPECT_EQ(r->state(), RankLayer::kStateNormal);

    touchRow(1);
    choose(RankLayer::kChallengeTag);
    EXPECT_EQ(lastBody(), RequestBytes(114, {kQelId, kToken, "u2"}));
    // The closed sheet's own request stays unanswered: the challenge's answer is the last one.
    ASSERT_TRUE(net().respond(
        requestCount() - 1,
        stage::FakeHttpClient::ok(AnswerBuilder(1114, 0).raw(BuildFightScript(ScriptContent{})).bytes())));
    frames(1);
    EXPECT_NE(child<FightLayer>(r), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceRank);
}

TEST_F(RankTest, AFactionRowUsesItsLeader) {
    RankLayer* r = enter();
    answer(PlayerPage(1, 1, 1));
    press(RankLayer::kFactionTabTag);
    answer(FactionPage(2, 1, 2));
    touchRow(1);
    choose(RankLayer::kChallengeTag);
    // A faction cannot fight or be befriended, so these commands carry its leader's user id: row 1
    // gives lead2, not 702.
    EXPECT_EQ(lastBody(), RequestBytes(114, {kQelId, kToken, "lead2"}));
    answer(AnswerBuilder(1114, 2).bytes());
    EXPECT_EQ(boxText(r), text(161));
    confirm(r);
    touchRow(0);
    choose(RankLayer::kAddFriendTag);
    EXPECT_EQ(AddFriend::otherUserID, "lead1");
    child<AddFriend>(r)->removeFromParent();
    // View: the faction's hall as an overlay, for a visitor from the rankings.
    touchRow(1);
    choose(RankLayer::kViewTag);
    // The hall is a child of the mask and not of the screen. child() looks only at direct
    // children, so two steps are needed.
    MaskLayer* mask = child<MaskLayer>(r);
    ASSERT_NE(mask, nullptr);
    FactionMessageLayer* hall = child<FactionMessageLayer>(mask);
    ASSERT_NE(hall, nullptr);
    // Viewing is the one choice that uses the faction's own id, 700 + 2 for row 1.
    EXPECT_EQ(hall->factionId(), 702);
    EXPECT_EQ(hall->viewer(), kFactionRankingVisitor);
    EXPECT_EQ(r->state(), RankLayer::kStateOverlay);
}

TEST_F(RankTest, RefusalsAndTheBackKey) {
    struct Case {
        short command, status;
        int text;
    } cases[] = {{1047, 1, 28}, {1047, 7, 156}, {1114, 1, 28}, {1114, 2, 161}};
    // The caches are emptied for each case so that the new screen has to ask for page 1. For 1047
    // that request is the one refused. For 1114 it is answered first, since a challenge needs a
    // row to touch.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.status));
        for (auto& cache : Singleton<GameData>::getInstance()->m_rankCaches) cache.clear();
        RankLayer* r = enter();
        if (c.command == 1114) {
            answer(PlayerPage(1, 1, 1));
            touchRow(0);
            choose(RankLayer::kChallengeTag);
        }
        answer(AnswerBuilder(c.command, c.status).bytes());
        EXPECT_EQ(boxText(r), text(c.text));
    }
    // This goes on from the last case, so that case has to be a 1114 one: its screen has a row to
    // touch, while a refused page would have none. The message box is confirmed first.
    RankLayer* r = layer();
    confirm(r);
    touchRow(0);
    back();
    frames(1);
    EXPECT_EQ(r->popup(), nullptr);
    // The first Back closes just the pop-up and the very same screen object stays. Only the second
    // one leaves.
    EXPECT_EQ(screen<RankLayer>(), r);
    back();
    frames(2);
    EXPECT_EQ(screen<RankLayer>(), nullptr) << "the hub";
}

} // namespace
} // namespace socialtest
