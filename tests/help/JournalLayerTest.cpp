// The journal through the screen harness: the list request, entries drawn in the server's order
// with their kind titles and times, which entry a touched row names, replays of the fight kinds
// only, and a failed or cut-short replay that leaves the journal as it was.
#include "contests/ContestScreenTest.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/help/JournalLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"

namespace contesttest {
namespace {

using entrytest::FindText;

// Plays the server to the journal screen: the tests hand it built answers and compare the bytes it
// sends. enterWith() runs the screen and answers its list request with what JournalAnswer() packs;
// tapRow() then touches a row by its table index, and replayRequest() gives the bytes that a
// touched fight must send. Table rows count from the bottom while entries are listed from the top,
// so row 0 is the last entry.
struct Entry {
    std::string id, text, time;
    int kind;
};

// The number of entries goes first, then id, text, time and kind for each one. The order of these
// calls is the layout of the answer, so it has to change together with the screen's reader.
std::vector<uint8_t> JournalAnswer(const std::vector<Entry>& entries) {
    AnswerBuilder a(1042, 0);
    a.i8(int(entries.size()));
    for (const Entry& e : entries) a.str(e.id).str(e.text).str(e.time).i8(e.kind);
    return a.bytes();
}

// An entry's title is text 185 plus its kind, so kinds 0, 10 and 7 show texts 185, 195 and 192.
// All three kinds can be replayed.
const std::vector<Entry> kThree = {
    {"e1", "You beat Ann.", "12:01", 0},
    {"e2", "Hill taken.", "12:02", 10},
    {"e3", "Cup won.", "12:03", 7},
};

class JournalTest : public ContestScreenTest {
protected:
    JournalLayer* enterWith(const std::vector<Entry>& entries) {
        run(JournalLayer::create());
        answer(JournalAnswer(entries));
        return screen<JournalLayer>();
    }
    void tapRow(unsigned r) {
        stage::TableViewCell* cell = screen<JournalLayer>()->tableView()->cellAtIndex(r);
        ASSERT_NE(cell, nullptr) << "row " << r;
        tap(cell);
        frames(1);
    }
    // Request 43 names the entry by id, not by row. Answers carry the request's number plus 1000:
    // 42 is answered by 1042 and 43 by 1043.
    std::vector<uint8_t> replayRequest(const std::string& id) {
        return RequestBytes(43, {kPlayerId, kPlayerToken, id});
    }
};

TEST_F(JournalTest, EntriesAreDrawnInTheServersOrderWithTitleAndTime) {
    run(JournalLayer::create());
    EXPECT_TRUE(waiting());
    EXPECT_EQ(lastBody(), RequestBytes(42, {kPlayerId, kPlayerToken}));
    answer(JournalAnswer(kThree));
    stage::Node* content = screen<JournalLayer>()->tableView()->container();
    stage::Node* first = FindText(content, LoadText(185) + "  12:01");
    stage::Node* second = FindText(content, LoadText(195) + "  12:02");
    stage::Node* third = FindText(content, LoadText(192) + "  12:03");
    ASSERT_TRUE(first && second && third);
    // y grows upwards, so the greater y is nearer the top of the list.
    EXPECT_GT(first->position().y, second->position().y);
    EXPECT_GT(second->position().y, third->position().y);
    EXPECT_NE(FindText(content, "You beat Ann."), nullptr);
}

TEST_F(JournalTest, TheBottomRowReplaysTheLastEntryAndTheTopRowTheFirst) {
    enterWith(kThree);
    tapRow(0);
    EXPECT_TRUE(waiting());
    // With three entries, row r names entry 2 - r: row 0 asks for e3 and row 2 for e1.
    EXPECT_EQ(lastBody(), replayRequest("e3"));
    // A failure status, so that no fight covers the journal when the next row is touched.
    answer(AnswerBuilder(1043, 1).bytes());
    tapRow(2);
    EXPECT_EQ(lastBody(), replayRequest("e1"));
}

TEST_F(JournalTest, EntriesOfOtherKindsSendNothing) {
    enterWith({{"x", "Sold a fork.", "1", 3}, {"y", "Tower floor.", "2", 11}, {"z", "Award.", "3", 5}});
    for (unsigned r = 0; r < 3; ++r) tapRow(r);
    // The single request is the list request sent on entering; none of the three touches added
    // one.
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_FALSE(waiting());
}

TEST_F(JournalTest, AReplayPlaysOverTheJournalAndLeavesItAsItWas) {
    JournalLayer* journal = enterWith(kThree);
    tapRow(2);
    ScriptContent fight;
    fight.messages = {{0, 1, 1, 0, 1}, {1, 4, 0, 0, 400}, {2, 8, 0, 0, 0}};
    answer(AnswerBuilder(1043, 0).raw(BuildFightScript(fight)).bytes());
    ASSERT_NE(fightOver(journal), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceReplay);
    // Lets the short fight play to its end, after which it must remove itself from the journal
    // without any touch.
    advance(120);
    EXPECT_EQ(fightOver(journal), nullptr);
    EXPECT_EQ(screen<JournalLayer>(), journal);
    EXPECT_EQ(journal->entries().size(), 3u);
    EXPECT_EQ(journal->children().size(), 3u) << "the frame, the back button and the table; nothing else";
}

TEST_F(JournalTest, AFailedOrCutShortReplayChangesNothing) {
    JournalLayer* journal = enterWith(kThree);
    const size_t children = journal->children().size();
    // Set to something other than the replay source beforehand, so the check in the loop can tell
    // whether a failed replay overwrote it.
    Singleton<GameData>::getInstance()->setSource(kFightSourceChallenge);
    // The first answer fails by its status and shows no box. The second has the status of success
    // but ends after one string, so it can only fail while the script is being read.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string box; // a cut answer says it was lost
    } cases[] = {{AnswerBuilder(1043, 2).bytes(), "<none>"},
                 {AnswerBuilder(1043, 0).str("100158").bytes(), LoadText(156)}};
    for (const Case& c : cases) {
        tapRow(1);
        answer(c.bytes);
        EXPECT_EQ(fightOver(journal), nullptr);
        EXPECT_EQ(messageText(), c.box);
        // Nothing besides the box, if any (the cut answer comes last: its box ends the session).
        EXPECT_EQ(journal->children().size(), children + (c.box == "<none>" ? 0 : 1));
        EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceChallenge);
    }
}

TEST_F(JournalTest, BackReturnsToTheHub) {
    enterWith(kThree);
    back();
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

} // namespace
} // namespace contesttest
