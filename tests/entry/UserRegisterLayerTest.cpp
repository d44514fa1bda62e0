// The registration and character screen: the verify request on the chosen game server, the way
// straight to the hub, the character form, its requests and the answers' statuses.
#include "support/ScreenHarness.h"

#include "scenes/entry/LogingLayer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/text/LanguageResource.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/MenuItem.h"

namespace entrytest {
namespace {

// The host and port are those that SetUp stores in UserInfo, so a change there needs the same
// change here.
const std::string kGameUrl = "http://127.0.0.1:8123/vskkavServer/servlet/KavScheduleServlet";

class RegisterTest : public ScreenTest {
protected:
    // The account URL is set along with the game server's address, and the tests then expect the
    // requests at kGameUrl. The session strings and server id below come back in the expected
    // bodies, so they must match the literals in CreateRole() and NickName().
    void SetUp() override {
        ScreenTest::SetUp();
        UserInfo::loginurl = kAccountUrl;
        UserInfo::qelId = "u-9";
        UserInfo::token = "tok-9";
        UserInfo::serverId = 3;
        UserInfo::serverIP = "127.0.0.1";
        UserInfo::serverPost = "8123";
    }
    UserRegisterLayer* show() {
        run(UserRegisterLayer::create());
        return screen<UserRegisterLayer>();
    }
    // Enters the screen and answers the verify request with "no character yet".
    UserRegisterLayer* showForm() {
        // The answer carries 0 for no character, then VIP level 2 and chat port 8124. It makes the
        // layer send the name request at once, so a test that calls this still has command 122 to
        // answer.
        UserRegisterLayer* layer = show();
        answer(Answer(1120, 0).i8(0).i8(2).i32(8124));
        return layer;
    }
    // Tags 1 and 2 are the left and right boxes, 5 is the dice and 6 is the OK button.
    stage::MenuItem* item(int tag) {
        return dynamic_cast<stage::MenuItem*>(FindNode(screen<UserRegisterLayer>(), [&](stage::Node* n) {
            return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag;
        }));
    }
    bool onHub() const { return screen<MainLayer>() != nullptr; }
    // The body of command 121 as it should be.
    static std::vector<uint8_t> CreateRole(const std::string& name, int sex) {
        SendPackage p(128, kEndianBig);
        p.SetCommand(121);
        WriteBuffer* out = p.GetBuffer();
        // The order and types of the writes make up the body: four strings, the server id, the
        // name, then the sex. Write() is overloaded, so a changed argument type would change the
        // bytes.
        for (const char* s : {"0", "0", "u-9", "tok-9"}) out->Write(s);
        out->Write(3);
        out->Write(name.c_str());
        // The sex is sent twice, first as a single char and then as an int.
        out->Write(static_cast<char>(sex));
        out->Write(sex);
        // The bytes are copied into the returned vector before the package goes out of scope.
        unsigned char* data = p.GetData();
        return {data, data + p.GetDataSize()};
    }
    static std::vector<uint8_t> NickName() { return Request(122, {"0", "0", "u-9", "tok-9"}); }
};

TEST_F(RegisterTest, EnteringAsksTheChosenGameServerAndShowsNoForm) {
    UserRegisterLayer* layer = show();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(logged("all init finish, start server list"));
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(lastUrl(), kGameUrl);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(120, {"0", "0", "u-9", "tok-9"}, {3})));
    // The waiting overlay is the only child, because the form is not built before the answer says
    // that there is no character.
    EXPECT_EQ(layer->childCount(), 1u);
    EXPECT_NE(layer->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    EXPECT_EQ(layer->nameBox(), nullptr);
}

TEST_F(RegisterTest, AnAccountWithACharacterGoesStraightToTheHub) {
    show();
    answer(Answer(1120, 0).i8(1).i8(4).i32(8125));
    EXPECT_EQ(UserInfo::VIPLevel, 4);
    EXPECT_EQ(UserInfo::chatServerPost, "8125");
    frames(1);
    EXPECT_TRUE(onHub());
    // Request 0 is the verify request, so the check starts at 1. The hub may send requests of its
    // own, which is why the command byte is compared and not the number of requests.
    for (size_t i = 1; i < requestCount(); ++i) EXPECT_NE(body(i).at(3), 122) << "no character form is asked for";
}

TEST_F(RegisterTest, WithoutACharacterTheFormIsBuiltAndANameIsAskedFor) {
    UserRegisterLayer* layer = showForm();
    EXPECT_EQ(UserInfo::chatServerPost, "8124");
    EXPECT_EQ(UserInfo::VIPLevel, 2);
    // The second request is sent by the form itself as soon as it is built, without a tap on the
    // dice.
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(Hex(lastBody()), Hex(NickName()));
    EXPECT_EQ(lastUrl(), kGameUrl);
    EXPECT_NE(layer->getChildByTag(BaseLayer::kWaitingTag), nullptr);

    // The layout.
    EXPECT_NE(FindFrame(layer, "title_13.png"), nullptr);
    // This local name hides the fixture's frames() for the rest of the test.
    std::vector<stage::Node*> frames;
    CollectNodes(
        layer, [](stage::Node* n) { return n->inspectFrame() == "Pictureframe.png"; }, frames);
    ASSERT_EQ(frames.size(), 2u);
    // The left picture is expected first, so the check depends on the order in which
    // CollectNodes() finds the nodes.
    EXPECT_EQ(frames[0]->position(), stage::Vec2(140, 550));
    EXPECT_EQ(frames[1]->position(), stage::Vec2(340, 550));
    EXPECT_EQ(FindFrame(layer, "touxiang01.png")->position(), stage::Vec2(140, 550));
    EXPECT_EQ(FindFrame(layer, "touxiang13.png")->position(), stage::Vec2(340, 550));
    stage::Node* left = FindText(layer, LoadText(1));
    stage::Node* right = FindText(layer, LoadText(2));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // With its anchor at the right edge, the label ends at 130, ten points before the box at 140.
    // The right label keeps the same gap, 330 to 340.
    EXPECT_EQ(left->position(), stage::Vec2(130, 430));
    EXPECT_EQ(left->anchorPoint(), stage::Vec2(1, 0.5f));
    EXPECT_EQ(right->position(), stage::Vec2(330, 430));
    EXPECT_EQ(item(1)->position(), stage::Vec2(140, 430));
    EXPECT_EQ(item(2)->position(), stage::Vec2(340, 430));
    EXPECT_EQ(item(2)->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_EQ(item(5)->position(), stage::Vec2(410, 320));
    EXPECT_NE(FindFrame(item(5), "dice.png"), nullptr);
    EXPECT_EQ(item(6)->position(), stage::Vec2(240, 232));
    EXPECT_NE(FindFrame(item(6), "queding.png"), nullptr);
    EXPECT_EQ(FindText(layer, LoadText(264))->position(), stage::Vec2(120, 320));
    EXPECT_EQ(FindFrame(layer, "nickname.png")->position(), stage::Vec2(290, 320));
    stage::EditBox* name = layer->nameBox();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->position(), stage::Vec2(205, 321));
    EXPECT_EQ(name->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_EQ(name->contentSize(), stage::Size(155, 33));
    EXPECT_EQ(name->maxLength(), 8);
    // The box starts with a single space, and that space is what gets sent if no name arrives and
    // nothing is typed.
    EXPECT_EQ(name->text(), " ");
    EXPECT_EQ(layer->tick()->position(), stage::Vec2(140, 430));
    EXPECT_EQ(layer->tick()->inspectFrame(), "duihao.png");
    EXPECT_EQ(layer->chosenSex(), 1);

    answer(Answer(1122, 0).str("Brave Pan"));
    EXPECT_EQ(name->text(), "Brave Pan");
    EXPECT_EQ(layer->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(RegisterTest, TheRightBoxTappedTwiceKeepsTheTickAndTheSexOnTheRight) {
    UserRegisterLayer* layer = showForm();
    answer(Answer(1122, 0).str("Pan"));
    // The second tap makes sure that the boxes choose and do not toggle: tapping the chosen one
    // again must not clear it.
    tap(item(2));
    tap(item(2));
    EXPECT_EQ(layer->tick()->position(), stage::Vec2(340, 430));
    EXPECT_EQ(layer->chosenSex(), 2);
    tap(item(6));
    EXPECT_EQ(Hex(lastBody()), Hex(CreateRole("Pan", 2)));
    // The sex and the name are stored when OK is tapped, since no answer to the request has come
    // yet.
    EXPECT_EQ(stage::KeyValueStore::instance().getInt("userSex"), 2);
    EXPECT_EQ(stage::KeyValueStore::instance().getString("userNickName"), "Pan");

    // And back to the left.
    answer(Answer(1121, 4));
    tap(FindFrame(layer->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    tap(item(1));
    EXPECT_EQ(layer->tick()->position(), stage::Vec2(140, 430));
    EXPECT_EQ(layer->chosenSex(), 1);
}

TEST_F(RegisterTest, OkWithoutEditingSendsTheSingleSpace) {
    showForm();
    // A failed name request leaves the box's text alone and still lets OK work.
    answer(Answer(1122, 3)); // no proposal
    tap(item(6));
    EXPECT_EQ(Hex(lastBody()), Hex(CreateRole(" ", 1)));
}

TEST_F(RegisterTest, TheDiceAsksForAnotherName) {
    showForm();
    answer(Answer(1122, 0).str("One"));
    tap(item(5));
    EXPECT_EQ(Hex(lastBody()), Hex(NickName()));
    answer(Answer(1122, 0).str("Two"));
    EXPECT_EQ(screen<UserRegisterLayer>()->nameBox()->text(), "Two");
}

TEST_F(RegisterTest, CreatingTheCharacterGoesToTheHub) {
    showForm();
    answer(Answer(1122, 0).str("Pan"));
    tap(item(6));
    // The answer brings a new chat port, 8200, which replaces the 8124 from the verify answer.
    answer(Answer(1121, 0).i32(8200));
    // The whole list is compared, so the order of the two calls counts and a third one would fail.
    EXPECT_EQ(host.callsNamed("UMGameTest"),
              (std::vector<RecordingHostBridge::Call>{{"UMGameTest", {"CHJJUESE00", "create roles"}},
                                                      {"UMGameTest", {"XINSHOU00", "new guide begin"}}}));
    EXPECT_EQ(UserInfo::chatServerPost, "8200");
    frames(1);
    EXPECT_TRUE(onHub());
}

TEST_F(RegisterTest, TheFirstCharacterOnADeviceStartsTheGuideAndLaterOnesDoNot) {
    stage::KeyValueStore& store = stage::KeyValueStore::instance();
    // The key's absence is what marks the first character on a device. If it were left over from
    // another test, the checks below would mean nothing.
    ASSERT_FALSE(store.has("isNewbie"));
    showForm();
    answer(Answer(1122, 0).str("Pan"));
    tap(item(6));
    // The running game gets true while the store already gets false for the next time. Both happen
    // on OK, before the server has answered.
    EXPECT_TRUE(Singleton<GameData>::getInstance()->isNewbie);
    EXPECT_TRUE(store.has("isNewbie"));
    EXPECT_FALSE(store.getBool("isNewbie", true));

    // The refusal keeps the form open, so OK can be tapped again as for a later character. This
    // time the stored false is read.
    answer(Answer(1121, 4));
    tap(FindFrame(screen<UserRegisterLayer>()->getChildByTag(BaseLayer::kMessageBoxTag), "btn_msgsuccess.png"));
    tap(item(6));
    EXPECT_FALSE(Singleton<GameData>::getInstance()->isNewbie);
}

struct FailureCase {
    short command;
    short status;
    int text;     // the box's text; 0: no box
    bool toLogin; // the box's OK leads to the login screen
};

class RegisterFailureTest : public RegisterTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegisterFailureTest, AFailureStatusShowsItsBox) {
    const FailureCase& c = GetParam();
    // The verify request is now waiting, so the cases for command 1120 can be answered directly.
    UserRegisterLayer* layer = show();
    // A create answer needs the form and a sent request first: verify, take the proposed name,
    // then tap OK.
    if (c.command == 1121) {
        answer(Answer(1120, 0).i8(0).i8(0).i32(8124));
        answer(Answer(1122, 0).str("Taken"));
        tap(item(6));
    }
    answer(Answer(c.command, c.status));
    stage::Node* box = layer->getChildByTag(BaseLayer::kMessageBoxTag);
    if (c.text == 0) {
        EXPECT_EQ(box, nullptr);
        // An unlisted status must leave the same layer in place, which is why the pointers are
        // compared.
        EXPECT_EQ(screen<UserRegisterLayer>(), layer);
        return;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_NE(FindText(box, LoadText(c.text)), nullptr);
    tap(FindFrame(box, "btn_msgsuccess.png"));
    frames(1);
    if (c.toLogin) {
        EXPECT_NE(screen<LogingLayer>(), nullptr);
        return;
    }
    // The form stays as it was, for another name.
    ASSERT_EQ(screen<UserRegisterLayer>(), layer);
    EXPECT_EQ(layer->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    EXPECT_EQ(layer->nameBox()->text(), "Taken");
    EXPECT_NE(item(6), nullptr);
}

// For both commands, statuses 1 and 3 lead back to the login screen. 1121 with 4 or 5 only asks
// for another name, and 1120 with 4 or 1121 with 6 shows nothing. The last case answers with
// command 4 while the verify request waits, and nothing happens.
INSTANTIATE_TEST_SUITE_P(Statuses, RegisterFailureTest,
                         ::testing::Values(FailureCase{1120, 1, 420, true}, FailureCase{1120, 2, 421, true},
                                           FailureCase{1120, 3, 422, true}, FailureCase{1120, 4, 0, false},
                                           FailureCase{1121, 1, 420, true}, FailureCase{1121, 3, 422, true},
                                           FailureCase{1121, 4, 290, false}, FailureCase{1121, 5, 291, false},
                                           FailureCase{1121, 6, 0, false}, FailureCase{4, 0, 0, false}));

TEST_F(RegisterTest, ANewAccountOrServerEmptiesTheListsKeptForTheLastOne) {
    GameData* data = Singleton<GameData>::getInstance();
    // The session is started with SetUp's account and server, so that the first verify answer
    // below finds nothing changed.
    data->onGameSessionStarted("u-9", 3);
    data->m_friends.resize(2);
    data->m_rankCaches[0].resize(1);

    show();
    answer(Answer(1120, 0).i8(1).i8(0).i32(8124));
    EXPECT_EQ(data->m_friends.size(), 2u) << "the same account on the same server keeps its lists";

    // Only the account changes and the server stays 3, so one difference is enough to empty the
    // lists.
    UserInfo::qelId = "u-10";
    // A screen is already running, so the new one replaces it rather than going through show().
    Singleton<App>::getInstance()->replace(UserRegisterLayer::create());
    frames(2);
    // The new screen's own verify request (the old screen's name request is still unanswered).
    ASSERT_TRUE(
        net().respond(requestCount() - 1, stage::FakeHttpClient::ok(Answer(1120, 0).i8(1).i8(0).i32(8124).bytes())));
    frames(1);
    EXPECT_TRUE(data->m_friends.empty());
    EXPECT_TRUE(data->m_rankCaches[0].empty());
}

} // namespace
} // namespace entrytest
