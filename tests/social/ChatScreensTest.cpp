// The chat hall and a chat room through the screen harness: the hall's rooms and their
// population words, entering and the failures that lead back, the room's messages with their
// limits and tabs, selecting a player, the owner's kick, sending, polling and when it is held
// back, the challenge, and the add-friend popup whose answer reaches it while the room polls.
#include "SocialScreenSupport.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/entry/LogingLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/ChatLayer.h"
#include "scenes/social/ChatRoomLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "stage/ui/MenuItem.h"

namespace socialtest {
namespace {

// Chat screens are driven by hand-built answer packets handed to a fake HTTP client, then judged
// by the requests they send and the nodes they draw. Messages and Hall turn plain rows into answer
// bytes, and enterRoom brings a room as far as its first answered poll. A poll and another request
// can be waiting together, so answerCommand finds its request by command number, while
// answerLatest takes the newest. An answer has the request's number plus 1000, as 306 and 1306. It
// takes effect when a frame runs, so checks come after frames(), and time for the polls is moved
// on by advance().
struct Msg {
    int channel = 1;
    std::string sender, nickname, text;
    int sex = 1, vip = 0, badge = 0;
};

// The nickname is the sender with an N in front, so a test can look for "N201" on screen and know
// it did not find the id. Sex, vip and badge keep the defaults of Msg; a test that needs others
// sets them on the result.
Msg From(const std::string& sender, const std::string& text, int channel = 1) {
    return Msg{channel, sender, "N" + sender, text};
}

// The order of the writes is the layout the room reads: count, population, then channel, sender,
// nickname, sex, vip, badge and text for each message. The population stands apart from the
// messages, so an empty list still carries one. The count takes a single byte, which limits how
// many messages a test can put in one answer.
std::vector<uint8_t> Messages(const std::vector<Msg>& msgs, int population = 3) {
    AnswerBuilder a(1306, 0);
    a.i8(int(msgs.size())).i8(population);
    for (const Msg& m : msgs) a.i8(m.channel).str(m.sender).str(m.nickname).i8(m.sex).i8(m.vip).i8(m.badge).str(m.text);
    return a.bytes();
}

struct RoomRow {
    int id, population;
    std::string name, owner;
};

// Each room is written as id, a fixed 30, population, name and owner, after a leading 0 and the
// row count. The tests vary the rows but not the 0 or the 30.
std::vector<uint8_t> Hall(const std::vector<RoomRow>& rooms) {
    AnswerBuilder a(1301, 0);
    a.i16(0).i16(int(rooms.size()));
    for (const RoomRow& r : rooms) a.i16(r.id).i16(30).i16(r.population).str(r.name).str(r.owner);
    return a.bytes();
}

class ChatTest : public SocialScreenTest {
protected:
    ChatLayer* room() const { return screen<ChatLayer>(); }
    // A room entered straight (as the hall does), its first poll answered with `msgs`.
    ChatLayer* enterRoom(const std::vector<Msg>& msgs = {}, const std::string& owner = "999") {
        ChatLayer* chat = ChatLayer::create();
        HallRoomInf info;
        // The room gets its data before it is run, because this path skips the hall that would
        // otherwise supply it. The population of 2 differs from the 3 that Messages sends by
        // default, so a label showing 3 must come from the first poll's answer.
        info.roomId = 3;
        info.population = 2;
        info.roomName = "Tea House";
        info.ownerId = owner;
        chat->setRoomInf(info);
        run(chat);
        EXPECT_EQ(lastUrl(), kSupportUrl);
        EXPECT_EQ(lastBody(), RequestBytes(306, {kQelId, kToken}, {10}));
        // The newest request is answered, not the first one, since a test may enter a second room
        // while requests of an earlier screen are still on record. The frame after it delivers the
        // answer.
        net().respond(requestCount() - 1, stage::FakeHttpClient::ok(Messages(msgs)));
        frames(1);
        return room();
    }
    // Answers the oldest waiting request of `command` and runs the frame that delivers it.
    void answerCommand(short command, const std::vector<uint8_t>& bytes) {
        for (size_t i : net().unanswered()) {
            if (commandOf(i) == command) {
                ASSERT_TRUE(net().respond(i, stage::FakeHttpClient::ok(bytes)));
                frames(1);
                return;
            }
        }
        // FAIL and the ASSERT macros return from this helper and not from the test that called it.
        // A missing request is therefore reported here, and the test goes on to its next check.
        FAIL() << "no request " << command << " is waiting";
    }
    // Answers the newest request (older ones belong to screens that are gone).
    void answerLatest(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(net().respond(requestCount() - 1, stage::FakeHttpClient::ok(bytes)));
        frames(1);
    }
    // Each comparison adds 1 when it holds, so the sum is the number of unanswered requests of
    // that command. The tests use 0 for 306 as proof that polling is held back, and 1 as proof
    // that a poll has gone out.
    size_t waitingOf(short command) {
        size_t n = 0;
        for (size_t i : net().unanswered()) n += commandOf(i) == command;
        return n;
    }
    void touchRow(int i) {
        stage::TableView* table = room()->tableView();
        ASSERT_NE(table, nullptr);
        // Rows run from the top; the first rows are in view.
        float top = table->worldBoundingBox().maxY();
        // Row heights are asked of the data source one by one, so rows of different height are
        // still hit in the middle. With heights of 50, 60 and 40, row 2 would be touched 50 + 60 +
        // 20 = 130 below the top of the table.
        for (int k = 0; k < i; ++k) top -= table->dataSource()->cellSizeAt(table, unsigned(k)).height;
        const float h = table->dataSource()->cellSizeAt(table, unsigned(i)).height;
        tapAt(table->worldBoundingBox().midX(), top - h / 2);
        frames(1);
    }
    void press(int tag) {
        // Both the tag and the MenuItem type have to match, so another node that carries the same
        // tag number is passed over and the tap lands on a button.
        stage::Node* button = FindNode(
            room(), [tag](stage::Node* n) { return n->tag() == tag && dynamic_cast<stage::MenuItem*>(n) != nullptr; });
        ASSERT_NE(button, nullptr) << tag;
        tap(button);
        frames(1);
    }
    std::string selectedLabel() const { return room()->getChildByTag(ChatLayer::kSelectedTag)->inspectText(); }
};

// ---- The hall --------------------------------------------------------------------------------

TEST_F(ChatTest, TheHallListsItsRoomsWithTheirPopulationWords) {
    run(ChatRoomLayer::create());
    EXPECT_EQ(lastUrl(), kSupportUrl);
    EXPECT_EQ(lastBody(), RequestBytes(301, {kQelId, kToken}));
    // The populations sit on both sides of each change of word: 1 and 2 part text 331 from 332,
    // and 10 and 11 part 332 from 333. Moving a limit by one makes a case fail.
    struct Case {
        int population, text;
    } cases[] = {{0, 331}, {1, 331}, {2, 332}, {10, 332}, {11, 333}};
    std::vector<RoomRow> rows;
    for (const Case& c : cases)
        rows.push_back({int(rows.size()) + 1, c.population, "Room" + std::to_string(rows.size()), "0"});
    answer(Hall(rows));
    ChatRoomLayer* hall = screen<ChatRoomLayer>();
    ASSERT_NE(hall->tableView(), nullptr);
    EXPECT_EQ(hall->tableView()->rowCount(), 5u);
    for (const Case& c : cases) EXPECT_EQ(ChatRoomLayer::populationText(c.population), c.text) << c.population;
    // populationText was checked above by itself; this looks at what the rows really draw. Of the
    // five rooms just the one with 11 people gets word 333, so exactly one node may carry it.
    std::vector<stage::Node*> words;
    entrytest::CollectNodes(
        hall->tableView(), [](stage::Node* n) { return n->inspectText() == LoadText(333); }, words);
    EXPECT_EQ(words.size(), 1u);
    shoot("social-chat-hall");
}

TEST_F(ChatTest, TouchingARoomEntersItAndTheRoomTalksToTheSupportServer) {
    run(ChatRoomLayer::create());
    answer(Hall({{7, 2, "Bamboo", kQelId}, {8, 5, "Tea", "0"}}));
    ChatRoomLayer* hall = screen<ChatRoomLayer>();
    stage::Rect r = hall->tableView()->worldBoundingBox();
    // Rows of the hall are 66 high here: 66 passes the first row and 33 reaches the middle of the
    // second, so the touch lands 99 below the top. That is row 1, whose room number is 8; the
    // differing values show that the request carries the room's id and not the row's index.
    tapAt(r.midX(), r.maxY() - 66 - 33);
    frames(1);
    EXPECT_EQ(hall->chosenRoom(), 1);
    // The expected body is written out by hand so that the width of the room id is checked along
    // with its value: two strings, then 8 as a short. The lambda is called on the spot and gives
    // the finished bytes.
    EXPECT_EQ(lastBody(), [] {
        SendPackage p(64, kEndianBig);
        p.SetCommand(303);
        p.GetBuffer()->Write(kQelId.c_str());
        p.GetBuffer()->Write(kToken.c_str());
        p.GetBuffer()->Write(static_cast<short>(8));
        unsigned char* d = p.GetData();
        return std::vector<uint8_t>(d, d + p.GetDataSize());
    }());
    answer(AnswerBuilder(1303, 0).bytes());
    frames(1);
    ASSERT_NE(room(), nullptr);
    EXPECT_EQ(room()->getRoomInf().roomName, "Tea");
    EXPECT_EQ(lastUrl(), kSupportUrl) << "the room asks the support server though the hall went";
    EXPECT_EQ(lastCommand(), 306);
}

TEST_F(ChatTest, FailuresOfTheHallAreReadBeforeTheSceneChanges) {
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        std::string box;
        bool toHub;
    } cases[] = {
        {"1301 status 2", AnswerBuilder(1301, 2).bytes(), text(315), true},
        {"1301 status 3", AnswerBuilder(1301, 3).bytes(), text(316), true},
        {"1303 status 2", AnswerBuilder(1303, 2).bytes(), text(317), true},
        {"1303 status 3", AnswerBuilder(1303, 3).bytes(), text(318), false},
        {"1303 status 4", AnswerBuilder(1303, 4).bytes(), text(319), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(ChatRoomLayer::create());
        ChatRoomLayer* hall = screen<ChatRoomLayer>();
        // Byte 3 of an answer is the low byte of its command: 1303 is 0x0517 and gives 0x17, while
        // 1301 gives 0x15. Cases for 1303 first need a listed hall and a request to enter, because
        // the failure belongs to that second request. Cases for 1301 answer the hall's own list
        // request directly.
        if (c.answer[3] == (1303 & 0xFF)) {
            answerLatest(Hall({{1, 1, "One", "0"}}));
            hall->SendInRoomReq(1);
        }
        answerLatest(c.answer);
        // The hall must still be the running screen when the box is read; the change of scene
        // waits for the confirm below. Status 3 and 4 of 1303 do not lead to the hub, the other
        // three cases do.
        EXPECT_EQ(screen<ChatRoomLayer>(), hall) << "the box is shown on the hall";
        EXPECT_EQ(boxText(hall), c.box);
        confirm(hall);
        frames(1);
        EXPECT_EQ(screen<MainLayer>() != nullptr, c.toHub);
    }
    run(ChatRoomLayer::create());
    answerLatest(Hall({}));
    tap(FindFrame(screen<ChatRoomLayer>(), "fanhui.png"));
    frames(1);
    EXPECT_EQ(lastBody(), RequestBytes(302, {kQelId, kToken}));
    answerLatest(AnswerBuilder(1302, 0).bytes());
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
    EXPECT_EQ(HttpConnect::baseRequestURL.find("8124"), std::string::npos) << "the game server again";
}

TEST_F(ChatTest, AfterAFailureInTheHallTheLoginTalksToTheAccountServer) {
    // The account address is set to a value of its own, so the last check can tell it from the
    // game and support addresses. What it guards is an order: the login screen chooses its address
    // while the hall is going away, and the hall's leaving must not overwrite that choice.
    UserInfo::loginurl = "http://127.0.0.1:8122/vskkavAccount/servlet/AccountServlet";
    run(ChatRoomLayer::create());
    ChatRoomLayer* hall = screen<ChatRoomLayer>();
    failTransport();
    ASSERT_NE(hall->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    confirm(hall);
    frames(2);
    ASSERT_NE(screen<LogingLayer>(), nullptr);
    EXPECT_EQ(HttpConnect::baseRequestURL, UserInfo::loginurl) << "the hall going does not take the address back";
}

// ---- Messages --------------------------------------------------------------------------------

TEST_F(ChatTest, AnEmptyAnswerOnlyUpdatesThePopulation) {
    ChatLayer* chat = enterRoom();
    EXPECT_EQ(chat->getChildByTag(ChatLayer::kPopulationTag)->inspectText(), text(334) + ":3");
    // There is no table until a first message arrives, so code that uses tableView() has to expect
    // null in a silent room. Once there is one, an answer without messages changes the population
    // label and leaves the rows alone.
    EXPECT_EQ(chat->tableView(), nullptr);
    advance(5.0);
    answer(Messages({From("201", "hi")}, 4));
    ASSERT_NE(chat->tableView(), nullptr);
    advance(5.0);
    answer(Messages({}, 7));
    EXPECT_EQ(chat->getChildByTag(ChatLayer::kPopulationTag)->inspectText(), text(334) + ":7");
    EXPECT_EQ(chat->tableView()->rowCount(), 1u) << "the list stays";
}

TEST_F(ChatTest, EachListKeepsItsNewestHundred) {
    ChatLayer* chat = enterRoom();
    std::vector<Msg> first;
    // The first three, m0 to m2, go to channel 2 and the other 96 to channel 1. With the two that
    // follow, the full list reaches 101 and loses m0, so m1 is at its front. The private list
    // holds three and keeps m0, which shows that dropping from one list does not touch the other.
    for (int i = 0; i < 99; ++i) first.push_back(From("201", "m" + std::to_string(i), i < 3 ? 2 : 1));
    advance(5.0);
    answer(Messages(first));
    EXPECT_EQ(chat->history().all().size(), 99u);
    advance(5.0);
    answer(Messages({From("202", "m99"), From("203", "m100")}));
    ASSERT_EQ(chat->history().all().size(), 100u);
    EXPECT_EQ(chat->history().all().front().text, "m1") << "the 101st message pushed out the oldest";
    EXPECT_EQ(chat->history().privateOnes().size(), 3u) << "the private list drops only past its own hundred";
    EXPECT_EQ(chat->history().privateOnes().front().text, "m0");
    EXPECT_EQ(chat->tableView()->rowCount(), 100u);
}

TEST_F(ChatTest, ThePrivateTabShowsChannelTwoOnly) {
    ChatLayer* chat = enterRoom({From("0", "news", 0), From("201", "room", 1), From("202", "secret", 2)});
    EXPECT_EQ(chat->shown().size(), 3u);
    // The public tab shows all three channels, and the private tab narrows that to channel 2. Both
    // shown() and the drawn rows are checked, because a tab change has to rebuild the table as
    // well as the list behind it.
    press(ChatLayer::kPrivateTabTag);
    EXPECT_EQ(chat->tab(), ChatLayer::kPrivateTab);
    ASSERT_EQ(chat->shown().size(), 1u);
    EXPECT_EQ(chat->shown()[0].text, "secret");
    EXPECT_EQ(FindText(chat->tableView(), "room"), nullptr);
    EXPECT_NE(FindText(chat->tableView(), text(337)), nullptr);
    press(ChatLayer::kPublicTabTag);
    EXPECT_EQ(chat->shown().size(), 3u);
}

TEST_F(ChatTest, RowsShowTheChannelWordNameAndMarksAndOddServerValuesSafely) {
    // The text has percent signs and angle brackets, so it comes out changed if it is ever used as
    // a format string or read as markup.
    Msg vip = From("201", "%s%n<b>", 1);
    vip.vip = 1;
    vip.badge = 77; // no such picture: left out
    // Channel 9 is outside the 0 to 2 used by the other tests. A row for it still has to be drawn
    // with its text, and it must not stop the rows beside it.
    Msg odd = From("202", "odd", 9);
    ChatLayer* chat = enterRoom({vip, odd});
    stage::TableView* table = chat->tableView();
    EXPECT_NE(FindText(table, "%s%n<b>"), nullptr) << "shown as received";
    EXPECT_NE(FindText(table, text(336)), nullptr);
    EXPECT_NE(FindFrame(table, "vip2.png"), nullptr);
    EXPECT_EQ(FindFrame(table, "qian0077.png"), nullptr);
    EXPECT_NE(FindText(table, "odd"), nullptr);
    EXPECT_NE(FindFrame(table, "sex_men.png"), nullptr);
    shoot("social-chat-rows");
}

TEST_F(ChatTest, AVipWithABadgeAndALongNameHasTheNameScrolling) {
    Msg longName = From("201", "hello");
    longName.nickname = "AVeryLongNicknameIndeed";
    longName.vip = 1;
    longName.badge = 2;
    Msg shortName = From("202", "hi");
    shortName.vip = 1;
    shortName.badge = 2;
    ChatLayer* chat = enterRoom({longName, shortName});
    stage::TableView* table = chat->tableView();
    // Both senders have the vip mark and a badge, so the length of the name is the one difference
    // that matters: 23 letters scroll, while the four of "N202" stand still as plain text.
    std::vector<stage::Node*> banners;
    entrytest::CollectNodes(
        table, [](stage::Node* n) { return dynamic_cast<BroadcastMsg*>(n) != nullptr; }, banners);
    EXPECT_EQ(banners.size(), 1u) << "only the long name scrolls";
    EXPECT_NE(FindText(table, "N202"), nullptr);
    std::vector<stage::Node*> badges;
    // The picture name is "qian00" with the badge number put behind it unpadded: 2 gives
    // qian002.png, and 77 would give qian0077.png. Both rows show the badge, so a scrolling name
    // does not push it out.
    entrytest::CollectNodes(
        table, [](stage::Node* n) { return n->inspectFrame() == "qian002.png"; }, badges);
    EXPECT_EQ(badges.size(), 2u);
}

// ---- Selecting -------------------------------------------------------------------------------

TEST_F(ChatTest, OwnMessagesAndNewsSelectNobodyAndASecondTouchOpensTheRoleSheet) {
    ChatLayer* chat = enterRoom({From(kQelId, "mine"), From("0", "news", 0), From("201", "theirs")});
    touchRow(0);
    touchRow(1);
    // The value -1 means no row and "0" means no player. News also comes from sender "0", so the
    // id alone could not show that the touch was ignored; the row number settles it.
    EXPECT_EQ(chat->selectedRow(), -1);
    EXPECT_EQ(chat->selectedId(), "0");
    touchRow(2);
    EXPECT_EQ(chat->selectedRow(), 2);
    EXPECT_EQ(selectedLabel(), "N201");
    EXPECT_EQ(child<RoleLayer>(chat), nullptr);
    touchRow(2);
    RoleLayer* role = child<RoleLayer>(chat);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->otherUserID, "201");
    EXPECT_EQ(lastUrl(), kGameUrl) << "the role sheet asks the game server";
    // The role sheet needs the game server while the polls need the support server, and both go
    // through one transport address. The room therefore stops polling while the sheet is open. Six
    // seconds is more than one poll interval, so a timer left running would show up in the next
    // check.
    EXPECT_FALSE(chat->polling());
    advance(6.0);
    EXPECT_EQ(waitingOf(306), 0u) << "no poll under the role sheet";
    answer(AnswerBuilder(1010, 1).bytes());
    back();
    // Closing the sheet has to undo both changes: the polls start again and the address goes back
    // to the support server. Without the second, the next poll would go to the wrong server.
    frames(2);
    EXPECT_EQ(child<RoleLayer>(chat), nullptr);
    EXPECT_TRUE(chat->polling());
    EXPECT_EQ(HttpConnect::baseRequestURL, kSupportUrl);
}

TEST_F(ChatTest, ARowShowingAnotherPlayerAfterARebuildIsAFirstTouch) {
    ChatLayer* chat = enterRoom({From("201", "a0"), From("201", "a1"), From("202", "b-private", 2), From("201", "a3")});
    touchRow(0);
    EXPECT_EQ(chat->selectedId(), "201");
    // Row 0 is "a0" from 201 on the public tab and "b-private" from 202 on the private one.
    // Comparing row numbers alone would take the next touch for a second one and open the sheet of
    // 201, so the player in the row has to be compared too.
    press(ChatLayer::kPrivateTabTag);
    touchRow(0);
    EXPECT_EQ(chat->selectedId(), "202") << "the other player becomes selected";
    EXPECT_EQ(child<RoleLayer>(chat), nullptr) << "no role sheet of the one selected before";
}

TEST_F(ChatTest, OnlyTheOwnerIsOfferedTheKickAndActionsNeedAPlayer) {
    ChatLayer* guest = enterRoom({}, "999");
    EXPECT_EQ(FindFrame(guest, "chat_tiren.png"), nullptr);
    for (int tag : {ChatLayer::kChallengeTag, ChatLayer::kAddFriendTag}) {
        // With nobody selected, the button must give the hint and send nothing, so the request
        // count is taken before the press and compared after it. Hiding the box each time makes
        // sure the next round reads a new one.
        const size_t before = requestCount();
        press(tag);
        EXPECT_EQ(boxText(guest), text(338));
        EXPECT_EQ(requestCount(), before);
        guest->hideMessage();
    }
    ChatLayer* owner = enterRoom({From("201", "hello")}, kQelId);
    ASSERT_NE(FindFrame(owner, "chat_tiren.png"), nullptr);
    press(ChatLayer::kKickTag);
    EXPECT_EQ(boxText(owner), text(338));
    owner->hideMessage();
    touchRow(0);
    press(ChatLayer::kKickTag);
    EXPECT_EQ(lastUrl(), kSupportUrl);
    struct Case {
        int status;
        std::string box;
    } cases[] = {{0, text(330)}, {1, text(28)}, {2, text(327)}, {3, text(328)}, {4, text(329)}, {5, "<none>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The kick for status 0 was already pressed above, so the first round just answers it.
        // Later rounds clear the old box and press again. Status 5 has no text and leaves no box,
        // and polling goes on after each of these answers.
        if (c.status != 0) {
            owner->hideMessage();
            press(ChatLayer::kKickTag);
        }
        ASSERT_EQ(lastCommand(), 307);
        answerCommand(307, AnswerBuilder(1307, c.status).bytes());
        EXPECT_EQ(boxText(owner), c.box);
        EXPECT_TRUE(owner->polling());
    }
}

// ---- Sending and polling ---------------------------------------------------------------------

TEST_F(ChatTest, SendingTakesTheTabAndTheSelectionAndAsksForMessagesAfter) {
    ChatLayer* chat = enterRoom({From("201", "hi")});
    stage::EditBox* box = chat->inputBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text(52));
    press(ChatLayer::kSendTag);
    EXPECT_EQ(boxText(chat), text(53)) << "the hint is not sent";
    chat->hideMessage();
    touchRow(0);
    // The tab decides the channel of the message, and the private one sends 2. The selection made
    // on the public tab survives the change, so 201 is still the receiver in the body below.
    press(ChatLayer::kPrivateTabTag);
    box->setText("psst");
    press(ChatLayer::kSendTag);
    EXPECT_EQ(lastBody(), [] {
        SendPackage p(64, kEndianBig);
        p.SetCommand(305);
        p.GetBuffer()->Write(kQelId.c_str());
        p.GetBuffer()->Write(kToken.c_str());
        p.GetBuffer()->Write(static_cast<char>(2));
        p.GetBuffer()->Write("201");
        p.GetBuffer()->Write("psst");
        unsigned char* d = p.GetData();
        return std::vector<uint8_t>(d, d + p.GetDataSize());
    }());
    EXPECT_FALSE(chat->polling());
    // A success empties the input and asks for messages at once instead of waiting out the five
    // seconds, so the sender soon sees the new line. That poll stays unanswered here, which is why
    // the later rounds pick their request by command 305.
    answerCommand(305, AnswerBuilder(1305, 0).bytes());
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(lastCommand(), 306);
    EXPECT_TRUE(chat->polling());

    struct Case {
        int status;
        std::string shown;
    } cases[] = {{1, text(28)}, {2, text(315)}, {3, text(320)}, {7, text(324)}, {8, "<none>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        chat->hideMessage();
        // The text is set again for each round because the success above emptied the box. Each
        // failure also has to bring the polls back, or one refused message would leave the room
        // silent.
        box->setText("again");
        press(ChatLayer::kSendTag);
        answerCommand(305, AnswerBuilder(1305, c.status).bytes());
        EXPECT_EQ(boxText(chat), c.shown);
        EXPECT_TRUE(chat->polling());
    }
}

TEST_F(ChatTest, PollsComeEveryFiveSecondsAndAPollAnswerDoesNotRestartThemWhileHeldBack) {
    ChatLayer* chat = enterRoom({From("201", "hi")});
    // At 4.9 seconds nothing has gone out, and at 5.1 exactly one poll has, which places the
    // interval between the two.
    advance(4.9);
    EXPECT_EQ(waitingOf(306), 0u);
    advance(0.2);
    EXPECT_EQ(waitingOf(306), 1u);
    // A poll is out when the challenge is pressed; its answer comes back during the fight request.
    touchRow(0);
    press(ChatLayer::kChallengeTag);
    EXPECT_EQ(lastCommand(), 500);
    EXPECT_EQ(lastUrl(), kGameUrl);
    // This is the late answer of a poll sent before the challenge. Handling it must not start the
    // timer again, since the transport now serves the fight request; the six seconds after it show
    // that no new poll follows.
    answerCommand(306, Messages({}));
    EXPECT_FALSE(chat->polling());
    advance(6.0);
    EXPECT_EQ(waitingOf(306), 0u) << "no poll before the fight's answer";
    answerCommand(500, AnswerBuilder(1500, 0).raw(BuildFightScript(ScriptContent{})).bytes());
    ASSERT_NE(child<FightLayer>(chat), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceChat);
    advance(6.0);
    EXPECT_EQ(waitingOf(306), 0u) << "nor during the fight";

    // A refused challenge brings the polls back at once, on the support server.
    chat->removeChild(child<FightLayer>(chat), true);
    struct Case {
        int status;
        std::string box;
    } cases[] = {{1, text(28)}, {2, text(161)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        chat->hideMessage();
        // The request is sent directly instead of through the button. The player selected before
        // the fight is still selected, so no new touch is needed.
        chat->sendChallengeReq();
        answerCommand(500, AnswerBuilder(1500, c.status).bytes());
        EXPECT_EQ(boxText(chat), c.box);
        EXPECT_TRUE(chat->polling());
        EXPECT_EQ(HttpConnect::baseRequestURL, kSupportUrl);
    }
}

TEST_F(ChatTest, TheSettlementsCloseBringsThePollsBack) {
    ChatLayer* chat = enterRoom({From("201", "hi")});
    touchRow(0);
    press(ChatLayer::kChallengeTag);
    answerCommand(500, AnswerBuilder(1500, 0).raw(BuildFightScript(ScriptContent{})).bytes());
    FightSettlementLayer* settlement = nullptr;
    // The fight plays itself out frame by frame. The limit of 3600 frames turns a fight that does
    // not reach its settlement into a failed assertion below instead of an endless loop.
    for (int i = 0; i < 60 * 60 && !settlement; ++i) {
        frames(1);
        settlement = child<FightSettlementLayer>(chat);
    }
    ASSERT_NE(settlement, nullptr);
    frames(2);
    EXPECT_FALSE(chat->polling());
    tap(tagged(settlement, 53));
    frames(2);
    EXPECT_TRUE(chat->polling());
    EXPECT_EQ(HttpConnect::baseRequestURL, kSupportUrl);
}

TEST_F(ChatTest, TheAddFriendAnswerReachesThePopupThoughTheRoomPolledMeanwhile) {
    ChatLayer* chat = enterRoom({From("201", "hi")});
    touchRow(0);
    press(ChatLayer::kAddFriendTag);
    AddFriend* popup = child<AddFriend>(chat);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->zOrder(), ChatLayer::kAddFriendZ);
    EXPECT_EQ(lastBody(), RequestBytes(46, {kQelId, kToken, "201"}));
    // The request keeps the address it was sent with, so the transport can be turned back to the
    // support server while the answer is still out. Unlike the challenge, this lets the room go on
    // polling.
    EXPECT_EQ(lastUrl(), kGameUrl);
    EXPECT_EQ(HttpConnect::baseRequestURL, kSupportUrl) << "pointed back at once";
    EXPECT_TRUE(chat->polling());
    // The friend request is slow: the room polls before it is answered.
    advance(5.1);
    ASSERT_EQ(waitingOf(306), 1u);
    EXPECT_EQ(lastUrl(), kSupportUrl);
    // Two requests are now out and the newer one is answered first, so answers cannot be matched
    // by order of sending. Each must reach the layer that asked: the poll adds a second message to
    // the room, and the other puts a box on the popup.
    answerCommand(306, Messages({From("202", "later")}));
    answerCommand(46, AnswerBuilder(1046, 0).i8(1).bytes());
    EXPECT_EQ(boxText(popup), text(261)) << "the popup has its own answer";
    EXPECT_EQ(boxText(chat), "<none>");
    EXPECT_EQ(chat->history().all().size(), 2u) << "and the room its own";
    EXPECT_FALSE(waiting(popup));
}

TEST_F(ChatTest, BeingSentOutAndLeavingEndInTheHall) {
    ChatLayer* chat = enterRoom();
    advance(5.1);
    // Status 3 on a poll ends the stay: the box comes up and polling stops at once, so no further
    // answer can disturb it. The confirm then sends 304, the same request as leaving by choice.
    answerCommand(306, AnswerBuilder(1306, 3).bytes());
    EXPECT_EQ(boxText(chat), text(325));
    EXPECT_FALSE(chat->polling());
    confirm(chat);
    EXPECT_EQ(lastBody(), RequestBytes(304, {kQelId, kToken}));
    answerCommand(304, AnswerBuilder(1304, 0).bytes());
    frames(1);
    EXPECT_NE(screen<ChatRoomLayer>(), nullptr);

    chat = enterRoom();
    tap(FindFrame(chat, "fanhui.png"));
    frames(1);
    EXPECT_EQ(boxText(chat), text(339));
    confirm(chat);
    // A failed leave still ends in the hall, but first its text is shown on the room and has to be
    // confirmed. The request is found by command, as earlier screens may have left others waiting.
    answerCommand(304, AnswerBuilder(1304, 2).bytes());
    EXPECT_EQ(boxText(chat), text(317)) << "read before the hall comes";
    confirm(chat);
    frames(1);
    EXPECT_NE(screen<ChatRoomLayer>(), nullptr);
}

} // namespace
} // namespace socialtest
