// The newcomer's steps from the logo to the hub.
#include "EntryPath.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Account server commands and their answers.
constexpr int kUpdateCheck = 11, kUpdateCheckAnswer = 12;
constexpr int kQuickRegister = 1, kQuickRegisterAnswer = 2;
constexpr int kLoginAnswer = 4;
// Game server commands and their answers.
constexpr int kVerify = 120, kVerifyAnswer = 1120;
// On the game server each answer is numbered as its command plus 1000, so 121 is answered by 1121.
// The account server's pairs above differ by one, as in 11 and 12.
constexpr int kCreateRole = 121, kCreateRoleAnswer = 1121;
constexpr int kNickName = 122, kNickNameAnswer = 1122;
constexpr int kNotice = 19, kNoticeAnswer = 1019;
constexpr int kBroadcast = 6, kBroadcastAnswer = 1006;

// Tags of the screens' buttons.
constexpr int kRegisterButton = 55;
constexpr int kLoginButton = 45;
constexpr int kNameBox = 50;
constexpr int kRightPortraitBox = 2;
constexpr int kOkButton = 6;
constexpr int kArenaBuilding = 10;

// The logo fades in over two seconds; the login screen comes within a few more.
constexpr double kFadeSeconds = 2.0;
// Must stay above kFadeSeconds. passLogo starts counting at 1.0 and steps by 0.25, so this limit
// allows at most 20 steps.
constexpr double kLogoLimitSeconds = 6.0;

// The text of the first label under `node`, or empty.
std::string firstLabelText(const json& node) {
    // A missing label and a label without text both give an empty string, so callers that compare
    // it with a name get a readable mismatch instead of a null dereference.
    const json* label = findNode(node, withClass("Label"));
    return label ? label->value("text", std::string()) : std::string();
}

} // namespace

// The checks here are EXPECT, since gtest's ASSERT macros need a function returning void. Callers
// therefore stop the step themselves by asserting that the result is not null.
const json* expectAnswered(const std::vector<json>& events, int command) {
    const json* done = findEvent(events, "completion", command);
    EXPECT_NE(done, nullptr) << "no answer " << command << " among " << json(events).dump().substr(0, 2000);
    if (!done) return nullptr;
    EXPECT_EQ((*done)["http"], 200) << done->dump();
    EXPECT_EQ((*done)["status"], 0) << done->dump();
    // Only the status decides what is returned. An http code other than 200 records a failure, yet
    // the event still comes back if its status is 0.
    return (*done)["status"] == 0 ? done : nullptr;
}

const json* expectSent(const std::vector<json>& events, int command) {
    const json* sent = findEvent(events, "request", command);
    EXPECT_NE(sent, nullptr) << "no request " << command << " among " << json(events).dump().substr(0, 2000);
    if (!sent) return nullptr;
    // The embedded servers listen on loopback only.
    EXPECT_EQ((*sent)["url"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u) << sent->dump();
    return sent;
}

void passLogo(KavDrive& kav, const EntryShots& s) {
    kav.expectOk({{"cmd", "frames"}, {"n", 1}});
    ASSERT_EQ(kav.screen(), "KavLogoLayer");

    // Half-way through the fade the update check has been asked and answered, and the logo stays.
    kav.advance(kFadeSeconds / 2);
    kav.settle();
    std::vector<json> net = kav.takeNet();
    ASSERT_NE(expectSent(net, kUpdateCheck), nullptr);
    ASSERT_NE(expectAnswered(net, kUpdateCheckAnswer), nullptr);
    ASSERT_EQ(kav.screen(), "KavLogoLayer") << "the logo left before its fade-in ended";
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-1-logo"));
    }

    // Counts the second already advanced above. Values like 1.0 and 0.25 are exact in binary, so
    // four steps give exactly 2.0 and the lower bound below holds without a tolerance, while
    // leaving after three steps gives 1.75 and fails it.
    double waited = kFadeSeconds / 2;
    while (kav.screen() == "KavLogoLayer" && waited < kLogoLimitSeconds) {
        kav.advance(0.25);
        waited += 0.25;
    }
    // Also catches the time limit: if the loop ends with the logo still running, the screen name
    // differs and the message gives the seconds waited.
    ASSERT_EQ(kav.screen(), "LogingLayer") << "after " << waited << " s";
    EXPECT_GE(waited, kFadeSeconds);
}

void quickRegister(KavDrive& kav, Newcomer& who, const EntryShots& s) {
    ASSERT_EQ(kav.screen(), "LogingLayer");
    json tree = kav.tree();
    const json* nameBox = findNode(tree["tree"], withTag(kNameBox));
    ASSERT_NE(nameBox, nullptr);
    EXPECT_FALSE(firstLabelText(*nameBox).empty()) << "the name box shows its hint";
    // A fresh data folder remembers no account.
    json store = kav.expectOk({{"cmd", "store"}})["store"];
    EXPECT_FALSE(store.contains("username")) << store.dump();
    EXPECT_FALSE(store.contains("userpassword")) << store.dump();
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-2-login"));
    }

    kav.expectOk({{"cmd", "tap"}, {"tag", kRegisterButton}});
    kav.settle();
    std::vector<json> net = kav.takeNet();
    ASSERT_NE(expectSent(net, kQuickRegister), nullptr);
    const json* answer = expectAnswered(net, kQuickRegisterAnswer);
    ASSERT_NE(answer, nullptr);

    // Answer 2: qelId, user name, password, token, then the server list (the last-used server's
    // id, 0 for a new account, and the servers).
    AnswerFields fields(bodyBytes(*answer));
    // Each read takes the next field of the answer, so the order of these calls must follow the
    // layout above, and fields of no interest still have to be read to get past them.
    const std::string qelId = fields.text();
    who.userName = fields.text();
    who.password = fields.text();
    const std::string token = fields.text();
    const int lastServer = fields.number();
    ASSERT_EQ(lastServer, 0) << "a new account has used no server";
    const int servers = fields.number();
    // The reads below take the first server's entry, which exists only if the list has at least
    // one.
    ASSERT_GE(servers, 1);
    fields.number(); // the first server's id
    who.serverName = fields.text();
    const std::string ip = fields.text();
    const int port = fields.number();
    ASSERT_FALSE(fields.failed()) << "answer 2 is shorter than its fields";
    ASSERT_FALSE(who.userName.empty());
    ASSERT_FALSE(who.password.empty());
    ASSERT_FALSE(token.empty());
    // The closing slash matters to chooseFirstServer, which compares this as a prefix: with it, an
    // address on port 808 cannot match a URL on port 8080.
    who.serverAddress = "http://" + ip + ":" + std::to_string(port) + "/";

    ASSERT_EQ(kav.screen(), "ServerListLayer");
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-3-servers"));
    }
}

// The step before must have filled in the server's name and address in `who`: quickRegister does
// so for a newcomer, enterHubAsReturningPlayer for a later run.
void chooseFirstServer(KavDrive& kav, const Newcomer& who) {
    ASSERT_EQ(kav.screen(), "ServerListLayer");
    json tree = kav.tree();
    const json* list = findNode(tree["tree"], withClass("ScrollView"));
    ASSERT_NE(list, nullptr);
    // Searching inside the list rather than the whole tree keeps menu items elsewhere on the
    // screen from being taken for servers.
    std::vector<const json*> rows = findNodes(*list, withClass("MenuItemSprite"));
    ASSERT_FALSE(rows.empty()) << "the list shows no server";
    EXPECT_EQ(firstLabelText(*rows.front()), who.serverName);

    json at = centreOf(*rows.front());
    kav.expectOk({{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
    kav.settle();
    std::vector<json> net = kav.takeNet();
    const json* verify = expectSent(net, kVerify);
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ((*verify)["url"].get<std::string>().rfind(who.serverAddress, 0), 0u)
        << "the game server is the chosen entry's: " << verify->dump();
    // The next screen is left to the caller, since it depends on the account: a newcomer goes on
    // to the character form, a returning player to the notice.
    ASSERT_NE(expectAnswered(net, kVerifyAnswer), nullptr);
}

void createCharacter(KavDrive& kav, Newcomer& who, const EntryShots& s) {
    ASSERT_EQ(kav.screen(), "UserRegisterLayer");
    // The account has no character here yet: the form comes with a name the server proposes.
    std::vector<json> net = kav.allNet();
    // Looked up in allNet because chooseFirstServer has already called takeNet, and the name's
    // exchange may be among the events it took.
    const json* proposal = findEvent(net, "completion", kNickNameAnswer);
    ASSERT_NE(proposal, nullptr) << "no name was proposed";
    EXPECT_EQ((*proposal)["status"], 0);
    AnswerFields fields(bodyBytes(*proposal));
    who.nickName = fields.text();
    ASSERT_FALSE(who.nickName.empty());
    ASSERT_NE(findEvent(net, "request", kNickName), nullptr);

    json tree = kav.tree();
    const json* nameBox = findNode(tree["tree"], withClass("EditBox"));
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(firstLabelText(*nameBox), who.nickName);
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-4-character"));
    }

    // The right portrait's box: the tick moves onto it.
    kav.expectOk({{"cmd", "tap"}, {"tag", kRightPortraitBox}});
    // The tree is fetched again because the earlier one was read before the tap and would still
    // show the tick in its old place.
    tree = kav.tree();
    const json* box = findNode(tree["tree"], withTag(kRightPortraitBox));
    const json* tick = findNode(tree["tree"], withFrame("duihao.png"));
    ASSERT_TRUE(box && tick);
    EXPECT_EQ((*tick)["rect"][0], (*box)["rect"][0]) << "the tick stays on the left portrait";
    EXPECT_EQ((*tick)["rect"][1], (*box)["rect"][1]);

    kav.expectOk({{"cmd", "tap"}, {"tag", kOkButton}});
    kav.settle();
    // One batch serves the rest of this step: the character's creation and the notice fetched by
    // the hub are both looked up in it, so it must not be taken again in between.
    net = kav.takeNet();
    const json* create = expectSent(net, kCreateRole);
    ASSERT_NE(create, nullptr);
    EXPECT_NE(bodyBytes(*create).find(who.nickName), std::string::npos)
        << "the character's name is sent: " << create->dump();
    ASSERT_NE(expectAnswered(net, kCreateRoleAnswer), nullptr);

    json store = kav.expectOk({{"cmd", "store"}})["store"];
    EXPECT_EQ(store.value("userNickName", std::string()), who.nickName) << store.dump();
    // The default of 0 makes a missing key fail. The expected 2 goes with the right portrait
    // chosen above.
    EXPECT_EQ(store.value("userSex", 0), 2) << store.dump();

    // The hub fetches the notice on its first visit of the run and shows it over itself.
    ASSERT_NE(expectSent(net, kNotice), nullptr);
    ASSERT_NE(expectAnswered(net, kNoticeAnswer), nullptr);
}

void closeNoticeToHub(KavDrive& kav, const EntryShots& s) {
    ASSERT_EQ(kav.screen(), "NoticeLayer");
    json tree = kav.tree();
    const json* text = findNode(tree["tree"], [](const json& n) {
        // size() counts bytes, so 21 or more are needed: seven Chinese characters of three UTF-8
        // bytes each are enough, while short captions are passed over.
        return n.value("class", std::string()) == "Label" && n.value("text", std::string()).size() > 20;
    });
    EXPECT_NE(text, nullptr) << "the notice shows no text";
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-5-notice"));
    }

    kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
    kav.settle();
    ASSERT_EQ(kav.screen(), "MainLayer");
    // Back on the hub, it asks for the broadcast.
    std::vector<json> net = kav.takeNet();
    ASSERT_NE(expectSent(net, kBroadcast), nullptr);
    ASSERT_NE(expectAnswered(net, kBroadcastAnswer), nullptr);

    tree = kav.tree();
    EXPECT_NE(findNode(tree["tree"], withTag(kArenaBuilding)), nullptr) << "the hub has no arena";
    if (s.shots) {
        ASSERT_NO_FATAL_FAILURE(kav.shot("entry-6-hub"));
    }
}

void enterHubAsNewcomer(KavDrive& kav, Newcomer& who, const EntryShots& s) {
    ASSERT_TRUE(kav.started());
    // A failed ASSERT leaves only the function it stands in. The wrapper makes this function
    // return too, so no step runs on a screen that the one before did not reach.
    ASSERT_NO_FATAL_FAILURE(passLogo(kav, s));
    ASSERT_NO_FATAL_FAILURE(quickRegister(kav, who, s));
    ASSERT_NO_FATAL_FAILURE(chooseFirstServer(kav, who));
    ASSERT_NO_FATAL_FAILURE(createCharacter(kav, who, s));
    ASSERT_NO_FATAL_FAILURE(closeNoticeToHub(kav, s));
}

// Does not check started(), so the caller must. Only the server's name and address in `who` are
// renewed; the account and nickname keep their earlier values.
void enterHubAsReturningPlayer(KavDrive& kav, Newcomer& who) {
    ASSERT_NO_FATAL_FAILURE(passLogo(kav, {}));
    ASSERT_EQ(kav.screen(), "LogingLayer");
    // Nothing is typed first: the login relies on the account kept in the data folder by the
    // earlier run.
    kav.expectOk({{"cmd", "tap"}, {"tag", kLoginButton}});
    kav.settle();
    ASSERT_EQ(kav.screen(), "ServerListLayer");
    // Answer 4: qelId, token, the settings change count, the server count, then the first server's
    // name, address and port.
    const std::vector<json> net = kav.takeNet();
    const json* answer = expectAnswered(net, kLoginAnswer);
    ASSERT_NE(answer, nullptr);
    AnswerFields fields(bodyBytes(*answer));
    // Four fields are read and dropped to reach the first server. The third is a single byte;
    // reading it as a number would shift everything after it.
    fields.text();
    fields.text();
    fields.byte();
    fields.number();
    who.serverName = fields.text();
    const std::string ip = fields.text();
    const int port = fields.number();
    ASSERT_FALSE(fields.failed()) << "answer 4 is shorter than its fields";
    who.serverAddress = "http://" + ip + ":" + std::to_string(port) + "/";
    ASSERT_NO_FATAL_FAILURE(chooseFirstServer(kav, who));
    ASSERT_NO_FATAL_FAILURE(closeNoticeToHub(kav, {}));
}

void enterHubAsPlayer(std::unique_ptr<KavDrive>& kav, const std::string& dataDir, Newcomer& who,
                      const std::string& accountUrl) {
    {
        // The block destroys this drive before the second one is made on the same data folder. If
        // an assertion fails in here, `kav` is left as the caller passed it, so callers must stop
        // on a fatal failure before using it.
        KavDrive first(dataDir, accountUrl);
        ASSERT_TRUE(first.started());
        ASSERT_NO_FATAL_FAILURE(enterHubAsNewcomer(first, who));
        ASSERT_EQ(first.quit(), 0);
    }
    kav = std::make_unique<KavDrive>(dataDir, accountUrl);
    ASSERT_TRUE(kav->started());
    ASSERT_NO_FATAL_FAILURE(enterHubAsReturningPlayer(*kav, who));
    // The newbie guide was the first run's: this hub is free to use.
    kav->advance(0.1);
    json tree = kav->tree();
    EXPECT_EQ(findNode(tree["tree"], withClass("NewbieGuideLayer"), false), nullptr) << "the guide came back";
    EXPECT_EQ(findNode(tree["tree"], withClass("DialogueLayer"), false), nullptr) << "the guide came back";
}

} // namespace e2e
