// The social commands over loopback HTTP with the client's packet code: friends (2, 12, 110, 112
// and the friend requests of 46 that make them), mail (61, 60, 34) and the support server's chat
// (301 .. 307) with the challenge from a room (500), on the servers' virtual clock.
#include "FightScriptReader.h"
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/chat/ChatRooms.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

// The challenged mark belongs to the player who asked for the list: he has fought this friend
// today. The friend's own list has a mark of its own.
struct Friend {
    std::string userId, name;
    int level = 0;
    bool challenged = false;
};

// A letter as the inbox lists it. The tail is the time of sending as text, and a friend request is
// answered by adding the senderId back.
struct Letter {
    std::string senderId, head, body, tail;
};

// One chat message. Channel 1 is for the whole room, 2 is private, and 0 carries the server's own
// news, such as a player coming in; players may not speak on it.
struct Line {
    int channel = 0;
    std::string senderId, nickname;
    int sex = 0, vip = 0, badge = 0;
    std::string text;
};

// When the status is not 0 only the status is filled in. The population then stays at -1 and the
// lines stay empty.
struct Poll {
    int status = -1;
    int population = -1;
    std::vector<Line> lines;
};

class SocialServer : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // Runs one statement with two numbers as ?1 and ?2 on a connection of its own, beside the
    // running servers. The commit is what lets them see the change.
    void exec(const std::string& sql, int64_t a, int64_t b = 0) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        db->query(sql).bind(1, a).bind(2, b).run();
        tx.commit();
    }
    void setLevel(const Login& who, int level) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        // A login knows the account's user id and not the character's row id, so the character is
        // found through its account.
        db->query("UPDATE characters SET level = ?1 WHERE account_id = (SELECT id FROM accounts WHERE user_id = ?2)")
            .bind(1, level)
            .bind(2, who.qelId)
            .run();
        tx.commit();
    }

    // Returns the result byte of the body, not the status. It is 1 both for a request that now
    // waits and for one that completes a friendship.
    int addFriend(const Login& who, const Login& target) {
        auto answer = send(Target::Game, 46, sessionFields(who, {str(target.qelId)}));
        EXPECT_EQ(answer->GetCommand(), 1046);
        return answer->GetBuffer()->GetChar();
    }
    // Two requests in opposite directions make a friendship; there is no separate command to
    // accept. Each of them also leaves a letter, so the inboxes of both players are not empty
    // afterwards.
    void befriend(const Login& a, const Login& b) {
        ASSERT_EQ(addFriend(a, b), 1);
        ASSERT_EQ(addFriend(b, a), 1);
    }
    // Answer 1002: the total and the friends listed.
    std::pair<int, std::vector<Friend>> friends(const Login& who, int wanted = 127) {
        // The number wanted travels as one byte. The default of 127 is the largest a signed byte
        // holds.
        auto answer = send(Target::Game, 2, sessionFields(who, {i32(0), chr(wanted)}));
        EXPECT_EQ(answer->GetCommand(), 1002);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        const int total = in.GetInt();
        const int n = in.GetChar();
        std::vector<Friend> out;
        for (int i = 0; i < n; ++i) {
            Friend f;
            f.userId = in.GetString();
            f.name = in.GetString();
            f.level = in.GetChar();
            f.challenged = in.GetChar() != 0;
            out.push_back(f);
        }
        EXPECT_FALSE(in.HasFailed());
        // Nothing may be left over. Together with HasFailed this catches an answer that is longer
        // than its count promises as well as one that is shorter.
        EXPECT_EQ(in.GetRemaining(), 0u);
        return {total, out};
    }
    // Reading leaves the letters in place, so a test may ask repeatedly. The newest letter comes
    // first.
    std::vector<Letter> inbox(const Login& who) {
        auto answer = send(Target::Game, 61, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1061);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        const int n = in.GetChar();
        std::vector<Letter> out;
        for (int i = 0; i < n; ++i) {
            Letter l;
            l.senderId = in.GetString();
            l.head = in.GetString();
            l.body = in.GetString();
            l.tail = in.GetString();
            out.push_back(l);
        }
        EXPECT_FALSE(in.HasFailed());
        return out;
    }
    // An accepted session is answered with the request's number plus 1000, whatever the status. A
    // refused session is answered with command 0 and would fail here, so the session test calls
    // send itself.
    int status(Target target, int command, const Login& who, std::vector<Field> more = {}) {
        auto answer = send(target, command, sessionFields(who, std::move(more)));
        EXPECT_EQ(answer->GetCommand(), command + 1000);
        return answer->GetStatus();
    }
    // Enters a room by its id and gives the bare status: 0 when the player is in, even if he was
    // there before.
    int enter(const Login& who, int room) { return status(Target::Support, 303, who, {i16(room)}); }
    // A message for the whole room takes "0" as its target. A private one takes the user id of the
    // receiver.
    int say(const Login& who, int channel, const std::string& target, const std::string& text) {
        return status(Target::Support, 305, who, {chr(channel), str(target), str(text)});
    }
    // Polling changes things: it hands out the waiting messages once, and it keeps the player from
    // being dropped as idle. Tests therefore keep the result and look into it rather than poll
    // again.
    Poll poll(const Login& who) {
        auto answer = send(Target::Support, 306, sessionFields(who, {chr(10)}));
        EXPECT_EQ(answer->GetCommand(), 1306);
        Poll p;
        p.status = answer->GetStatus();
        // Nothing is read from a refused poll, because the counts and lines belong to a successful
        // one.
        if (p.status != 0) return p;
        ReadBuffer& in = *answer->GetBuffer();
        const int n = in.GetChar();
        p.population = in.GetChar();
        for (int i = 0; i < n; ++i) {
            Line l;
            l.channel = in.GetChar();
            l.senderId = in.GetString();
            l.nickname = in.GetString();
            l.sex = in.GetChar();
            l.vip = in.GetChar();
            l.badge = in.GetChar();
            l.text = in.GetString();
            p.lines.push_back(l);
        }
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return p;
    }
    // Picks out one channel in the order received, so that news on channel 0 does not disturb a
    // comparison of what players said.
    static std::vector<std::string> texts(const Poll& p, int channel) {
        std::vector<std::string> out;
        for (const Line& l : p.lines)
            if (l.channel == channel) out.push_back(l.text);
        return out;
    }
    struct Room {
        int id = 0, capacity = 0, population = 0;
        std::string name, owner;
    };
    // The tests index the result by room id minus one: rooms[2] is room 3. An owner of "0" means
    // that the room has none.
    std::vector<Room> hall(const Login& who) {
        auto answer = send(Target::Support, 301, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1301);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        in.GetShort();
        const int n = in.GetShort();
        std::vector<Room> out;
        for (int i = 0; i < n; ++i) {
            Room r;
            r.id = in.GetShort();
            r.capacity = in.GetShort();
            r.population = in.GetShort();
            r.name = in.GetString();
            r.owner = in.GetString();
            out.push_back(r);
        }
        EXPECT_FALSE(in.HasFailed());
        return out;
    }
};

// ---- Friends ---------------------------------------------------------------------------------

TEST_F(SocialServer, AFriendRequestWaitsInTheInboxUntilItIsAnsweredAndThenBothAreFriends) {
    Login a = player("Asker"), b = player("Answerer");
    ASSERT_EQ(addFriend(a, b), 1);
    EXPECT_EQ(friends(a).first, 0) << "a request is not a friendship yet";
    std::vector<Letter> letters = inbox(b);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].senderId, a.qelId) << "the letter can be answered";
    EXPECT_EQ(letters[0].head, "Friend request");
    EXPECT_EQ(letters[0].body, "Asker asks to be your friend. Add back to accept.");

    ASSERT_EQ(addFriend(b, a), 1);
    // The friendship is looked at from both sides, and each one's list has to name the other.
    for (const Login* who : {&a, &b}) {
        auto [total, list] = friends(*who);
        EXPECT_EQ(total, 1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].userId, who == &a ? b.qelId : a.qelId);
        EXPECT_FALSE(list[0].challenged);
    }
    // The first to ask learns of the acceptance by letter. Reading the inbox twice gives the same
    // letter.
    EXPECT_EQ(inbox(a).front().head, "New friend");
    EXPECT_EQ(inbox(a).front().body, "Answerer is your friend now.");
}

TEST_F(SocialServer, TheListTellsTheTotalAndListsNoMoreThanWanted) {
    Login me = player("Popular");
    std::vector<Login> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(player("Pal" + std::to_string(i)));
        befriend(me, others.back());
    }
    // The total is not cut to the number wanted, so the client can tell that one friend is missing
    // from the list.
    auto [total, list] = friends(me, 2);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(friends(me, 300 & 0xFF).second.size(), 3u) << "the client's low 8 bits of 300 (44)";
}

TEST_F(SocialServer, RemovingEndsTheFriendshipBothWaysAndOnlyAFriendCanBeRemoved) {
    Login a = player("Leaver"), b = player("Left"), c = player("Stranger");
    befriend(a, b);
    {
        // Sent directly rather than through status(), because this refusal carries a text in its
        // body, which is checked too.
        auto answer = send(Target::Game, 12, sessionFields(a, {str(c.qelId)}));
        EXPECT_EQ(answer->GetCommand(), 1012);
        EXPECT_EQ(answer->GetStatus(), 3);
        EXPECT_EQ(answer->GetBuffer()->GetString(), "That player is not your friend.");
    }
    EXPECT_EQ(status(Target::Game, 12, a, {str(b.qelId)}), 0);
    EXPECT_EQ(friends(a).first, 0);
    // One command from one side empties both lists. The second removal is then refused with 3,
    // just as for a stranger.
    EXPECT_EQ(friends(b).first, 0);
    EXPECT_EQ(status(Target::Game, 12, a, {str(b.qelId)}), 3) << "removed once";
}

TEST_F(SocialServer, AFriendIsFoughtOnceADayAndOnlyAFriend) {
    Login a = player("Sparrer"), b = player("Partner"), c = player("Nobody");
    befriend(a, b);
    EXPECT_EQ(status(Target::Game, 110, a, {str(c.qelId), chr(0)}), 4) << "not a friend";
    auto answer = send(Target::Game, 110, sessionFields(a, {str(b.qelId), chr(0)}));
    ASSERT_EQ(answer->GetStatus(), 0);
    DecodedFight fight = readFightScript(*answer->GetBuffer());
    EXPECT_EQ(fight.loseAmount, 0) << "a friendly fight takes no coins";
    EXPECT_TRUE(friends(a).second.at(0).challenged);
    EXPECT_FALSE(friends(b).second.at(0).challenged) << "the mark is the fighter's own";
    // The fight above was the one allowed for today, so a second is refused with 3. A player who
    // is not a friend gets 4 instead.
    EXPECT_EQ(status(Target::Game, 110, a, {str(b.qelId), chr(0)}), 3);
    // A full day of seconds reaches the next day from any time of day, so the test does not depend
    // on the hour at which the clock starts.
    now += 86400;
    EXPECT_FALSE(friends(a).second.at(0).challenged) << "a new day";
}

TEST_F(SocialServer, TakingAStudentIsDecidedByAFightAndChecksTheMentorRules) {
    Login mentor = player("Mentor"), equal = player("Equal"), stranger = player("Outsider");
    std::vector<Login> juniors;
    for (int i = 0; i < 5; ++i) juniors.push_back(player("Junior" + std::to_string(i)));
    setLevel(mentor, 60);
    setLevel(equal, 60);
    // The equal has to be a friend, or the request would end with 8 like the outsider's and never
    // show the level rule's 3.
    befriend(mentor, equal);
    for (const Login& j : juniors) befriend(mentor, j);

    EXPECT_EQ(status(Target::Game, 112, mentor, {str(stranger.qelId), chr(1)}), 8) << "not a friend";
    EXPECT_EQ(status(Target::Game, 112, mentor, {str(equal.qelId), chr(1)}), 3) << "not of a lower level";

    // A mentor of level 60 beats fighters of level 1: each fight won makes a student, up to three.
    size_t taken = 0;
    // A lost fight makes no student, so the loop moves on to the next junior and stops at the
    // third win. If each fight is won it takes juniors 0, 1 and 2, and junior 4 remains as the one
    // too many.
    for (size_t i = 0; i < juniors.size() && taken < 3; ++i) {
        auto answer = send(Target::Game, 112, sessionFields(mentor, {str(juniors[i].qelId), chr(1)}));
        ASSERT_EQ(answer->GetStatus(), 0);
        if (readFightScript(*answer->GetBuffer()).isLost == 0) ++taken;
    }
    ASSERT_EQ(taken, 3u);
    EXPECT_EQ(status(Target::Game, 112, mentor, {str(juniors[4].qelId), chr(1)}), 4) << "three students at most";
    befriend(equal, juniors[0]);
    // The equal is now a friend of the junior, far above him and without students, so the only
    // rule left to refuse him is that the junior has a mentor.
    setLevel(equal, 70);
    EXPECT_EQ(status(Target::Game, 112, equal, {str(juniors[0].qelId), chr(1)}), 5) << "already has a mentor";
    // At 80 the former junior stands above the mentor's 60 and the two are friends. What refuses
    // him is the bond itself, which may not be turned round.
    setLevel(juniors[0], 80);
    EXPECT_EQ(status(Target::Game, 112, juniors[0], {str(mentor.qelId), chr(1)}), 8) << "one's own mentor";
}

// ---- Mail ------------------------------------------------------------------------------------

TEST_F(SocialServer, ALetterReachesAnExistingPlayerAsWrittenWithTheSessionsSender) {
    Login a = player("Writer"), b = player("Reader");
    // Format signs, markup and a three-byte UTF-8 character. The text would come back changed if
    // it were used as a format, escaped, or cut by bytes on the way.
    const std::string text = "%s%n <b>hi</b> \xE4\xBD\xA0";
    EXPECT_EQ(status(Target::Game, 60, a, {str(b.qelId), str(text)}), 0);
    std::vector<Letter> letters = inbox(b);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].senderId, a.qelId);
    // The request carries only the receiver and the text. The sender's id and name come from the
    // session, so a client cannot write in another's name.
    EXPECT_EQ(letters[0].head, "From Writer");
    EXPECT_EQ(letters[0].body, text) << "stored and sent exactly as written";
    // The time comes from the servers' virtual clock, which is why a fixed text can be expected.
    EXPECT_EQ(letters[0].tail, "2027-01-15 08:00");
    EXPECT_TRUE(inbox(a).empty()) << "the caller's own inbox only";
}

TEST_F(SocialServer, LettersAndSuggestionsAreRefusedClearly) {
    Login a = player("Picky"), b = player("Other");
    // Thirty characters of three bytes are 90 bytes. A limit counted in bytes would refuse them,
    // while the limit of 30 characters lets them through.
    const std::string thirty(30, 'x'), chinese30 = [] {
        std::string s;
        for (int i = 0; i < 30; ++i) s += "\xE5\xAD\x97";
        return s;
    }();
    // The cases stand on both sides of each limit: 30 and 31 characters for a letter, 19 and 20 as
    // well as 100 and 101 for a suggestion.
    struct Case {
        const char* what;
        int command;
        std::vector<Field> fields;
        int status;
    } cases[] = {
        {"an unknown player", 60, {str("999999999"), str("hello")}, 2},
        {"oneself", 60, {str(a.qelId), str("hello")}, 2},
        {"an empty letter", 60, {str(b.qelId), str("")}, 2},
        {"30 characters", 60, {str(b.qelId), str(thirty)}, 0},
        {"30 three-byte characters", 60, {str(b.qelId), str(chinese30)}, 0},
        {"31 characters", 60, {str(b.qelId), str(thirty + "y")}, 2},
        {"a control character", 60, {str(b.qelId), str("a\x01b")}, 2},
        {"broken UTF-8", 60, {str(b.qelId), str("a\xC3")}, 2},
        {"a suggestion of 19", 34, {str(std::string(19, 's'))}, 2},
        {"a suggestion of 20", 34, {str(std::string(20, 's'))}, 0},
        {"a suggestion of 100", 34, {str(std::string(100, 's'))}, 0},
        {"a suggestion of 101", 34, {str(std::string(101, 's'))}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(status(Target::Game, c.command, a, c.fields), c.status);
    }
    // Just the two letters with status 0 arrive. The refused ones leave nothing behind, and
    // suggestions do not go to a player's inbox. The eight letters tried stay below the ten that
    // the next test finds allowed.
    EXPECT_EQ(inbox(b).size(), 2u);
}

TEST_F(SocialServer, WritingTooFastIsRefusedUntilAMinuteHasPassed) {
    Login a = player("Chatty"), b = player("Patient");
    // The clock stands still unless a test moves it, so the ten letters fall within the same
    // second and the eleventh is refused with 1. 61 seconds is just past the minute.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(status(Target::Game, 60, a, {str(b.qelId), str("hi")}), 0);
    EXPECT_EQ(status(Target::Game, 60, a, {str(b.qelId), str("hi")}), 1);
    now += 61;
    EXPECT_EQ(status(Target::Game, 60, a, {str(b.qelId), str("hi")}), 0);
}

// ---- Chat ------------------------------------------------------------------------------------

TEST_F(SocialServer, PublicMessagesReachTheRoomAndPrivateOnesOnlyTheirTarget) {
    Login a = player("Alpha"), b = player("Bravo"), c = player("Charlie");
    for (const Login* who : {&a, &b, &c}) ASSERT_EQ(enter(*who, 1), 0);
    for (const Login* who : {&a, &b, &c}) poll(*who); // the news of their coming

    EXPECT_EQ(say(a, 1, "0", "hello all"), 0);
    // Sent to Bravo, so it may appear in his poll and in the sender's, but not in Charlie's,
    // although he is in the same room.
    EXPECT_EQ(say(a, 2, b.qelId, "just you"), 0);
    // Each player polls once, after both messages are out, and the checks use the stored results.
    // The last line polls Bravo a second time to show that nothing is repeated.
    Poll pa = poll(a), pb = poll(b), pc = poll(c);
    EXPECT_EQ(pb.population, 3);
    EXPECT_EQ(texts(pb, 1), std::vector<std::string>{"hello all"});
    EXPECT_EQ(texts(pc, 1), std::vector<std::string>{"hello all"});
    EXPECT_EQ(texts(pb, 2), std::vector<std::string>{"just you"});
    EXPECT_EQ(texts(pa, 2), std::vector<std::string>{"just you"}) << "the sender sees his own";
    EXPECT_TRUE(texts(pc, 2).empty()) << "nobody else";
    ASSERT_FALSE(pb.lines.empty());
    EXPECT_EQ(pb.lines[0].senderId, a.qelId);
    EXPECT_EQ(pb.lines[0].nickname, "Alpha") << "the server's name, not the client's";
    EXPECT_TRUE(poll(b).lines.empty()) << "each message is given once";
}

TEST_F(SocialServer, SpeakingIsCheckedAndMessagesAreNeverInterpreted) {
    Login a = player("Talker"), b = player("Listener"), c = player("Away");
    ASSERT_EQ(enter(a, 1), 0);
    ASSERT_EQ(enter(b, 1), 0);
    // Put into room 2 so that a private message to him fails on the rule that both must share a
    // room, and not because he is in none.
    ASSERT_EQ(enter(c, 2), 0);
    // The statuses tell the reasons apart: 6 for the channel, 4 for the text, 7 for no target or
    // oneself, and 5 for a target who is not in the room.
    struct Case {
        const char* what;
        int channel;
        std::string target, text;
        int status;
    } cases[] = {
        {"markup and a format as text", 1, "0", "<i>%s%n</i>", 0},
        {"no channel 0 for players", 0, "0", "hi", 6},
        {"an empty message", 1, "0", "", 4},
        {"31 characters", 1, "0", std::string(31, 'x'), 4},
        {"a newline", 1, "0", "a\nb", 4},
        {"private without a target", 2, "0", "psst", 7},
        {"private to oneself", 2, a.qelId, "psst", 7},
        {"private to someone in another room", 2, c.qelId, "psst", 5},
        {"private to an unknown id", 2, "'; DROP TABLE chat_messages; --", "psst", 5},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(say(a, cs.channel, cs.target, cs.text), cs.status);
    }
    Poll pb = poll(b);
    // Of the nine messages only the first was accepted, and it arrives with its markup and format
    // signs unchanged.
    EXPECT_EQ(texts(pb, 1), std::vector<std::string>{"<i>%s%n</i>"});
    EXPECT_EQ(say(c, 1, "0", "hi"), 0) << "the room's messages survive the odd target";
    // A player with a valid session who has not entered a room gets 2 when he speaks.
    EXPECT_EQ(status(Target::Support, 305, player("Outside"), {chr(1), str("0"), str("hi")}), 2) << "not in a room";
}

TEST_F(SocialServer, SpeakingTooFastIsRefused) {
    Login a = player("Rapid");
    ASSERT_EQ(enter(a, 1), 0);
    // Five messages at one moment are let through and the sixth is refused with 3.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(say(a, 1, "0", "m" + std::to_string(i)), 0);
    EXPECT_EQ(say(a, 1, "0", "too fast"), 3);
    now += 10;
    // The poll shows that he is still there after the pause, so that he is in the room when he
    // speaks again.
    poll(a);
    EXPECT_EQ(say(a, 1, "0", "again"), 0);
}

TEST_F(SocialServer, TheHistoryKeepsTheNewestHundredAndANewcomerGetsTheLastTwenty) {
    Login a = player("Scribe");
    ASSERT_EQ(enter(a, 1), 0);
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(say(a, 1, "0", "m" + std::to_string(i)), 0);
        // Two seconds between messages keep the writer below the limit on fast speaking, and his
        // polls keep him from being dropped as idle.
        now += 2;
        poll(a);
    }
    auto db = Database::open(databasePath(dataDir.string()));
    {
        Transaction tx(*db);
        // Counts the stored rows themselves: of the 120 messages the oldest must have been
        // deleted, not merely left out of an answer.
        Statement q = db->query("SELECT COUNT(*) FROM chat_messages WHERE room_id = 1");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.columnInt(0), kHistory);
    }
    Login late = player("Late");
    ASSERT_EQ(enter(late, 1), 0);
    Poll p = poll(late);
    std::vector<std::string> room = texts(p, 1);
    ASSERT_EQ(room.size(), size_t(kNewcomerHistory));
    // The last twenty of m0 to m119 begin at 120 - 20 = 100. The news of his own coming is on
    // channel 0 and does not take one of the twenty places.
    EXPECT_EQ(room.front(), "m100");
    EXPECT_EQ(room.back(), "m119");
    EXPECT_EQ(texts(p, 0), std::vector<std::string>{"Late came in."});
}

TEST_F(SocialServer, TheFirstToEnterOwnsTheRoomAndOnlyTheOwnerKicks) {
    Login owner = player("Owner"), guest = player("Guest"), other = player("Other");
    ASSERT_EQ(enter(owner, 3), 0);
    ASSERT_EQ(enter(guest, 3), 0);
    ASSERT_EQ(enter(other, 4), 0);
    std::vector<Room> rooms = hall(guest);
    ASSERT_GE(rooms.size(), 4u);
    // Owner entered room 3 first, and the guest who came after him did not take the room over.
    EXPECT_EQ(rooms[2].owner, owner.qelId);
    EXPECT_EQ(rooms[2].population, 2);
    EXPECT_EQ(rooms[0].owner, "0");

    // A kick is refused with 2 when the caller does not own the room named, which includes an
    // owner naming another's room. 4 is for oneself and 3 for a player who is not in the room.
    // None of these may remove anybody.
    EXPECT_EQ(status(Target::Support, 307, guest, {i16(3), str(owner.qelId)}), 2) << "not the owner";
    EXPECT_EQ(status(Target::Support, 307, owner, {i16(3), str(owner.qelId)}), 4) << "oneself";
    EXPECT_EQ(status(Target::Support, 307, owner, {i16(3), str(other.qelId)}), 3) << "not in the room";
    EXPECT_EQ(status(Target::Support, 307, owner, {i16(4), str(other.qelId)}), 2) << "another room's";
    EXPECT_EQ(status(Target::Support, 307, owner, {i16(3), str(guest.qelId)}), 0);
    // The first poll after the kick gives the reason, 3. From the second on the guest is simply in
    // no room, which is 2.
    EXPECT_EQ(poll(guest).status, 3) << "told once";
    EXPECT_EQ(poll(guest).status, 2) << "then out";
    EXPECT_EQ(enter(guest, 3), 4) << "kept out for a while";
    now += kBanSeconds;
    // The owner polls after the jump in time, before the guest comes back, and still owns the room
    // when the guest enters.
    poll(owner);
    EXPECT_EQ(enter(guest, 3), 0);
    EXPECT_EQ(hall(guest)[2].owner, owner.qelId) << "the owner stays the owner";
}

TEST_F(SocialServer, APlayerWhoStopsPollingLeavesTheRoom) {
    Login a = player("Stayer"), b = player("Sleeper");
    ASSERT_EQ(enter(a, 1), 0);
    ASSERT_EQ(enter(b, 1), 0);
    EXPECT_EQ(poll(a).population, 2);
    // The first player polls halfway, so he is never silent for much more than half the limit. The
    // second stays silent through both halves and the extra second, which reaches the limit.
    now += kIdleSeconds / 2;
    poll(a);
    now += kIdleSeconds / 2 + 1;
    EXPECT_EQ(poll(a).population, 1);
    EXPECT_EQ(poll(b).status, 2);
    // Leaving is accepted from a player who has already been dropped, so a client that closes late
    // does not get an error.
    EXPECT_EQ(status(Target::Support, 304, b), 0) << "leaving twice changes nothing";
}

TEST_F(SocialServer, RoomsFillUpAndUnknownRoomsAreRefused) {
    Login first = player("Filler");
    EXPECT_EQ(enter(first, 99), 2);
    // Binds capacity 1 and room 5, so a single player fills the room and no crowd has to be
    // registered.
    exec("UPDATE chat_rooms SET capacity = ?1 WHERE id = ?2", 1, 5);
    ASSERT_EQ(enter(first, 5), 0);
    EXPECT_EQ(enter(player("Crowd"), 5), 3);
    // The room is full, but its one occupant is already inside. He must not be counted against
    // himself and refused with 3.
    EXPECT_EQ(enter(first, 5), 0) << "entering again where one is changes nothing";
}

TEST_F(SocialServer, TheChallengeFromARoomIsAFriendlyFight) {
    Login a = player("Duelist"), b = player("Opponent");
    // Oneself and an unknown id get the same status, 1.
    EXPECT_EQ(status(Target::Game, 500, a, {str(a.qelId)}), 1) << "oneself";
    EXPECT_EQ(status(Target::Game, 500, a, {str("999")}), 1) << "nobody";
    // The two were never made friends: unlike 110, a challenge from a room does not ask for
    // friendship.
    auto answer = send(Target::Game, 500, sessionFields(a, {str(b.qelId)}));
    ASSERT_EQ(answer->GetCommand(), 1500);
    ASSERT_EQ(answer->GetStatus(), 0);
    DecodedFight fight = readFightScript(*answer->GetBuffer());
    EXPECT_TRUE(fightIsConsistent(fight));
    EXPECT_EQ(fight.loseAmount, 0);
    // The fight has to be kept by the server after the script is sent, since the claim comes as a
    // request of its own.
    EXPECT_EQ(status(Target::Game, 48, a, {chr(1)}), 0) << "the settlement's claim finds it";
}

TEST_F(SocialServer, EveryCommandChecksTheSession) {
    Login me = player("Checked");
    // Both lists are kept by hand, so a new social command has to be added here to be checked.
    const int game[] = {2, 12, 110, 112, 46, 60, 61, 34, 500};
    const int support[] = {301, 302, 303, 304, 305, 306, 307};
    auto check = [&](Target target, int command) {
        SCOPED_TRACE(command);
        // A real user id with a wrong token. The two further strings need not fit a command's
        // fields, since the answer has to be the general error in each case.
        auto answer = send(target, command, {str(me.qelId), str("not-the-token"), str("x"), str("y")});
        EXPECT_EQ(answer->GetCommand(), 0) << "an error answer";
    };
    for (int c : game) check(Target::Game, c);
    for (int c : support) check(Target::Support, c);
}

TEST_F(SocialServer, ChatRoomsAndFriendsSurviveARestart) {
    Login a = player("Durable"), b = player("Lasting");
    befriend(a, b);
    ASSERT_EQ(enter(a, 2), 0);
    ASSERT_EQ(say(a, 1, "0", "still here"), 0);
    ASSERT_EQ(status(Target::Game, 60, a, {str(b.qelId), str("kept")}), 0);
    // Whatever the servers held only in memory is gone after this, so the checks below can pass
    // only from the store.
    stopServers();
    startServers();
    EXPECT_EQ(friends(b).first, 1);
    // The inbox also holds the friend request made earlier. The letter is in front because the
    // newest comes first.
    EXPECT_EQ(inbox(b).front().body, "kept");
    // The second player was never in room 2 before the restart, so the message reaches him as a
    // newcomer's history.
    ASSERT_EQ(enter(b, 2), 0);
    EXPECT_EQ(texts(poll(b), 1), std::vector<std::string>{"still here"});
}

} // namespace
} // namespace kav::server::testing
