// Every request that carries a session is checked by its token: an unknown, stale, expired or
// borrowed session gets the error answer with status 2 and reaches no data.
#include "ServerTestSupport.h"

namespace kav::server::testing {
namespace {

Login session(std::string qelId, std::string token) {
    Login who;
    who.qelId = std::move(qelId);
    who.token = std::move(token);
    return who;
}

class Sessions : public ServerFixture {
protected:
    // Command 0 marks an error answer. The empty rest of the buffer matters as much as the status:
    // a refusal that still carried a field would fail here.
    void expectSessionRefused(const std::unique_ptr<RecvPackage>& answer, const char* what) {
        EXPECT_EQ(answer->GetCommand(), 0) << what;
        EXPECT_EQ(answer->GetStatus(), 2) << what;
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u) << what;
    }
    // Doubles as the check that a session is accepted, since the status must be 0 before the first
    // byte tells whether a character exists.
    bool hasCharacter(const Login& who) {
        auto answer = send(Target::Game, 120, registrationFields(who, {i32(1)}));
        EXPECT_EQ(answer->GetStatus(), 0);
        return answer->GetBuffer()->GetChar() != 0;
    }
};

TEST_F(Sessions, BadSessionsOnGameAndAccountCommands) {
    Login a = quickRegister();
    Login b = quickRegister();
    createCharacter(b, "Target");
    // The two mixed rows pair a real id with a real token of the other player, so checking either
    // one alone would let them through.
    struct Case {
        const char* what;
        Login who;
    } cases[] = {
        {"unknown token", session(a.qelId, "0123456789abcdef0123456789abcdef")},
        {"empty token", session(a.qelId, "")},
        {"the two zeros", session("0", "0")},
        {"another player's id with my token", session(b.qelId, a.token)},
        {"my id with another player's token", session(a.qelId, b.token)},
        {"a token that is a prefix", session(a.qelId, a.token.substr(0, 31))},
    };
    for (const Case& c : cases) {
        expectSessionRefused(send(Target::Game, 120, registrationFields(c.who, {i32(1)})), c.what);
        expectSessionRefused(send(Target::Game, 121, registrationFields(c.who, {i32(1), str("Thief"), chr(1), i32(1)})),
                             c.what);
        expectSessionRefused(send(Target::Game, 122, registrationFields(c.who)), c.what);
        expectSessionRefused(send(Target::Game, 114, sessionFields(c.who, {str(b.qelId)})), c.what);
        expectSessionRefused(send(Target::Account, 5, sessionFields(c.who, {str("thief_name"), str("thief123")})),
                             c.what);
        expectSessionRefused(send(Target::Account, 9, sessionFields(c.who, {str(a.password), str("thief123")})),
                             c.what);
    }
    EXPECT_FALSE(hasCharacter(a)) << "no refused request created anything";
    // Starts at -1 so that a status that was not written cannot pass for success.
    int status = -1;
    login(a.userName, a.password, &status);
    EXPECT_EQ(status, 0) << "no refused request changed the credentials";
}

TEST_F(Sessions, ANewLoginMakesTheOlderTokenStale) {
    Login first = quickRegister();
    EXPECT_FALSE(hasCharacter(first)); // the session is now known from memory too
    Login second = login(first.userName, first.password);
    expectSessionRefused(send(Target::Game, 120, registrationFields(first, {i32(1)})), "stale token");
    EXPECT_FALSE(hasCharacter(second));
}

TEST_F(Sessions, ASessionExpiresAfterItsLifetime) {
    Login who = quickRegister();
    now += config.sessionLifetime - 1;
    EXPECT_FALSE(hasCharacter(who));
    // One second before, the same session was accepted. The refusal at exactly sessionLifetime
    // shows that this use did not prolong it.
    now += 1;
    expectSessionRefused(send(Target::Game, 120, registrationFields(who, {i32(1)})), "expired token");
    Login again = login(who.userName, who.password);
    EXPECT_FALSE(hasCharacter(again));
}

TEST_F(Sessions, SessionsSurviveARestart) {
    Login who = quickRegister();
    stopServers();
    startServers();
    EXPECT_FALSE(hasCharacter(who));
}

} // namespace
} // namespace kav::server::testing
