// The settings screen through the screen harness: its layout, the music switch, the account form
// switching from name-and-password to password-only after command 5, the exact request bytes,
// the statuses' texts, what is remembered (the password only sealed) and the transport address.
#include "HubTestSupport.h"

#include <cmath>

#include "scenes/hub/SetUpLayer.h"
#include "shell/secret/StoredPassword.h"
#include "shell/sound/SoundCache.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Sprite.h"

namespace hubtest {
namespace {

::testing::AssertionResult At(const stage::Node* node, float x, float y) {
    // A lookup that found nothing can be passed straight in and gives a failed check instead of a
    // null access.
    if (!node) return ::testing::AssertionFailure() << "no such node";
    stage::Vec2 p = node->position();
    // Positions are floats, so they are compared within 0.01: 70.995 counts as 71.
    if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), not (" << x << ", " << y << ")";
}

// show() makes a new SetUpLayer the running screen, and press() and type() act on it the way a
// player would, through taps and frames. storedName() and storedPassword() read what the stores
// hold, not what the form displays, so a test can compare the two.
class SettingsTest : public HubScreenTest {
protected:
    SetUpLayer* show() {
        run(SetUpLayer::create());
        return screen<SetUpLayer>();
    }
    // Looks the item up on the screen running now, so show() has to come first. The frame
    // afterwards lets the tap take effect before the test checks anything.
    void press(int tag) {
        tap(item(screen<SetUpLayer>(), tag));
        frames(1);
    }
    // Taps the box, types `text` as the keyboard would and leaves the box with Return.
    void type(stage::EditBox* box, const std::string& text) {
        tap(box);
        frames(1);
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on.
        ASSERT_TRUE(box->isEditing());
        // With empty text nothing is inserted, so the box is opened and left without a keystroke.
        if (!text.empty()) box->insertText(text);
        box->submit();
        frames(1);
    }
    static std::string storedName() { return stage::KeyValueStore::instance().getString("username"); }
    static std::string storedPassword() { return StoredPassword::load().value_or("<none>"); }
};

TEST_F(SettingsTest, ANewAccountsFormAsksForANameAndAPassword) {
    // The name and password are stored before show(), because the form takes its first contents
    // from them.
    stage::KeyValueStore::instance().setString("username", "guest_7781");
    StoredPassword::save("q8w7e6");
    SetUpLayer* settings = show();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(HttpConnect::baseRequestURL, kLoginUrl);
    // Opening the screen switches the base address to the login server, but nothing is sent until
    // the send button is pressed.
    EXPECT_EQ(requestCount(), 0u);

    EXPECT_NE(FindFrame(settings, "title_shezhi.png"), nullptr);
    EXPECT_TRUE(At(item(settings, SetUpLayer::kBackTag), 384, 36));
    EXPECT_NE(FindFrame(item(settings, SetUpLayer::kBackTag), "fanhui.png"), nullptr);
    EXPECT_TRUE(At(item(settings, SetUpLayer::kSendTag), 96, 36));
    EXPECT_NE(FindFrame(item(settings, SetUpLayer::kSendTag), "xiugai.png"), nullptr);
    // Each row gives a band picture, its height and the number of the title text, which must be
    // centred on the same point as the band.
    for (auto [band, y, title] :
         {std::tuple{"hengtiao01.png", 710.0f, 294}, std::tuple{"hengtiao02.png", 566.0f, 296}}) {
        stage::Node* b = FindFrame(settings, band);
        EXPECT_TRUE(At(b, 240, y)) << band;
        EXPECT_EQ(b->scaleX(), 3.5f);
        EXPECT_TRUE(At(FindText(settings, LoadText(title)), 240, y)) << title;
    }
    EXPECT_TRUE(At(FindText(settings, LoadText(295)), 154, 640));
    EXPECT_TRUE(At(item(settings, SetUpLayer::kMusicTag), 76, 640));
    EXPECT_NE(FindFrame(item(settings, SetUpLayer::kMusicTag), "xuanzekuang.png"), nullptr);
    EXPECT_TRUE(At(settings->checkMark(), 76, 640));
    EXPECT_TRUE(settings->checkMark()->isVisible());

    stage::Node* nameCaption = FindText(settings, LoadText(297));
    EXPECT_TRUE(At(nameCaption, 66, 480));
    EXPECT_EQ(nameCaption->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_TRUE(At(FindText(settings, LoadText(298)), 66, 320));
    // Text 299 belongs to the password-only form and text 297 to this one, so which of them is
    // present tells the two forms apart.
    EXPECT_EQ(FindText(settings, LoadText(299)), nullptr);
    // This local vector hides the fixture's frames() helper for the rest of the test.
    std::vector<stage::Node*> frames;
    entrytest::CollectNodes(
        settings, [](stage::Node* n) { return n->inspectFrame() == "nickname.png"; }, frames);
    // The count must hold before frames[0] and frames[1] are read.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(At(frames[0], 66, 430));
    EXPECT_TRUE(At(frames[1], 66, 270));
    EXPECT_EQ(frames[0]->scaleX(), 1.5f);
    EXPECT_EQ(frames[0]->scaleY(), 0.9f);
    EXPECT_EQ(frames[0]->anchorPoint(), stage::Vec2(0, 0.5f));

    stage::EditBox* name = settings->userNameBox();
    ASSERT_NE(name, nullptr);
    // The box begins 5 to the right of its frame at the same height: 66 + 5 = 71.
    EXPECT_TRUE(At(name, 71, 430));
    EXPECT_EQ(name->text(), "guest_7781");
    EXPECT_EQ(name->maxLength(), 16);
    EXPECT_EQ(name->fontSize(), 24);
    EXPECT_EQ(name->inputMode(), stage::EditBoxInputMode::Url);
    stage::EditBox* password = settings->passwordBox();
    EXPECT_TRUE(At(password, 71, 270));
    EXPECT_NE(password->text(), "q8w7e6") << "the box never holds the password itself";
    EXPECT_EQ(password->inputFlag(), stage::EditBoxInputFlag::Password);
    // One asterisk for each character of the remembered password: "q8w7e6" has six, although the
    // box's own text is something else.
    EXPECT_EQ(password->displayedText(), "******");
    // passwordToSend() turns the untouched box back into the password it stands for.
    EXPECT_EQ(settings->passwordToSend(), "q8w7e6");
    EXPECT_EQ(password->maxLength(), 16);

    stage::Node* rule = FindText(settings, LoadText(300));
    EXPECT_TRUE(At(rule, 255, 380));
    EXPECT_EQ(rule->color(), stage::Color3B({255, 0, 0}));
    stage::Node* advice = FindText(settings, LoadText(305));
    EXPECT_TRUE(At(advice, 255, 210));
    EXPECT_EQ(advice->color(), stage::Color3B({255, 0, 0}));
}

TEST_F(SettingsTest, TheMusicSwitchStopsAndStartsTheMenuMusic) {
    SetUpLayer* settings = show();
    // The first press turns the music off; the sound cache, the check mark and the audio back end
    // must all agree.
    press(SetUpLayer::kMusicTag);
    EXPECT_FALSE(SoundCache::sharedSoundCache()->isOpenMusic());
    EXPECT_FALSE(settings->checkMark()->isVisible());
    EXPECT_EQ(audio().currentMusic(), "");
    // Discards the calls recorded so far, so the playMusic found below can only come from the
    // second press.
    audio().takeCalls();
    press(SetUpLayer::kMusicTag);
    EXPECT_TRUE(SoundCache::sharedSoundCache()->isOpenMusic());
    EXPECT_TRUE(settings->checkMark()->isVisible());
    std::vector<std::string> calls = audio().takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "playMusic Sound/BackgroundMusic.ogg loop=1"), calls.end());
    EXPECT_EQ(audio().currentMusic(), "Sound/BackgroundMusic.ogg");
}

TEST_F(SettingsTest, AfterASuccessfulCommand5TheFormAsksForThePasswordOnlyAndSends9) {
    SetUpLayer* settings = show();
    settings->userNameBox()->setText("brave_pan");
    settings->passwordBox()->setText("secret77");
    press(SetUpLayer::kSendTag);
    ASSERT_EQ(requestCount(), 1u);
    EXPECT_EQ(lastUrl(), kLoginUrl);
    // The body carries the command, then the two fixed strings, the name and the password in that
    // order. Comparing as hex keeps a mismatch in binary bytes readable.
    EXPECT_EQ(Hex(lastBody()), Hex(Request(5, {kQelId, kToken, "brave_pan", "secret77"})));
    EXPECT_NE(settings->getChildByTag(BaseLayer::kWaitingTag), nullptr);

    // An answer's command is the request's plus one: 5 is answered by 6, and 9 by 10. After status
    // 0 the success answer brings the name and the password as two strings.
    answer(Answer(6, 0).str("brave_pan").str("secret77"));
    // ModifyNum selects the form and its command: at 0 the screen sends 5 with a name, at 1 it
    // sends 9 with passwords only.
    EXPECT_EQ(UserInfo::ModifyNum, 1);
    EXPECT_EQ(storedName(), "brave_pan");
    EXPECT_EQ(storedPassword(), "secret77");
    EXPECT_EQ(storeFileText().find("secret77"), std::string::npos) << "the password is kept sealed";
    EXPECT_FALSE(logged("secret77"));
    EXPECT_EQ(messageText(settings), LoadText(301));
    EXPECT_EQ(messageButtons(settings), std::vector<std::string>{"btn_msgsuccess.png"});
    // Until OK the form keeps its shape.
    EXPECT_NE(settings->userNameBox(), nullptr);

    tapMessageButton(settings, 0);
    EXPECT_EQ(settings->userNameBox(), nullptr);
    // The name is now plain text standing exactly where its box stood.
    stage::Node* fixedName = FindText(settings, "brave_pan");
    EXPECT_TRUE(At(fixedName, 71, 430));
    EXPECT_NE(FindText(settings, LoadText(299)), nullptr);
    EXPECT_NE(FindText(settings, LoadText(298)), nullptr);
    EXPECT_EQ(FindText(settings, LoadText(297)), nullptr);
    EXPECT_NE(FindFrame(settings, "title_shezhi.png"), nullptr);
    EXPECT_EQ(settings->passwordBox()->displayedText(), "********");

    type(settings->passwordBox(), "newpass99");
    press(SetUpLayer::kSendTag);
    ASSERT_EQ(requestCount(), 2u);
    EXPECT_EQ(lastUrl(), kLoginUrl);
    // Command 9 sends the remembered password first and the new one second, with no name.
    EXPECT_EQ(Hex(lastBody()), Hex(Request(9, {kQelId, kToken, "secret77", "newpass99"})));
    answer(Answer(10, 0).str("brave_pan").str("newpass99"));
    EXPECT_EQ(storedPassword(), "newpass99");
    EXPECT_EQ(messageText(settings), LoadText(301));
    tapMessageButton(settings, 0);
    EXPECT_EQ(settings->passwordBox()->displayedText(), "*********");
}

// The password box stands for the remembered password until the player types in it: saving
// without touching it keeps that password; tapping it and leaving it empty-handed changes
// nothing; a typed password replaces the remembered one instead of following hidden characters.
TEST_F(SettingsTest, AnUntouchedPasswordBoxKeepsTheRememberedPassword) {
    stage::KeyValueStore::instance().setString("username", "kav4412093");
    StoredPassword::save("Gen4Pass9x");
    SetUpLayer* settings = show();
    EXPECT_EQ(settings->passwordBox()->displayedText(), "**********");
    // Only the name is changed here, so the password in the request has to come from the
    // remembered one.
    settings->userNameBox()->setText("brave_pan");
    press(SetUpLayer::kSendTag);
    EXPECT_EQ(Hex(lastBody()), Hex(Request(5, {kQelId, kToken, "brave_pan", "Gen4Pass9x"})));
    answer(Answer(6, 0).str("brave_pan").str("Gen4Pass9x"));
    tapMessageButton(settings, 0);

    struct Case {
        const char* what;
        const char* typed; // null: tapped and left without typing
        std::string sent;
    } cases[] = {
        {"untouched", nullptr, "Gen4Pass9x"},
        {"tapped and left", "", "Gen4Pass9x"},
        {"a new password", "fresh_pass", "fresh_pass"},
    };
    // All rows run on one screen. Each ends with the failing status 909, so the remembered
    // password stays "Gen4Pass9x" and remains the first string of the next row's request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null leaves the box alone altogether, while an empty string taps it and leaves it
        // without typing.
        if (c.typed) type(settings->passwordBox(), c.typed);
        // The number of asterisks follows the password that would be sent, which is ten in each
        // row.
        EXPECT_EQ(settings->passwordBox()->displayedText(), std::string(c.sent.size(), '*'));
        press(SetUpLayer::kSendTag);
        EXPECT_EQ(Hex(lastBody()), Hex(Request(9, {kQelId, kToken, "Gen4Pass9x", c.sent})));
        answer(Answer(10, 909));
        settings->hideMessage();
    }
}

TEST_F(SettingsTest, FailedChangesShowTheirTextsAndKeepWhatIsRemembered) {
    struct Case {
        int modifyNum;
        short answerCommand;
        short status;
        int text;
    } cases[] = {
        {0, 6, 909, 304},  {0, 6, 910, 303},  {0, 6, 1, 302},  {0, 6, 4, 302},
        {1, 10, 909, 304}, {1, 10, 910, 302}, {1, 10, 1, 302},
    };
    for (const Case& c : cases) {
        // The name, password and ModifyNum are set again before each show(), as the new form and
        // its command depend on them.
        stage::KeyValueStore::instance().setString("username", "guest_1");
        StoredPassword::save("old-pass");
        UserInfo::ModifyNum = c.modifyNum;
        SetUpLayer* settings = show();
        press(SetUpLayer::kSendTag);
        // Byte 3 of the body holds the command number, 5 or 9 according to ModifyNum.
        EXPECT_EQ(lastBody()[3], c.modifyNum == 0 ? 5 : 9);
        // The failing answers carry strings too. The stores must still hold the old values
        // afterwards, because a failing status decides the matter whatever follows it.
        answer(Answer(c.answerCommand, c.status).str("evil").str("evil"));
        // Status 909 gives text 304 for both commands, but 910 has its own text 303 only after
        // command 5; after command 9 it falls to the general 302.
        EXPECT_EQ(messageText(settings), LoadText(c.text)) << c.answerCommand << "/" << c.status;
        EXPECT_EQ(messageButtons(settings), std::vector<std::string>{"btn_msgfail.png"});
        EXPECT_EQ(storedName(), "guest_1");
        EXPECT_EQ(storedPassword(), "old-pass");
        EXPECT_EQ(UserInfo::ModifyNum, c.modifyNum);
        // Clears the director so that the next row starts without this row's screen and message.
        stage::Director::instance().reset();
    }
}

TEST_F(SettingsTest, ASuccessCutShortRemembersNothingAndOtherAnswersAreIgnored) {
    stage::KeyValueStore::instance().setString("username", "guest_1");
    SetUpLayer* settings = show();
    press(SetUpLayer::kSendTag);
    // Status 0 with only one of the two strings counts as a failure: text 302 is shown, and the
    // name and ModifyNum stay as they were.
    answer(Answer(6, 0).str("brave_pan"));
    EXPECT_EQ(storedName(), "guest_1");
    EXPECT_EQ(UserInfo::ModifyNum, 0);
    EXPECT_EQ(messageText(settings), LoadText(302));

    // The first message is taken down so that the check for no message box speaks of the second
    // answer alone.
    settings->hideMessage();
    press(SetUpLayer::kSendTag);
    // 1006 does not answer command 5, so no message appears, yet the waiting sign is removed all
    // the same.
    answer(Answer(1006, 0).str("x"));
    EXPECT_EQ(settings->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    EXPECT_EQ(settings->getChildByTag(BaseLayer::kWaitingTag), nullptr);
}

TEST_F(SettingsTest, TheBackKeyDoesNothingAndTheBackButtonReturnsToANewHub) {
    SetUpLayer* settings = show();
    back();
    frames(1);
    // The same layer pointer shows that the screen was neither left nor rebuilt.
    EXPECT_EQ(screen<SetUpLayer>(), settings);
    EXPECT_EQ(settings->getChildByTag(BaseLayer::kMessageBoxTag), nullptr);
    press(SetUpLayer::kBackTag);
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

TEST_F(SettingsTest, LeavingRestoresTheGameServerAddressEvenWhenNothingWasSent) {
    // The layer is created but never run. Creating it already switches the address, and its
    // release in the next frame has to switch it back.
    SetUpLayer::create();
    EXPECT_EQ(HttpConnect::baseRequestURL, kLoginUrl);
    frames(1); // the unused screen is released
    EXPECT_EQ(HttpConnect::baseRequestURL, kGameUrl);
}

} // namespace
} // namespace hubtest
