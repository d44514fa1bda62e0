// The fight settlement: its buttons by source, the claim and add-friend requests and answers, the
// result text, and closing (with the chat address restored for chat fights).
#include "FightSceneSupport.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/SendPackage.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/base/MainQueue.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/text/Label.h"
#include "stage/ui/MenuItem.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace {

using fighttest::FightSceneTest;

// A language file holding `texts` (every other id empty).
std::vector<uint8_t> LanguageFile(const std::map<int, std::string>& texts) {
    // The file is a table of two-byte offsets, one per text id, followed by the texts, each ended
    // by a zero byte. Offsets count from the start of the text area, not of the file. Ids missing
    // from the map keep offset 0, the single zero byte placed there first. With 221 as the first
    // id, its text gets offset 1; "Won %d coins" takes 12 bytes and its zero, so the next text
    // starts at 14.
    std::vector<uint8_t> offsets(2 * kLanguageTextCount), area{0}; // offset 0: the empty text
    for (auto& [id, text] : texts) {
        const size_t at = area.size();
        // The low byte goes first, and two bytes hold offsets up to 65535, so the texts together
        // have to stay below that size.
        offsets[2 * id] = static_cast<uint8_t>(at & 0xFF);
        offsets[2 * id + 1] = static_cast<uint8_t>(at >> 8);
        area.insert(area.end(), text.begin(), text.end());
        area.push_back(0);
    }
    offsets.insert(offsets.end(), area.begin(), area.end());
    return offsets;
}

std::vector<uint8_t> Answer(short command, short status, const std::function<void(WriteBuffer*)>& body = {}) {
    // Builds the bytes of a server answer. The commands follow the requests used here plus 1000: a
    // claim goes out as 48 and is answered as 1048, a friend request as 46 and 1046. Without a
    // body callback the answer carries just its command and status.
    SendPackage p(64, kEndianBig);
    p.SetCommand(command);
    p.SetStatus(status);
    if (body) body(p.GetBuffer());
    unsigned char* data = p.GetData();
    // The bytes are copied into the vector while the package still exists, so the result doesn't
    // depend on the package's own memory.
    return {data, data + p.GetDataSize()};
}

class SettlementTest : public FightSceneTest {
protected:
    // The language file has to be complete before the strings are loaded again, and the fake
    // client has to be in place before a settlement sends anything. The user id and token set here
    // are the first two strings the request checks expect.
    void SetUp() override {
        FightSceneTest::SetUp();
        const std::string dir = stage::FileUtils::instance().assetRoot() + "/lang";
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> lang = LanguageFile({{221, "Won %d coins"},
                                                  {222, "Lost %d coins"},
                                                  {223, "Faction boss beaten: %d"},
                                                  {224, "Faction boss won: %d"},
                                                  {261, "Friend request refused"},
                                                  {283, "Nothing to claim"}});
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before InitString below loads the strings.
        std::ofstream(dir + "/res_lang0.txt", std::ios::binary)
            .write(reinterpret_cast<const char*>(lang.data()), static_cast<std::streamsize>(lang.size()));
        ReleaseString();
        InitString();
        http = std::make_shared<stage::FakeHttpClient>();
        stage::HttpClient::setShared(http);
        HttpConnect::getInstance()->setHttpUrl("http://127.0.0.1:9/vskkavServer/servlet/KavScheduleServlet");
        UserInfo::qelId = "Q-17";
        UserInfo::token = "tok";
        UserInfo::serverIP = "127.0.0.1";
        UserInfo::chatServerPost = "8082";
        // These flags influence which result text the settlement shows, so they start cleared and
        // a test sets what it needs before opening.
        data()->setUpgrade(false);
        data()->setIsGang(false);
        data()->setisGoodsDrop(false);
    }
    // Queued work is drained first, while the fixture's objects still exist. Then the connection
    // forgets its target and the shared fake client is removed, so neither carries over into the
    // next test. The base class is torn down last, in reverse of SetUp.
    void TearDown() override {
        stage::MainQueue::instance().drain();
        HttpConnect::getInstance()->forgetTarget(HttpConnect::getInstance()->getTarget());
        stage::HttpClient::setShared(nullptr);
        ReleaseString();
        InitString();
        FightSceneTest::TearDown();
    }

    // Decodes a fight of `source` and opens its settlement on the requesting screen.
    FightSettlementLayer* open(FightSource source, ScriptContent content = {}) {
        // The fight is decoded before the settlement is created, because the buttons and the
        // result text depend on the decoded source and content. The pointer returned is a plain
        // one that stays usable only while the settlement is on the screen; tests that close it
        // hold a WeakRef instead.
        decode(content, source);
        FightSettlementLayer* settlement = FightSettlementLayer::create();
        requester->addChild(settlement, FightLayer::kOverlayZOrder);
        frames(1);
        return settlement;
    }
    // Gathers the tags of the menu items at any depth below root. Being a set, it holds a repeated
    // tag once, so several untagged items would all show up as the single value -1.
    std::set<int> buttonTags(stage::Node* root) {
        std::set<int> tags;
        collect(root, tags);
        return tags;
    }
    void collect(stage::Node* node, std::set<int>& tags) {
        for (stage::Node* child : node->children()) {
            if (dynamic_cast<stage::MenuItem*>(child)) tags.insert(child->tag());
            collect(child, tags);
        }
    }
    // Walks the tree depth first, so a label's text comes before the texts of the nodes beneath
    // it. The walk is held in a std::function because it has to call itself.
    std::vector<std::string> texts(stage::Node* root) {
        std::vector<std::string> out;
        std::function<void(stage::Node*)> walk = [&](stage::Node* n) {
            for (stage::Node* c : n->children()) {
                if (auto* label = dynamic_cast<stage::Label*>(c)) out.push_back(label->string());
                walk(c);
            }
        };
        walk(root);
        return out;
    }
    // The whole text has to match; a label that merely contains it does not count.
    bool shows(stage::Node* root, const std::string& text) {
        for (const std::string& t : texts(root)) {
            if (t == text) return true;
        }
        return false;
    }
    // Root's own frame is not looked at. For the claim button this means the picture has to belong
    // to a node below the menu item.
    bool showsFrame(stage::Node* root, const std::string& frame) {
        for (stage::Node* c : root->children()) {
            if (c->inspectFrame() == frame || showsFrame(c, frame)) return true;
        }
        return false;
    }
    // Taps the settlement's item with `tag`.
    void press(FightSettlementLayer* settlement, int tag) {
        stage::Node* item = findTag(settlement, tag);
        // A failed ASSERT leaves just this helper, which avoids tapping a null node; the calling
        // test itself goes on.
        ASSERT_NE(item, nullptr) << tag;
        tapNode(item);
    }
    // The body fields of the last request: its command and its strings and chars in order.
    std::unique_ptr<ReadBuffer> lastBody(short* command) {
        // The reader is returned positioned at the first body field, after a header of four shorts
        // of which the second is the command. Without a request the reader is empty and the
        // command is left untouched, which is why callers set it to 0 beforehand.
        auto in = std::make_unique<ReadBuffer>(0, kEndianBig);
        const stage::HttpRequest* request = http->lastRequest();
        if (!request) return in;
        in->Attach(request->body.data(), static_cast<uint32_t>(request->body.size()));
        // Each read moves the reader on by two bytes, so the values that aren't needed still have
        // to be read, in this order.
        in->GetShort();
        *command = in->GetShort();
        in->GetShort();
        in->GetShort();
        return in;
    }
    void answer(const std::vector<uint8_t>& bytes) {
        // The oldest open request gets the answer, so with several open ones they are served in
        // the order they were sent. The frame afterwards lets the screen react before the test
        // looks at it.
        ASSERT_TRUE(http->respondNow(*http->oldestUnanswered(), stage::FakeHttpClient::ok(bytes)));
        frames(1);
    }

    std::shared_ptr<stage::FakeHttpClient> http;
};

// ---- Buttons by source -------------------------------------------------------------------------

struct ButtonCase {
    // The boss and friend challenge sources offer the claim button alone, while challenge, rank
    // and chat have four more. The claim byte is 0 for a boss fight and 1 for the other four
    // sources.
    FightSource source;
    std::set<int> tags; // tagged buttons besides the back button (tag -1)
    char claimByte;     // the last field of the claim request
    const char* claimPicture;
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "source " << c.source; }
};

class SettlementButtons : public SettlementTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SettlementButtons, ShowTheSetOfTheSourceAndClaimWithItsByte) {
    const ButtonCase& c = GetParam();
    FightSettlementLayer* settlement = open(c.source);
    std::set<int> expected = c.tags;
    // The back button has no tag of its own, so it appears in the gathered set as the invalid tag.
    expected.insert(stage::Node::kInvalidTag); // the back button
    EXPECT_EQ(buttonTags(settlement), expected);
    EXPECT_TRUE(showsFrame(findTag(settlement, FightSettlementLayer::kClaimTag), c.claimPicture));

    press(settlement, FightSettlementLayer::kClaimTag);
    // The waiting node shows that the tap started a request; it is still there because no answer
    // has been given.
    EXPECT_NE(settlement->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    short command = 0;
    std::unique_ptr<ReadBuffer> body = lastBody(&command);
    EXPECT_EQ(command, 48);
    // Fields have to be read in the order they were written: user id, token, then the claim byte.
    // The final check for zero remaining bytes catches an extra field that the reads alone would
    // miss.
    EXPECT_EQ(body->GetString(), "Q-17");
    EXPECT_EQ(body->GetString(), "tok");
    EXPECT_EQ(body->GetChar(), c.claimByte);
    EXPECT_EQ(body->GetRemaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sources, SettlementButtons,
                         ::testing::Values(ButtonCase{kFightSourceBoss, {49}, 0, "award.png"},
                                           ButtonCase{kFightSourceFriendChallenge, {49}, 1, "award.png"},
                                           ButtonCase{kFightSourceChallenge, {49, 50, 51, 52, 53}, 1, "shengli4.png"},
                                           ButtonCase{kFightSourceRank, {49, 50, 51, 52, 53}, 1, "shengli4.png"},
                                           ButtonCase{kFightSourceChat, {49, 50, 51, 52, 53}, 1, "shengli4.png"}));

// ---- Claim and add friend ----------------------------------------------------------------------

TEST_F(SettlementTest, AClaimedRewardShowsTheServerTextAndItsOkCloses) {
    // A WeakRef does not keep the settlement alive, so it turns false once the layer is gone. That
    // is how the end of this test sees the closing.
    stage::WeakRef<FightSettlementLayer> settlement(open(kFightSourceChallenge));
    press(settlement.get(), FightSettlementLayer::kClaimTag);
    // The text contains a percent sign on purpose: server text has to reach the box as it is and
    // not be used as a format string.
    answer(Answer(1048, 0, [](WriteBuffer* b) { b->Write("You got 30 gold, 100%!"); }));
    ASSERT_TRUE(settlement);
    EXPECT_EQ(settlement.get()->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    stage::Node* box = settlement.get()->getChildByTag(BaseLayer::kMessageBoxTag);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(shows(box, "You got 30 gold, 100%!"));
    // The OK handler is called directly instead of tapping the box, and the frame after it gives
    // the removal time to take effect.
    settlement.get()->onMessageBoxOkClick(nullptr);
    frames(1);
    EXPECT_FALSE(settlement);
}

// Each case presses the button with the given tag, then feeds in one prepared answer. Status 2 to
// a claim shows language text 283 and a refused friend request shows text 261; neither text is in
// the answer itself. Status 5, or an answer with a command that doesn't belong to the claim, opens
// no box.
struct AnswerCase {
    const char* name;
    int tag;
    std::vector<uint8_t> answer;
    const char* boxText; // null: no box
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class SettlementAnswer : public SettlementTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SettlementAnswer, ShowsWhatTheAnswerSays) {
    const AnswerCase& c = GetParam();
    FightSettlementLayer* settlement = open(kFightSourceChallenge);
    press(settlement, c.tag);
    answer(c.answer);
    stage::Node* box = settlement->getChildByTag(BaseLayer::kMessageBoxTag);
    // For these cases the missing box is the whole expectation, so the test returns before the
    // checks that need one.
    if (!c.boxText) {
        EXPECT_EQ(box, nullptr);
        return;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(shows(box, c.boxText));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettlementAnswer,
                         ::testing::Values(AnswerCase{"claim_nothing_left", 49, Answer(1048, 2), "Nothing to claim"},
                                           AnswerCase{"claim_other_status", 49, Answer(1048, 5), nullptr},
                                           AnswerCase{"friend_added", 51,
                                                      Answer(1046, 0,
                                                             [](WriteBuffer* b) {
                                                                 // The added-friend answer starts with a char, and
                                                                 // the text follows it. Passed through a printf-style
                                                                 // call, the %s and %n would read arguments that
                                                                 // aren't there, so the text must come out unchanged.
                                                                 b->Write(static_cast<char>(0));
                                                                 b->Write("Request sent %s%n");
                                                             }),
                                                      "Request sent %s%n"},
                                           AnswerCase{
                                               "friend_refused", 51,
                                               Answer(1046, 3, [](WriteBuffer* b) { b->Write(static_cast<char>(1)); }),
                                               "Friend request refused"},
                                           AnswerCase{"unexpected_command", 49,
                                                      Answer(1114, 0, [](WriteBuffer* b) { b->Write("x"); }), nullptr}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(SettlementTest, AddFriendSendsTheOpponentsId) {
    ScriptContent content;
    // The opponent is the right side of the fight. Its id differs from the user's own "Q-17", so
    // sending the wrong one would show.
    content.rightId = "200345";
    FightSettlementLayer* settlement = open(kFightSourceChallenge, content);
    press(settlement, FightSettlementLayer::kAddFriendTag);
    short command = 0;
    std::unique_ptr<ReadBuffer> body = lastBody(&command);
    EXPECT_EQ(command, 46);
    EXPECT_EQ(body->GetString(), "Q-17");
    EXPECT_EQ(body->GetString(), "tok");
    EXPECT_EQ(body->GetString(), "200345");
    EXPECT_EQ(body->GetRemaining(), 0u);
}

// ---- Result text -------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    FightSource source;
    bool gang;
    int isLost;
    std::optional<std::string> upgrade;
    std::optional<std::string> goods;
    const char* text;
    const char* logo;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class SettlementText : public SettlementTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SettlementText, ShowsTheResultOfTheFight) {
    const TextCase& c = GetParam();
    ScriptContent content;
    content.isLost = c.isLost;
    content.winAmount = 6;
    content.loseAmount = 4;
    content.upgradeText = c.upgrade;
    // Goods are passed on for the boss source; for the others the field keeps its default.
    if (c.source == kFightSourceBoss) content.goodsDrop = c.goods;
    // This has to come before open, since the text is already in place when open returns.
    data()->setIsGang(c.gang);
    FightSettlementLayer* settlement = open(c.source, content);
    // The text is checked in two places, in the stored fight data and on a label, so the two can't
    // drift apart.
    EXPECT_EQ(data()->getUpgradeStr(), c.text);
    EXPECT_TRUE(shows(settlement, c.text));
    EXPECT_TRUE(showsFrame(settlement, c.logo));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettlementText,
    ::testing::Values(
        TextCase{"won", kFightSourceChallenge, false, 0, {}, {}, "Won 6 coins", "winlogo.png"},
        TextCase{"lost", kFightSourceChallenge, false, 1, {}, {}, "Lost 4 coins", "loselogo.png"},
        TextCase{"faction_boss_won",
                 kFightSourceBoss,
                 true,
                 0,
                 {},
                 std::optional<std::string>(),
                 "Faction boss beaten: 6",
                 "winlogo.png"},
        TextCase{"faction_boss_lost",
                 kFightSourceBoss,
                 true,
                 1,
                 {},
                 std::optional<std::string>(),
                 "Faction boss won: 4",
                 "loselogo.png"},
        TextCase{"gang_flag_outside_boss", kFightSourceChallenge, true, 1, {}, {}, "Lost 4 coins", "loselogo.png"},
        TextCase{"boss_goods",
                 kFightSourceBoss,
                 false,
                 0,
                 {},
                 std::optional<std::string>("A broom dropped"),
                 "A broom dropped",
                 "winlogo.png"},
        TextCase{"level_up_with_percent",
                 kFightSourceChallenge,
                 false,
                 0,
                 std::string("Level 12! +10% %s%n"),
                 {},
                 "Level 12! +10% %s%n",
                 "winlogo.png"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(SettlementTest, ALevelUpTextBlinksAndTheLevelUpPlaysTwiceThenFades) {
    ScriptContent content;
    content.upgradeText = "Level up!";
    FightSettlementLayer* settlement = open(kFightSourceChallenge, content);
    stage::Node* label = nullptr;
    stage::Node* flash = nullptr;
    // Both nodes are recognised by what they show: the label by its text and the animation by the
    // start of its picture's name. The search looks at direct children only.
    for (stage::Node* c : settlement->children()) {
        if (c->inspectText() == "Level up!") label = c;
        if (c->inspectFrame().rfind("shengjitx0", 0) == 0) flash = c;
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->position(), stage::Vec2(240, 600));
    // The list starts with the picture already showing and grows when it changes, so it records
    // the sequence without depending on how many frames each picture stays.
    std::vector<std::string> shown{flash->inspectFrame()};
    bool dimmed = false;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        if (flash->inspectFrame() != shown.back()) shown.push_back(flash->inspectFrame());
        // Blinking is noted if the label is below full opacity in at least one frame; it may be
        // fully visible again by the time the loop ends.
        dimmed = dimmed || label->opacity() < 255;
    }
    EXPECT_TRUE(dimmed);
    std::vector<std::string> expected;
    // i % 6 + 1 runs from 1 to 6 twice: i = 5 gives picture 6 and i = 6 gives picture 1 again.
    // Neighbouring entries always differ, so the recording above misses none of them.
    for (int i = 0; i < 12; ++i) expected.push_back("shengjitx0" + std::to_string(i % 6 + 1) + ".png");
    EXPECT_EQ(shown, expected);
    // By now 150 frames have run since the search, enough for both rounds and the fade that
    // follows them.
    frames(60);
    EXPECT_EQ(flash->opacity(), 0);
}

// ---- Closing -----------------------------------------------------------------------------------

TEST_F(SettlementTest, FightAgainFromAScreenWithoutThatRequestSendsNothingAndCloses) {
    // The requesting screen of the fixture is not a challenge screen, so there is nobody to ask
    // for another fight. The settlement has to close all the same, and the request list stays
    // empty for the whole test, opening included.
    stage::WeakRef<FightSettlementLayer> settlement(open(kFightSourceChallenge));
    press(settlement.get(), FightSettlementLayer::kFightAgainTag);
    frames(1);
    EXPECT_FALSE(settlement);
    EXPECT_TRUE(http->requests().empty());
}

// A challenge screen over which the fight was fought, its list answered with one opponent.
class FightAgainTest : public SettlementTest {
protected:
    ChallengeLayer* challengeScreen() {
        ChallengeLayer* screen = ChallengeLayer::create();
        scene->addChild(screen);
        // The screen's list request has to be out before answer is called, since answer replies to
        // a request that is already waiting.
        frames(1);
        answer(Answer(1044, 0, [](WriteBuffer* b) {
            // The list starts with its count, here 1, then the opponent's fields in order. The
            // casts matter: the type passed to Write decides how many bytes are written, so a
            // plain 1 would go out as an int and shift all that follows.
            b->Write(static_cast<char>(1));
            b->Write("300001");
            b->Write("Opponent");
            b->Write(static_cast<char>(12));
            b->Write(static_cast<char>(0));
            for (int i = 0; i < 4; ++i) b->Write(static_cast<short>(10 + i));
            b->Write(3);
            b->Write(7);
        }));
        return screen;
    }
    // Unlike open, this puts the settlement on the given screen instead of the fixture's
    // requester, so that pressing fight again can reach the challenge screen beneath it.
    FightSettlementLayer* openOver(stage::Node* screen) {
        decode(ScriptContent{}, kFightSourceChallenge);
        FightSettlementLayer* settlement = FightSettlementLayer::create();
        screen->addChild(settlement, FightLayer::kOverlayZOrder);
        frames(1);
        return settlement;
    }
};

TEST_F(FightAgainTest, AskTheChallengeScreenForTheSameOpponentAgain) {
    ChallengeLayer* screen = challengeScreen();
    ASSERT_EQ(screen->challengedList().size(), 1u);
    // Touching the row selects the opponent. The size check above makes sure that row 0 exists,
    // and without this touch no request would go out, as the next test shows.
    screen->cellTouched(screen->tableView(), screen->tableView()->cellAtIndex(0));
    stage::WeakRef<FightSettlementLayer> settlement(openOver(screen));
    // The list request is already among the requests, so the test compares with the count before
    // the press rather than with zero.
    const size_t before = http->requests().size();
    press(settlement.get(), FightSettlementLayer::kFightAgainTag);
    frames(1);
    EXPECT_FALSE(settlement);
    ASSERT_EQ(http->requests().size(), before + 1);
    short command = 0;
    std::unique_ptr<ReadBuffer> body = lastBody(&command);
    EXPECT_EQ(command, 114);
    EXPECT_EQ(body->GetString(), "Q-17");
    EXPECT_EQ(body->GetString(), "tok");
    // This is the id from the list answer, not one from the decoded fight, so the request follows
    // the row that was touched.
    EXPECT_EQ(body->GetString(), "300001");
}

// The list does hold an opponent here, but no row was touched. The settlement closes as usual and
// the request count stays where it was.
TEST_F(FightAgainTest, WithNoOpponentSelectedNothingIsSent) {
    ChallengeLayer* screen = challengeScreen();
    stage::WeakRef<FightSettlementLayer> settlement(openOver(screen));
    const size_t before = http->requests().size();
    press(settlement.get(), FightSettlementLayer::kFightAgainTag);
    frames(1);
    EXPECT_FALSE(settlement);
    EXPECT_EQ(http->requests().size(), before);
}

TEST_F(SettlementTest, TheRoleButtonOpensTheOpponentsRoleOverTheSettlement) {
    ScriptContent content;
    content.rightId = "200345";
    FightSettlementLayer* settlement = open(kFightSourceChallenge, content);
    press(settlement, FightSettlementLayer::kRoleTag);
    // The role screen is searched by type among the direct children, which also proves it was
    // opened on the settlement and not on the screen below.
    RoleLayer* role = nullptr;
    for (stage::Node* child : settlement->children()) {
        if (auto* r = dynamic_cast<RoleLayer*>(child)) role = r;
    }
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->otherUserID, "200345");
    EXPECT_EQ(role->mode(), RoleLayer::kOtherRole);
}

// The chat address is expected after a chat fight is closed with back or close. Fight again closes
// the settlement too but leaves the address alone, even for the chat source.
struct CloseCase {
    const char* name;
    FightSource source;
    int tag;
    bool chatAddress; // the transport points at the chat server afterwards
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class SettlementClose : public SettlementTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SettlementClose, UncoversTheRequestingScreen) {
    const CloseCase& c = GetParam();
    stage::WeakRef<FightSettlementLayer> settlement(open(c.source));
    // The back button carries no tag that press could find it by, so its callback is called
    // directly.
    if (c.tag == stage::Node::kInvalidTag)
        settlement.get()->menubreakCallback(nullptr);
    else
        press(settlement.get(), c.tag);
    frames(1);
    EXPECT_FALSE(settlement);
    // Comparing two booleans checks both directions: the chat cases must have switched the
    // address, and the others must not have.
    EXPECT_EQ(HttpConnect::baseRequestURL == SupportServerURL(), c.chatAddress);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettlementClose,
                         ::testing::Values(CloseCase{"back", kFightSourceChallenge, stage::Node::kInvalidTag, false},
                                           CloseCase{"close", kFightSourceRank, 53, false},
                                           CloseCase{"chat_back", kFightSourceChat, stage::Node::kInvalidTag, true},
                                           CloseCase{"chat_close", kFightSourceChat, 53, true},
                                           CloseCase{"chat_fight_again", kFightSourceChat, 50, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
