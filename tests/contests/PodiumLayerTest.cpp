// The podium through the screen harness: the list request, the entries' order and texts, which
// award a touched row claims, the claim's statuses (text 210 + status, kept within the texts),
// the list asked again after a claim, and the ways back to the hub.
#include "ContestScreenTest.h"

#include "scenes/contests/PodiumLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"

namespace contesttest {
namespace {

using entrytest::FindText;

struct Award {
    std::string id, text, extra, date;
    int kind;
};

std::vector<uint8_t> ListAnswer(const std::vector<Award>& awards) {
    AnswerBuilder a(1200, 0);
    a.i8(int(awards.size()));
    for (const Award& w : awards) a.str(w.id).str(w.text).str(w.extra).str(w.date).i8(w.kind);
    return a.bytes();
}

const std::vector<Award> kThree = {
    {"a1", "First prize", "", "2026-12-01", 2},
    {"a2", "Second prize", "", "2026-12-02", 0},
    {"a3", "Third prize", "", "2026-12-03", 5},
};

class PodiumTest : public ContestScreenTest {
protected:
    PodiumLayer* enterWith(const std::vector<Award>& awards) {
        run(PodiumLayer::create());
        answer(ListAnswer(awards));
        return screen<PodiumLayer>();
    }
    // The table's cell for row `r` (0 at the bottom), tapped at its centre.
    void tapRow(unsigned r) {
        stage::TableView* table = screen<PodiumLayer>()->tableView();
        ASSERT_NE(table, nullptr);
        stage::TableViewCell* cell = table->cellAtIndex(r);
        ASSERT_NE(cell, nullptr) << "row " << r;
        tap(cell);
        frames(1);
    }
};

TEST_F(PodiumTest, EnteringAsksForTheListAndDrawsTheAwardsTopDownInTheirOrder) {
    run(PodiumLayer::create());
    EXPECT_TRUE(waiting());
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(lastBody(), RequestBytes(200, {kPlayerId, kPlayerToken}));
    answer(ListAnswer(kThree));
    PodiumLayer* podium = screen<PodiumLayer>();
    ASSERT_EQ(podium->awards().size(), 3u);
    stage::Node* content = podium->tableView()->container();
    // Titles are text 204 + kind; the first award lies highest.
    stage::Node* first = FindText(content, LoadText(206));
    stage::Node* second = FindText(content, LoadText(204));
    stage::Node* third = FindText(content, LoadText(209));
    ASSERT_TRUE(first && second && third);
    EXPECT_GT(first->position().y, second->position().y);
    EXPECT_GT(second->position().y, third->position().y);
    EXPECT_NE(FindText(content, "2026-12-01 " + LoadText(210)), nullptr);
    stage::Node* prize = FindText(content, "First prize");
    ASSERT_NE(prize, nullptr);
    EXPECT_EQ(prize->color(), (stage::Color3B{255, 0, 0}));
    // Three rows are shorter than the table: it shrinks and keeps its top edge without bouncing.
    stage::TableView* table = podium->tableView();
    EXPECT_FLOAT_EQ(table->viewSize().height, 360);
    EXPECT_FLOAT_EQ(table->position().y + table->viewSize().height, 0.12f * 800 + 630);
    EXPECT_FALSE(table->isBouncing());
}

TEST_F(PodiumTest, TheBottomRowClaimsTheLastAwardAndTheTopRowTheFirst) {
    enterWith(kThree);
    tapRow(0);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(lastBody(), RequestBytes(201, {kPlayerId, kPlayerToken, "a3"}));
    answer(AnswerBuilder(1201, 4).bytes());
    confirmMessage();
    tapRow(2);
    EXPECT_EQ(lastBody(), RequestBytes(201, {kPlayerId, kPlayerToken, "a1"}));
}

TEST_F(PodiumTest, AClaimShowsTheSuccessAndItsOkAsksForTheListAgain) {
    enterWith(kThree);
    tapRow(1);
    answer(AnswerBuilder(1201, 0).bytes());
    EXPECT_EQ(messageText(), LoadText(258));
    const size_t sent = requestCount();
    confirmMessage();
    EXPECT_EQ(screen<PodiumLayer>()->tableView(), nullptr) << "the old table goes";
    ASSERT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(lastBody(), RequestBytes(200, {kPlayerId, kPlayerToken}));
    answer(ListAnswer({kThree[0], kThree[2]}));
    EXPECT_EQ(screen<PodiumLayer>()->awards().size(), 2u);
}

TEST_F(PodiumTest, RefusedClaimsShowTheirTextAndKeepTheList) {
    struct Case {
        int status;
        std::string text;
    } cases[] = {
        // Statuses whose text number falls outside the language file give an empty box.
        {1, LoadText(28)}, {2, LoadText(212)}, {4, LoadText(214)}, {300, ""}, {-300, ""},
    };
    for (const Case& c : cases) {
        PodiumLayer* podium = enterWith(kThree);
        tapRow(0);
        answer(AnswerBuilder(1201, c.status).bytes());
        EXPECT_EQ(messageText(), c.text) << "status " << c.status;
        EXPECT_EQ(podium->awards().size(), 3u);
        EXPECT_NE(podium->tableView(), nullptr);
    }
}

TEST_F(PodiumTest, AListCutShortChangesNothingAndSaysTheAnswerWasLost) {
    PodiumLayer* podium = enterWith(kThree);
    tapRow(0);
    answer(AnswerBuilder(1201, 0).bytes());
    confirmMessage();
    AnswerBuilder a(1200, 0);
    a.i8(3).str("a1").str("t").str("").str("d").i8(1).str("a2").str("cut");
    answer(a.bytes());
    EXPECT_EQ(podium->awards().size(), 3u) << "the awards held stay";
    EXPECT_EQ(podium->tableView(), nullptr);
    EXPECT_EQ(messageText(), LoadText(156));
}

TEST_F(PodiumTest, TheBackKeyAndTheBackButtonReturnToTheHub) {
    enterWith(kThree);
    back();
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr) << "Back key";
    run(PodiumLayer::create());
    answer(ListAnswer(kThree));
    tap(entrytest::FindFrame(screen<PodiumLayer>(), "fanhui.png"));
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr) << "back button";
}

} // namespace
} // namespace contesttest
