// End to end on the driven program against its embedded servers: a newcomer on a fresh data
// folder gets an account by quick registration, picks the server, creates a character and reaches
// the hub; the password is remembered only sealed, and a second launch logs in with it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "EntryPath.h"

namespace e2e {
namespace {

constexpr int kLoginButton = 45;
constexpr int kNameBox = 50;
constexpr int kPasswordBox = 51;
constexpr int kLogin = 3, kLoginAnswer = 4;
constexpr int kCreateRole = 121, kNickName = 122;
// The sealed form the game keeps: "sb1:" and base64 of a 24-byte nonce, the ciphertext and its
// 16-byte tag.
constexpr const char* kSealedPrefix = "sb1:";
constexpr size_t kSealOverhead = 24 + 16;

// The number of bytes base64 `text` stands for; nothing when it is not base64.
std::optional<size_t> base64Size(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
        if (c == '=' && i >= text.size() - 2) {
            ++padding;
        } else if (!digit || padding > 0) {
            return std::nullopt;
        }
    }
    return text.size() / 4 * 3 - padding;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The key/value store on disk names the account and holds the password only in its sealed form.
void expectPasswordSealed(KavDrive& kav, const Newcomer& who) {
    json answer = kav.expectOk({{"cmd", "store"}});
    const json& store = answer["store"];
    EXPECT_EQ(store.value("username", std::string()), who.userName) << store.dump();
    ASSERT_TRUE(store.contains("userpassword") && store["userpassword"].is_string()) << store.dump();
    const std::string kept = store["userpassword"];
    EXPECT_NE(kept, who.password) << "the password is stored as typed";
    EXPECT_EQ(kept.find(who.password), std::string::npos) << "the password is readable in " << kept;
    ASSERT_EQ(kept.rfind(kSealedPrefix, 0), 0u) << "not a sealed form: " << kept;
    std::optional<size_t> sealedBytes = base64Size(kept.substr(std::string(kSealedPrefix).size()));
    ASSERT_TRUE(sealedBytes.has_value()) << "the sealed form is not base64: " << kept;
    EXPECT_EQ(*sealedBytes, kSealOverhead + who.password.size()) << kept;

    // Nor does the file itself hold it anywhere, in any key.
    const std::string file = fileBytes(answer.value("path", std::string()));
    ASSERT_FALSE(file.empty()) << answer.dump();
    EXPECT_EQ(file.find(who.password), std::string::npos) << "the store file holds the password in clear";
}

// Neither the password nor its sealed form reaches the log or the host.
void expectSecretsKeptOutOfRecords(KavDrive& kav, const Newcomer& who) {
    json store = kav.expectOk({{"cmd", "store"}})["store"];
    const std::string sealed = store.value("userpassword", std::string());
    kav.takeLog();
    for (const std::string& line : kav.allLog()) {
        EXPECT_EQ(line.find(who.password), std::string::npos) << "logged: " << line;
        if (!sealed.empty()) {
            EXPECT_EQ(line.find(sealed), std::string::npos) << "logged: " << line;
        }
    }
    json calls = kav.expectOk({{"cmd", "host"}})["calls"];
    EXPECT_EQ(calls.dump().find(who.password), std::string::npos) << calls.dump();
}

TEST(EntryToHub, NewcomerReachesTheHubWithThePasswordSealed) {
    TempFolder data{"kav-e2e"};
    ASSERT_FALSE(data.path().empty());
    KavDrive kav(data.path());
    ASSERT_TRUE(kav.started());
    Newcomer who;
    const EntryShots shots{true};

    ASSERT_NO_FATAL_FAILURE(passLogo(kav, shots));
    ASSERT_NO_FATAL_FAILURE(quickRegister(kav, who, shots));
    ASSERT_NO_FATAL_FAILURE(expectPasswordSealed(kav, who));
    ASSERT_NO_FATAL_FAILURE(chooseFirstServer(kav, who));
    ASSERT_NO_FATAL_FAILURE(createCharacter(kav, who, shots));
    ASSERT_NO_FATAL_FAILURE(closeNoticeToHub(kav, shots));

    // Still sealed once the character exists, and never written out in the clear on the way.
    expectPasswordSealed(kav, who);
    expectSecretsKeptOutOfRecords(kav, who);
    EXPECT_EQ(kav.quit(), 0);
}

TEST(EntryToHub, SecondLaunchLogsInWithTheRememberedPassword) {
    TempFolder data{"kav-e2e"};
    ASSERT_FALSE(data.path().empty());
    Newcomer who;
    {
        KavDrive first(data.path());
        ASSERT_NO_FATAL_FAILURE(enterHubAsNewcomer(first, who));
        ASSERT_EQ(first.quit(), 0);
    }

    KavDrive kav(data.path());
    ASSERT_TRUE(kav.started());
    ASSERT_NO_FATAL_FAILURE(passLogo(kav, {}));
    ASSERT_EQ(kav.screen(), "LogingLayer");

    // The form shows the remembered name, and the password only hidden.
    json tree = kav.tree();
    const json* nameBox = findNode(tree["tree"], withTag(kNameBox));
    const json* passwordBox = findNode(tree["tree"], withTag(kPasswordBox));
    ASSERT_TRUE(nameBox && passwordBox);
    const json* nameLabel = findNode(*nameBox, withClass("Label"));
    const json* passwordLabel = findNode(*passwordBox, withClass("Label"));
    ASSERT_TRUE(nameLabel && passwordLabel);
    EXPECT_EQ((*nameLabel)["text"], who.userName);
    const std::string shown = (*passwordLabel)["text"];
    EXPECT_FALSE(shown.empty()) << "the remembered password was not opened";
    EXPECT_EQ(shown.find(who.password), std::string::npos) << "the password box shows the password";

    // Logging in sends the opened password, and the account is known.
    kav.expectOk({{"cmd", "tap"}, {"tag", kLoginButton}});
    kav.settle();
    std::vector<json> net = kav.takeNet();
    const json* login = expectSent(net, kLogin);
    ASSERT_NE(login, nullptr);
    EXPECT_NE(bodyBytes(*login).find(who.userName), std::string::npos);
    EXPECT_NE(bodyBytes(*login).find(who.password), std::string::npos)
        << "the login does not carry the remembered password";
    const json* answer = expectAnswered(net, kLoginAnswer);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(kav.screen(), "ServerListLayer");

    // Answer 4: qelId, token, the settings change count, then the server list headed by the server
    // used last, which is the one of the first launch (listening on a new port now).
    AnswerFields fields(bodyBytes(*answer));
    fields.text();
    fields.text();
    fields.byte();
    EXPECT_NE(fields.number(), 0) << "the account has used a server";
    EXPECT_EQ(fields.text(), who.serverName);
    const std::string ip = fields.text();
    const int port = fields.number();
    ASSERT_FALSE(fields.failed()) << "answer 4 is shorter than its fields";
    who.serverAddress = "http://" + ip + ":" + std::to_string(port) + "/";

    // The character exists: the hub follows the server choice without the form.
    ASSERT_NO_FATAL_FAILURE(chooseFirstServer(kav, who));
    EXPECT_EQ(findEvent(kav.allNet(), "request", kCreateRole), nullptr);
    EXPECT_EQ(findEvent(kav.allNet(), "request", kNickName), nullptr);
    ASSERT_NO_FATAL_FAILURE(closeNoticeToHub(kav, {}));
    expectSecretsKeptOutOfRecords(kav, who);
    EXPECT_EQ(kav.quit(), 0);
}

TEST(EntryToHub, APlayerWhoPlayedBeforeComesBackToTheHub) {
    TempFolder data{"kav-e2e"};
    ASSERT_FALSE(data.path().empty());
    Newcomer who;
    std::unique_ptr<KavDrive> kav;
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));
    EXPECT_EQ(kav->screen(), "MainLayer");
    EXPECT_EQ(kav->quit(), 0);
}

} // namespace
} // namespace e2e
