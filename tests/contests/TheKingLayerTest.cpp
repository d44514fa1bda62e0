// The hill-king screen through the screen harness: where 4 and 5 hills lie, the own hill's king
// in red, the last entry's own-hill byte and the header, an empty list, the challenge after its
// confirmation with its won and lost outcomes, collect and leave, the records view and its
// replays, and a list longer than the screen's tags allow.
#include "ContestScreenTest.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/contests/TheKingLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BroadcastMsg.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace contesttest {
namespace {

using entrytest::CollectNodes;
using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;

// One hill of answer 1600. `king` is the king's player id, which decides the colour and, as "-1",
// the nobody text; `kingName` is only what is shown. The hill's own name isn't held here, as
// HillsAnswer makes it from the id.
struct HillRow {
    int id, kind, remaining;
    std::string king, kingName, note;
    int reward;
};

// Answer 1600 with these hills; `own` -1 (one byte 0xFF, no name) or the own hill and its name.
std::vector<uint8_t> HillsAnswer(const std::vector<HillRow>& hills, int own = -1, const std::string& ownName = "") {
    // The bytes are written by hand-kept order: id, name, kind, remaining, king, king's name, note
    // and a two-byte reward. The screen has to read them in the same order.
    AnswerBuilder a(1600, 0);
    a.i8(int(hills.size()));
    for (size_t i = 0; i < hills.size(); ++i) {
        const HillRow& h = hills[i];
        a.i8(h.id)
            .str("Hill" + std::to_string(h.id))
            .i8(h.kind)
            .i8(h.remaining)
            .str(h.king)
            .str(h.kingName)
            .str(h.note)
            .i16(h.reward);
        // The own hill travels inside the last entry and not after the list, so an empty list
        // carries no own-hill byte at all.
        if (i + 1 == hills.size()) {
            a.i8(own);
            if (own != -1) a.str(ownName);
        }
    }
    return a.bytes();
}

// Ids start at 1 while indexes start at 0, so the hill at index 2 is sent as 3. Kinds run 1, 2, 3
// and start over. The king ids begin with "20" and so never equal the signed-in player's, which
// leaves these hills to others.
std::vector<HillRow> Hills(int n) {
    std::vector<HillRow> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i + 1, i % 3 + 1, 5, "20" + std::to_string(i), "King" + std::to_string(i), "Lv 3", 10});
    return out;
}

// The requests that name one hill: collecting, challenging and leaving send its id behind the
// player id and token.
std::vector<uint8_t> CharRequest(short command, int value) {
    return RequestBytes(command, {kPlayerId, kPlayerToken}, {value});
}

class KingTest : public ContestScreenTest {
protected:
    // Takes finished bytes and not rows, so a test can look at an answer before sending it.
    TheKingLayer* enterWith(const std::vector<uint8_t>& hills) {
        run(TheKingLayer::create());
        answer(hills);
        return screen<TheKingLayer>();
    }
    TheKingLayer* layer() const { return screen<TheKingLayer>(); }
    // The hill pictures (menu items tagged by index) in the scroll view's content.
    stage::Node* hill(int b) const {
        // The tag alone isn't enough to know a hill, so the item must also hold a picture whose
        // frame name starts with "shan_"; rfind with position 0 is that prefix test. The result is
        // null when no hill was drawn for the index.
        return FindNode(layer()->scrollView()->container(), [b](stage::Node* n) {
            return n->tag() == b && dynamic_cast<stage::MenuItem*>(n) &&
                   FindNode(n, [](stage::Node* c) { return c->inspectFrame().rfind("shan_", 0) == 0; });
        });
    }
    void tapButton(const std::string& frame) {
        tap(FindFrame(layer(), frame));
        frames(1);
    }
    // Goes through the question to its OK, which sends request 602 for the hill. The challenge is
    // then still unanswered, so a test can reply with a fight or with a refusal.
    void challengeHill(int b) {
        tap(hill(b));
        frames(1);
        EXPECT_EQ(messageText(), LoadText(425));
        confirmMessage();
    }
    // One byte stands between the status and the fight script here, unlike in the replay answer
    // 1043, where the script follows at once.
    void answerChallenge(int isLost) {
        ScriptContent fight;
        fight.isLost = isLost;
        fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
        answer(AnswerBuilder(1602, 0).i8(1).raw(BuildFightScript(fight)).bytes());
    }
};

TEST_F(KingTest, EnteringAsksForTheHills) {
    run(TheKingLayer::create());
    EXPECT_TRUE(waiting());
    EXPECT_EQ(lastBody(), RequestBytes(600, {kPlayerId, kPlayerToken}));
    EXPECT_TRUE(logged("all init finish,start the king layer."));
}

TEST_F(KingTest, HillsLieTwoToARowFromTheTopForFourAndFiveHills) {
    // Rows lie 210 apart and the lowest is at 40. Four hills fill two rows from the left. With
    // five, the first stands alone at the top, at 40 + 2 * 210 = 460, and the others fill their
    // rows from the right.
    struct Case {
        int n;
        std::vector<stage::Vec2> places;
    } cases[] = {
        {4, {{20, 250}, {210, 250}, {20, 40}, {210, 40}}},
        {5, {{20, 460}, {210, 250}, {20, 250}, {210, 40}, {20, 40}}},
    };
    for (const Case& c : cases) {
        enterWith(HillsAnswer(Hills(c.n)));
        for (int b = 0; b < c.n; ++b) {
            stage::Node* item = hill(b);
            ASSERT_NE(item, nullptr) << c.n << "/" << b;
            EXPECT_EQ(item->position(), c.places[size_t(b)]) << c.n << "/" << b;
            // Checks the position function against the same table as the drawn items, so the two
            // can't drift apart.
            EXPECT_EQ(TheKingLayer::hillPosition(b, c.n), c.places[size_t(b)]);
        }
        // The content grows by half a row of 210 for each hill: 420 for four and 525 for five.
        EXPECT_FLOAT_EQ(layer()->scrollView()->containerSize().height, c.n * 105.0f);
    }
}

TEST_F(KingTest, TheOwnHillsKingIsRedAlsoInTheScrollingStripAndOthersAreWhite) {
    std::vector<HillRow> hills = Hills(2);
    hills[0].king = kPlayerId;
    hills[0].kingName = "Me";
    // The second hill also has the player as king although the own-hill id is 1. Its name is red
    // too, so the colour follows the king's id and not the own-hill byte.
    hills[1].king = kPlayerId;
    hills[1].kingName = "A king whose name runs far past the plate";
    enterWith(HillsAnswer(hills, 1, "Hill1"));
    stage::Node* content = layer()->scrollView()->container();
    stage::Node* mine = FindText(content, "Me");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->color(), (stage::Color3B{255, 0, 0}));
    std::vector<stage::Node*> strips;
    CollectNodes(
        content, [](stage::Node* n) { return dynamic_cast<BroadcastMsg*>(n) != nullptr; }, strips);
    // Only the long name gets a scrolling strip; the short one stays a plain label.
    ASSERT_EQ(strips.size(), 1u);
    // The strip may hold its text more than once, so each copy found has to be red. The check for
    // an empty list keeps the loop from passing without having looked at any.
    std::vector<stage::Node*> copies;
    CollectNodes(
        strips[0], [](stage::Node* n) { return n->inspectText() == "A king whose name runs far past the plate"; },
        copies);
    ASSERT_FALSE(copies.empty());
    for (stage::Node* copy : copies) EXPECT_EQ(copy->color(), (stage::Color3B{255, 0, 0}));

    enterWith(HillsAnswer(Hills(2)));
    stage::Node* other = FindText(layer()->scrollView()->container(), "King0");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->color(), (stage::Color3B{255, 255, 255}));
}

TEST_F(KingTest, TheHeaderNamesTheOwnHillOrStandsAlone) {
    enterWith(HillsAnswer(Hills(3), 2, "Crane"));
    EXPECT_EQ(layer()->header()->inspectText(), LoadText(426) + "Crane");
    EXPECT_EQ(layer()->ownHillId(), 2);
    // Without an own hill the last entry carries the byte 0xFF and no name.
    std::vector<uint8_t> bytes = HillsAnswer(Hills(3));
    EXPECT_EQ(bytes.back(), 0xFF);
    enterWith(bytes);
    EXPECT_EQ(layer()->header()->inspectText(), LoadText(426));
    // The byte 0xFF has to be read as signed: as 255 it would look like the id of a hill.
    EXPECT_EQ(layer()->ownHillId(), -1);
    EXPECT_EQ(layer()->hills().size(), 3u);
}

TEST_F(KingTest, AHillWithoutKingShowsTheNobodyText) {
    std::vector<HillRow> hills = Hills(1);
    // The king's name is still "King0" in this answer, so the nobody text must come from the id
    // "-1".
    hills[0].king = "-1";
    enterWith(HillsAnswer(hills));
    EXPECT_NE(FindText(layer()->scrollView()->container(), LoadText(415)), nullptr);
}

TEST_F(KingTest, AnEmptyListDrawsTheHeaderAloneAndTheButtonsSendNothing) {
    enterWith(HillsAnswer({}));
    EXPECT_EQ(layer()->header()->inspectText(), LoadText(426));
    // Taken after the list request, so it stays the same only if collecting, leaving and the
    // records all send nothing. None of them opens a question either.
    const size_t sent = requestCount();
    for (const char* button : {"zslingjiang.png", "zsyintui.png", "wulinluxiang.png"}) tapButton(button);
    EXPECT_EQ(requestCount(), sent);
    EXPECT_EQ(messageText(), "<none>");
}

TEST_F(KingTest, AWonChallengeSaysSoAndAsksForTheHillsAgain) {
    enterWith(HillsAnswer(Hills(4)));
    challengeHill(2);
    // Index 2 holds the hill with id 3, and the id is what is sent.
    EXPECT_EQ(lastBody(), CharRequest(602, 3));
    answerChallenge(0);
    ASSERT_NE(fightOver(layer()), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceKing);
    EXPECT_EQ(messageText(), LoadText(432));
    // The new list is asked for as soon as the won fight arrives, without waiting for the fight's
    // end or the box's OK.
    EXPECT_EQ(lastBody(), RequestBytes(600, {kPlayerId, kPlayerToken}));
}

TEST_F(KingTest, ALostChallengeShowsTheLostTextAndDoesNotAskAgain) {
    enterWith(HillsAnswer(Hills(4)));
    challengeHill(0);
    // Taken after the challenge went out, so a repeated list request would show.
    const size_t sent = requestCount();
    answerChallenge(1);
    EXPECT_EQ(messageText(), LoadText(433));
    EXPECT_EQ(requestCount(), sent);
    advance(120);
    EXPECT_EQ(fightOver(layer()), nullptr);
    EXPECT_EQ(FindNode(layer(), [](stage::Node* n) { return n->inspectFrame() == "winlogo.png"; }), nullptr)
        << "no settlement";
}

TEST_F(KingTest, ChallengeRefusalsShowTheirTexts) {
    struct Case {
        // The text numbers follow no formula, so each status has its own pair. Status 4 gives 433,
        // the same text as a lost fight.
        int status, text;
    } cases[] = {{1, 28}, {2, 429}, {3, 430}, {4, 433}, {5, 431}, {6, 161}, {7, 436}};
    for (const Case& c : cases) {
        enterWith(HillsAnswer(Hills(2)));
        challengeHill(1);
        answer(AnswerBuilder(1602, c.status).bytes());
        EXPECT_EQ(messageText(), LoadText(c.text)) << c.status;
        EXPECT_EQ(fightOver(layer()), nullptr);
    }
}

TEST_F(KingTest, CollectSendsTheOwnHillAndShowsTheServersWordsThenRefreshes) {
    enterWith(HillsAnswer(Hills(2), 2, "Hill2"));
    tapButton("zslingjiang.png");
    EXPECT_EQ(lastBody(), CharRequest(601, 2));
    // Success brings the server's own text, and %d must stay in it unfilled. The refusal below
    // brings only a status, and the screen supplies the text.
    answer(AnswerBuilder(1601, 0).str("You got %d gold").bytes());
    EXPECT_EQ(messageText(), "You got %d gold");
    EXPECT_EQ(lastBody(), RequestBytes(600, {kPlayerId, kPlayerToken}));
    // Answers the refresh that the first collecting set off, which also gives the screen its own
    // hill again for the second one.
    answer(HillsAnswer(Hills(2), 2, "Hill2"));
    confirmMessage();
    tapButton("zslingjiang.png");
    answer(AnswerBuilder(1601, 2).bytes());
    EXPECT_EQ(messageText(), LoadText(427));
}

TEST_F(KingTest, LeavingAsksFirstAndSendsTheOwnHill) {
    enterWith(HillsAnswer(Hills(2), 1, "Hill1"));
    tapButton("zsyintui.png");
    EXPECT_EQ(messageText(), LoadText(437));
    confirmMessage();
    // Leaving sends the own hill's id, known from the list answer; no hill has to be touched
    // first.
    EXPECT_EQ(lastBody(), CharRequest(603, 1));
    answer(AnswerBuilder(1603, 2).bytes());
    EXPECT_EQ(messageText(), LoadText(47));
}

TEST_F(KingTest, NoRecordsKeepTheHillsAndRecordsReplayAndGoBack) {
    enterWith(HillsAnswer(Hills(4)));
    tapButton("wulinluxiang.png");
    EXPECT_EQ(lastBody(), RequestBytes(604, {kPlayerId, kPlayerToken}));
    // A count of 0 is a valid answer, but it only opens a box; the view changes when there is at
    // least one record to show.
    answer(AnswerBuilder(1604, 0).i8(0).bytes());
    EXPECT_EQ(messageText(), LoadText(438));
    ASSERT_NE(hill(3), nullptr) << "the hills stay";
    confirmMessage();

    tapButton("wulinluxiang.png");
    answer(AnswerBuilder(1604, 0).i8(2).str("r1").str("Took Tiger").str("r2").str("Lost Crane").bytes());
    EXPECT_NE(FindText(layer(), "Took Tiger"), nullptr);
    // Rows are tagged by their index, so the second record has tag 1. The text is checked as well
    // because other nodes may have the same tag.
    stage::Node* second =
        FindNode(layer(), [](stage::Node* n) { return n->tag() == 1 && FindText(n, "Lost Crane") != nullptr; });
    ASSERT_NE(second, nullptr);
    tap(FindText(second, "Lost Crane"));
    frames(1);
    // The record's id is sent, not its row or its title.
    EXPECT_EQ(lastBody(), RequestBytes(43, {kPlayerId, kPlayerToken, "r2"}));
    ScriptContent fight;
    fight.messages = {{0, 1, 1, 0, 1}, {1, 8, 0, 0, 0}};
    answer(AnswerBuilder(1043, 0).raw(BuildFightScript(fight)).bytes());
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceReplay);
    advance(120);
    // Back redraws the hills held, without asking again.
    const size_t sent = requestCount();
    // The first step back only leaves the records for the hills; the second, from the hills,
    // leaves for the hub.
    tapButton("fanhui.png");
    EXPECT_EQ(requestCount(), sent);
    ASSERT_NE(layer(), nullptr);
    ASSERT_NE(hill(3), nullptr);
    tapButton("fanhui.png");
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

TEST_F(KingTest, AListOfMoreThanAHundredHillsDrawsAHundredSoNoHillActsAsAButton) {
    enterWith(HillsAnswer(Hills(120)));
    // Of 120 hills, the first hundred are kept, with indexes and tags 0 to 99. Index 100 would be
    // the next one, and it has no picture.
    EXPECT_EQ(layer()->hills().size(), 100u);
    EXPECT_EQ(hill(100), nullptr);
}

} // namespace
} // namespace contesttest
