// The login screen: its form and hints, the exact bytes of login and quick registration, the
// answers' statuses, and what is remembered on the device (the password only sealed).
#include "support/ScreenHarness.h"

#include "scenes/entry/LogingLayer.h"
#include "scenes/entry/ServerListLayer.h"
#include "shell/secret/StoredPassword.h"
#include "shell/text/LanguageResource.h"
#include "stage/ui/MenuItem.h"

namespace entrytest {
namespace {

using stage::TextInput;

class LoginTest : public ScreenTest {
protected:
    // The logo screen normally fills in this address. These tests begin at the login, so they have
    // to provide it themselves.
    void SetUp() override {
        ScreenTest::SetUp();
        UserInfo::loginurl = kAccountUrl;
    }
    LogingLayer* show() {
        run(LogingLayer::create());
        return screen<LogingLayer>();
    }
    // Taps the box, clears what it holds and types `text`.
    static void typeInto(stage::EditBox* box, const std::string& text) {
        // The tap must come first, because deleteBackward and insertText act on the box that has
        // the input. Without it the loop below would never see its box become empty. The loop is
        // needed for remembered text, since the tap clears only a hint.
        tap(box);
        while (!box->text().empty()) TextInput::deleteBackward();
        // An empty text leaves the box truly blank. That differs from an untouched box, whose
        // text() still returns its hint.
        if (!text.empty()) TextInput::insertText(text);
        TextInput::submit();
    }
    // Searches menu items only, so another kind of node with the same tag cannot be tapped by
    // mistake.
    void tapButton(int tag) {
        tap(FindNode(screen<LogingLayer>(),
                     [&](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag; }));
    }
    // The expected bytes of command 3, whose answer arrives as command 4.
    static std::vector<uint8_t> Login(const std::string& name, const std::string& password) {
        return Request(3, {"0", "0", name, password});
    }
    // Follows the field order of the login answer: id, token, one byte for ModifyNum, then the
    // server list with an all-zero last server in front.
    std::vector<uint8_t> LoginOk(const std::string& qelId = "u-100", const std::string& token = "tok-abc") {
        return Answer(4, 0)
            .str(qelId)
            .str(token)
            .i8(1)
            .servers({0, "", "", 0, 0}, {{1, "Local", "127.0.0.1", 8080, 0}})
            .bytes();
    }
};

TEST_F(LoginTest, TheFormLiesWhereItShouldWithHintsOnAFirstStart) {
    LogingLayer* login = show();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(logged("all init finish, start server list"));
    EXPECT_TRUE(logged(kAccountUrl));
    EXPECT_EQ(HttpConnect::baseRequestURL, kAccountUrl);
    // The harness records audio calls as text, so this pins the path and the loop setting
    // together.
    EXPECT_NE(std::find(audio().calls().begin(), audio().calls().end(), "playMusic Sound/BackgroundMusic.ogg loop=1"),
              audio().calls().end());

    EXPECT_EQ(FindFrame(login, "background02.jpg")->position(), stage::Vec2(240, 400));
    stage::Node* frame = FindFrame(login, "editinputbox.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->position(), stage::Vec2(92, 220));
    EXPECT_EQ(frame->anchorPoint(), stage::Vec2(0, 1));

    stage::EditBox* name = login->nameBox();
    stage::EditBox* password = login->passwordBox();
    // Ties the tags to the accessors: both ways must reach the same box, not merely one of the
    // same kind.
    ASSERT_EQ(login->getChildByTag(50), name);
    ASSERT_EQ(login->getChildByTag(51), password);
    EXPECT_EQ(name->position(), stage::Vec2(287, 204));
    EXPECT_EQ(password->position(), stage::Vec2(287, 148));
    EXPECT_EQ(name->contentSize(), stage::Size(224, 32));
    EXPECT_EQ(name->maxLength(), 16);
    // The hint is readable; what the player types is hidden.
    EXPECT_EQ(password->displayedText(), LoadText(292));
    EXPECT_EQ(name->inputMode(), stage::EditBoxInputMode::Url);
    EXPECT_EQ(name->returnType(), stage::EditBoxReturnType::Done);
    EXPECT_EQ(name->text(), LoadText(293));
    EXPECT_EQ(password->text(), LoadText(292));

    stage::Node* loginButton = FindFrame(login, "login.png");
    stage::Node* registerButton = FindFrame(login, "register.png");
    ASSERT_NE(loginButton, nullptr);
    ASSERT_NE(registerButton, nullptr);
    // The picture found by its frame name is a child of the button. Position and tag belong to the
    // button, so they are checked on the parent.
    EXPECT_EQ(loginButton->parent()->position(), stage::Vec2(50, 100));
    EXPECT_EQ(loginButton->parent()->tag(), 45);
    EXPECT_EQ(registerButton->parent()->position(), stage::Vec2(271, 100));
    EXPECT_EQ(registerButton->parent()->tag(), 55);

    // Touching each box clears its hint.
    tap(name);
    EXPECT_EQ(name->text(), "");
    tap(password);
    EXPECT_EQ(password->text(), "");
    // The box becomes a password box once it is touched. Before that its text is the hint, which
    // has to stay readable, so masking from the start would hide it.
    EXPECT_EQ(password->inputFlag(), stage::EditBoxInputFlag::Password);
    TextInput::insertText("abc");
    EXPECT_EQ(password->displayedText(), "***");
    EXPECT_EQ(requestCount(), 0u) << "the login screen sends nothing by itself";
}

TEST_F(LoginTest, LoggingInWithAnEmptyNameSendsTwoEmptyFields) {
    LogingLayer* login = show();
    // Both boxes have to be emptied by hand, because a first start fills them with hints.
    typeInto(login->nameBox(), "");
    typeInto(login->passwordBox(), "");
    tapButton(45);
    ASSERT_EQ(requestCount(), 1u);
    // 00 0E is the total length of 14 bytes, counting itself, and 00 03 is the command. Each 01 30
    // is a one-byte length followed by the character "0". The closing 00 00 are the lengths of the
    // empty name and the empty password.
    EXPECT_EQ(Hex(lastBody()), "00 0E 00 03 00 00 00 00 01 30 01 30 00 00");
    EXPECT_EQ(lastUrl(), kAccountUrl);
    EXPECT_NE(login->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(LoginTest, LoggingInSendsWhatWasTyped) {
    LogingLayer* login = show();
    typeInto(login->nameBox(), "player_one");
    typeInto(login->passwordBox(), "secret99");
    tapButton(45);
    EXPECT_EQ(Hex(lastBody()), Hex(Login("player_one", "secret99")));
}

TEST_F(LoginTest, LongNamesOfWideCharactersAreSentWhole) {
    LogingLayer* login = show();
    std::string name;
    // 16 characters make 48 bytes. The box's limit of 16 therefore has to count characters, and a
    // limit in bytes would cut the name after the fifth one.
    for (int i = 0; i < 16; ++i) name += "\xE5\xAD\x97"; // 16 three-byte characters
    typeInto(login->nameBox(), name);
    typeInto(login->passwordBox(), "ABCDEFGHIJKLMNOP");
    tapButton(45);
    std::vector<uint8_t> sent = lastBody();
    EXPECT_EQ(Hex(sent), Hex(Login(name, "ABCDEFGHIJKLMNOP")));
    ASSERT_GE(sent.size(), 2u);
    // The first two bytes hold the whole message's length, high byte first. Comparing them with
    // the real size catches a length worked out from characters instead of bytes.
    EXPECT_EQ((sent[0] << 8) | sent[1], static_cast<int>(sent.size()));
}

TEST_F(LoginTest, QuickRegistrationSendsTheChannel) {
    show();
    tapButton(55);
    // Same layout as the login request, but with command 1 and the channel in place of name and
    // password.
    EXPECT_EQ(Hex(lastBody()), Hex(Request(1, {"0", "0", kChannel})));
    EXPECT_EQ(lastUrl(), kAccountUrl);
}

TEST_F(LoginTest, TheAccountAddressIsSetAgainWhenTheScreenEnters) {
    // A screen released after this one was made points the transport at its own server.
    LogingLayer* login = LogingLayer::create();
    // Changed between create() and run(), so an address set only in the constructor would be lost.
    // The request goes to the right server only if entering the screen sets it again.
    HttpConnect::getInstance()->setHttpUrl("http://127.0.0.1:2/vskkavServer/servlet/KavScheduleServlet");
    run(login);
    tapButton(45);
    EXPECT_EQ(lastUrl(), kAccountUrl);
}

// The command is that of the answer: 4 for a login, 2 for a quick registration.
struct StatusCase {
    short command;
    short status;
    int toastText; // 0: none
};

class LoginStatusTest : public LoginTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(LoginStatusTest, AFailureStatusShowsItsToastAndKeepsTheForm) {
    const StatusCase& c = GetParam();
    LogingLayer* login = show();
    typeInto(login->nameBox(), "someone");
    // Taps the button whose request this answer belongs to, 45 for login and 55 for registration.
    // The screen is then really waiting for that command.
    tapButton(c.command == 4 ? 45 : 55);
    answer(Answer(c.command, c.status));
    // A toastText of 0 expects an empty list, so a status without its own message must stay silent
    // and not show a general one.
    EXPECT_EQ(toasts(), c.toastText ? std::vector<std::string>{LoadText(c.toastText)} : std::vector<std::string>{});
    ASSERT_EQ(screen<LogingLayer>(), login);
    // A scene change takes effect with the next frame, so the check is repeated after one to catch
    // a switch that was only queued.
    frames(1);
    EXPECT_EQ(screen<LogingLayer>(), login);
    EXPECT_EQ(login->nameBox()->text(), "someone");
    EXPECT_EQ(login->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    EXPECT_EQ(login->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    EXPECT_TRUE(UserInfo::qelId.empty());
    // A failed attempt must not replace or create the remembered account.
    EXPECT_FALSE(stage::KeyValueStore::instance().has("username"));
}

// The meaning of a status depends on the command: 901 shows text 286 for a login and nothing for a
// registration. Different statuses can also share a text, as 900 for login and 2 for registration
// both show 285.
INSTANTIATE_TEST_SUITE_P(Statuses, LoginStatusTest,
                         ::testing::Values(StatusCase{4, 900, 285}, StatusCase{4, 901, 286}, StatusCase{4, 5, 0},
                                           StatusCase{4, 1, 0}, StatusCase{2, 1, 284}, StatusCase{2, 2, 285},
                                           StatusCase{2, 3, 0}, StatusCase{2, 901, 0}));

TEST_F(LoginTest, QuickRegistrationRemembersTheNewAccountSealed) {
    show();
    tapButton(55);
    const std::string password = "Pw-7d1c0e5a";
    // The server chooses name and password here, so both travel in the answer and are remembered
    // from it, not from the boxes.
    answer(Answer(2, 0)
               .str("u-42")
               .str("guest4711")
               .str(password)
               .str("tok-xyz")
               .servers({0, "", "", 0, 0}, {{1, "Local", "127.0.0.1", 8080, 1}, {2, "Far", "10.0.0.2", 9000, 2}}));
    EXPECT_EQ(host.callsNamed("UMGameTest"),
              (std::vector<RecordingHostBridge::Call>{{"UMGameTest", {"ZHUCE00", "register"}}}));
    EXPECT_EQ(UserInfo::qelId, "u-42");
    EXPECT_EQ(UserInfo::token, "tok-xyz");

    stage::KeyValueStore& store = stage::KeyValueStore::instance();
    EXPECT_EQ(store.getString("username"), "guest4711");
    ASSERT_TRUE(store.has("userpassword"));
    // The stored value must differ from the password, and load() must still turn it back. Either
    // check alone would pass with a value that was damaged or kept in clear.
    EXPECT_NE(store.getString("userpassword"), password);
    EXPECT_EQ(StoredPassword::load(), password);
    // Searches the whole store file, so a clear copy under any other key is found as well.
    EXPECT_EQ(storeFileText().find(password), std::string::npos) << "the password lies in the store file in clear";
    // The log must show neither the password, its sealed form nor the session token.
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(store.getString("userpassword")), std::string::npos) << line;
        EXPECT_EQ(line.find("tok-xyz"), std::string::npos) << line;
    }

    // The list opens only when the frame runs. Everything above is checked while the login
    // screen's handling of the answer has just ended.
    frames(1);
    ServerListLayer* list = screen<ServerListLayer>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->serverListInfo(),
              (std::vector<ServerListInfo>{
                  {0, "", "", 0, 0}, {1, "Local", "127.0.0.1", 8080, 1}, {2, "Far", "10.0.0.2", 9000, 2}}));

    // The next start shows the remembered account.
    Singleton<App>::getInstance()->replace(LogingLayer::create());
    frames(2);
    LogingLayer* again = screen<LogingLayer>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->nameBox()->text(), "guest4711");
    EXPECT_EQ(again->passwordBox()->text(), password);
    // A remembered password is masked at once, without a touch, unlike the hint. Counting stars by
    // size() works because this password is plain ASCII.
    EXPECT_EQ(again->passwordBox()->displayedText(), std::string(password.size(), '*'));
}

TEST_F(LoginTest, LoginRemembersWhatWasTypedAndOpensTheServerList) {
    LogingLayer* login = show();
    typeInto(login->nameBox(), "Player_One");
    typeInto(login->passwordBox(), "secret99");
    tapButton(45);
    // This answer carries no name or password, so the stored pair can only come from the boxes.
    // The mixed case of "Player_One" shows that the name is kept exactly as typed.
    answer(LoginOk("u-7", "tok-7"));
    EXPECT_EQ(host.callsNamed("UMGameTest"),
              (std::vector<RecordingHostBridge::Call>{{"UMGameTest", {"DENGLU00", "login"}}}));
    EXPECT_EQ(UserInfo::qelId, "u-7");
    EXPECT_EQ(UserInfo::token, "tok-7");
    EXPECT_EQ(UserInfo::ModifyNum, 1);
    EXPECT_EQ(stage::KeyValueStore::instance().getString("username"), "Player_One");
    EXPECT_EQ(StoredPassword::load(), "secret99");
    EXPECT_EQ(storeFileText().find("secret99"), std::string::npos);
    frames(1);
    ServerListLayer* list = screen<ServerListLayer>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->serverListInfo().size(), 2u);
}

TEST_F(LoginTest, WithoutSealingNoPasswordIsKept) {
    // Taken away before the screen is made, so neither loading the old password nor keeping the
    // new one can use it.
    stage::SecretStore::setShared(nullptr);
    stage::KeyValueStore::instance().setString("userpassword", "left over");
    LogingLayer* login = show();
    EXPECT_EQ(login->passwordBox()->text(), LoadText(292)) << "an unreadable stored password is not shown";
    typeInto(login->nameBox(), "someone");
    typeInto(login->passwordBox(), "secret99");
    tapButton(45);
    answer(LoginOk());
    EXPECT_EQ(stage::KeyValueStore::instance().getString("username"), "someone");
    // With nothing to seal with, the new password is not stored and the old entry is removed too.
    // The name is still remembered, so the next start can fill in that box.
    EXPECT_FALSE(stage::KeyValueStore::instance().has("userpassword"));
    EXPECT_EQ(storeFileText().find("secret99"), std::string::npos);
}

TEST_F(LoginTest, AnAnswerOfAnotherCommandIsIgnored) {
    LogingLayer* login = show();
    tapButton(45);
    // Command 12 answers the update check, not the login. It changes neither the screen nor the
    // toasts, but it still ends the waiting display, so the player can try again.
    answer(Answer(12, 0).i32(9));
    frames(1);
    EXPECT_EQ(screen<LogingLayer>(), login);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(login->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(LoginTest, AnErrorAnswerLeadsToANewLoginScreen) {
    LogingLayer* login = show();
    tapButton(45);
    // Command 0 reports an error instead of answering a particular request. It brings up a message
    // box, where a failure status of command 4 shows at most a toast.
    answer(Answer(0, 3));
    stage::Node* box = login->getChildByTag(BaseLayer::kMessageBoxTag);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(FindText(box, LoadText(158)), nullptr);
    tap(FindFrame(box, "btn_msgsuccess.png"));
    frames(1);
    LogingLayer* fresh = screen<LogingLayer>();
    ASSERT_NE(fresh, nullptr);
    // The type alone cannot show a change here, since both are login screens. Comparing the
    // pointers proves that the old one was replaced and not just kept.
    EXPECT_NE(fresh, login);
}

} // namespace
} // namespace entrytest
