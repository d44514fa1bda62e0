// Mentor and students on the game server over loopback HTTP: the list (18), the experience a
// student's fights earn for his mentor and its one collection (5), expelling by id with the slot
// checked (4), and leaving the mentor by a fight (113).
#include "FightScriptReader.h"
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

// Players are made through real requests, while the links between them are written and checked
// straight in the server's database, so a test can set up a mentor without playing out how one is
// taken.
class MentorServer : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // Returns the first column of the first row, or -1 when there is no row, which keeps a missing
    // row apart from a stored 0. The text is bound to ?1 only when it is not empty.
    int64_t scalar(const std::string& sql, const std::string& text = "") {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        Statement q = db->query(sql);
        if (!text.empty()) q.bind(1, text);
        const int64_t v = q.step() ? q.columnInt(0) : -1;
        q.run();
        tx.commit();
        return v;
    }
    int64_t characterOf(const Login& who) {
        return scalar("SELECT c.id FROM characters c JOIN accounts a ON a.id = c.account_id WHERE a.user_id = ?1",
                      who.qelId);
    }
    void link(const Login& mentor, const Login& student, int createdAt) {
        // Both ids are fetched before the insert opens its own connection and transaction, because
        // scalar() opens a connection and a transaction for each call.
        const int64_t studentId = characterOf(student), mentorId = characterOf(mentor);
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        db->query("INSERT INTO mentor_links (student_id, mentor_id, created_at) VALUES (?1, ?2, ?3)")
            .bind(1, studentId)
            .bind(2, mentorId)
            .bind(3, createdAt)
            .run();
        tx.commit();
    }
    // Looks at the student alone: it tells that there is a link, not to which mentor.
    bool linked(const Login& student) {
        return scalar(
                   "SELECT COUNT(*) FROM mentor_links WHERE student_id = (SELECT c.id FROM characters c JOIN accounts "
                   "a ON a.id = c.account_id WHERE a.user_id = ?1)",
                   student.qelId) == 1;
    }
    // Answer 1018: the mentor's id and the students' ids.
    std::pair<std::string, std::vector<std::string>> list(const Login& who) {
        auto answer = send(Target::Game, 18, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1018);
        ReadBuffer& in = *answer->GetBuffer();
        // Skips what follows an id, in the order it was sent. It moves the same buffer the outer
        // code reads, so one wrong width here would shift everything after it.
        auto member = [&in] {
            in.GetString();
            in.GetChar();
            in.GetShort();
            in.GetChar();
            for (int i = 0; i < 4; ++i) in.GetShort();
            in.GetInt();
            in.GetInt();
        };
        std::string mentor = in.GetString();
        // An id of "0" has no member data behind it; the count of students comes next.
        if (mentor != "0") member();
        std::vector<std::string> students;
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            students.push_back(in.GetString());
            member();
        }
        // Together these two checks pin the layout: the first fails if too much was read, the
        // second if anything was left over.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return {mentor, students};
    }
    int status(const Login& who, int command, std::vector<Field> more = {}) {
        return send(Target::Game, command, sessionFields(who, std::move(more)))->GetStatus();
    }
};

TEST_F(MentorServer, TheListShowsTheMentorAndTheStudentsInTheOrderTaken) {
    Login master = player("Master"), ann = player("Ann"), bob = player("Bob");
    EXPECT_EQ(list(ann).first, "0");
    // Bob is linked first although Ann's character is older, so the expected order can't come from
    // the order in which the characters were made.
    link(master, bob, 5);
    link(master, ann, 9);
    EXPECT_EQ(list(master), (std::pair<std::string, std::vector<std::string>>{"0", {bob.qelId, ann.qelId}}));
    EXPECT_EQ(list(ann).first, master.qelId);
}

TEST_F(MentorServer, AStudentsFightsEarnExperienceThatIsCollectedOnce) {
    Login master = player("Master"), ann = player("Ann"), foe = player("Foe");
    link(master, ann, 1);
    EXPECT_EQ(status(master, 5), 2) << "nothing earned yet";
    // The test doesn't look at who won, so the fight has to earn the mentor at least 1 either way.
    auto fight = send(Target::Game, 114, sessionFields(ann, {str(foe.qelId)}));
    ASSERT_EQ(fight->GetStatus(), 0);
    // No WHERE is needed, as this test makes a single link.
    const int64_t earned = scalar("SELECT earned FROM mentor_links");
    EXPECT_GE(earned, 1);
    const int64_t before = scalar("SELECT experience FROM characters WHERE name = ?1", "Master");
    auto collected = send(Target::Game, 5, sessionFields(master));
    ASSERT_EQ(collected->GetStatus(), 0);
    EXPECT_EQ(collected->GetBuffer()->GetInt(), earned);
    EXPECT_GT(scalar("SELECT experience + level * 1000000 FROM characters WHERE name = ?1", "Master"), before);
    EXPECT_EQ(status(master, 5), 2) << "collected once";
    // A 0 here also shows that the link itself is still there, since a deleted row would give -1.
    EXPECT_EQ(scalar("SELECT earned FROM mentor_links"), 0);
}

TEST_F(MentorServer, ExpellingActsOnTheIdAndChecksTheSlot) {
    Login master = player("Master"), ann = player("Ann"), bob = player("Bob"), stranger = player("Cy");
    link(master, ann, 1);
    link(master, bob, 2);
    struct Case {
        const Login* who;
        int slot;
        int status;
    } refused[] = {{&bob, 1, 3}, {&stranger, 1, 3}, {&ann, 3, 3}};
    for (const Case& c : refused) EXPECT_EQ(status(master, 4, {str(c.who->qelId), chr(c.slot)}), c.status);
    // This one goes through send() because the command number is what matters: a refusal by status
    // would come back as 1004, while a slot out of range gets 0.
    auto bad = send(Target::Game, 4, sessionFields(master, {str(ann.qelId), chr(0)}));
    EXPECT_EQ(bad->GetCommand(), 0) << "slot 0 is no student's";
    EXPECT_TRUE(linked(ann));
    EXPECT_TRUE(linked(bob));
    EXPECT_EQ(status(master, 4, {str(bob.qelId), chr(2)}), 0);
    EXPECT_FALSE(linked(bob));
    EXPECT_TRUE(linked(ann));
    // Ann is still linked to the master here, but as his student, so naming him with slot 1 finds
    // no student of hers.
    EXPECT_EQ(status(ann, 4, {str(master.qelId), chr(1)}), 3) << "a student expels nobody";
}

TEST_F(MentorServer, LeavingTheMentorIsDecidedByTheFight) {
    Login master = player("Master"), ann = player("Ann"), other = player("Other");
    link(master, ann, 1);
    // A fight against anyone but the player's own mentor is refused with 3.
    EXPECT_EQ(status(ann, 113, {str(other.qelId)}), 3);
    auto answer = send(Target::Game, 113, sessionFields(ann, {str(master.qelId)}));
    ASSERT_EQ(answer->GetStatus(), 0);
    // The test can't fix who wins, so it reads the result from the script: isLost 0 means the link
    // must be gone, anything else that it must remain.
    const bool won = readFightScript(*answer->GetBuffer()).isLost == 0;
    EXPECT_EQ(linked(ann), !won);
}

} // namespace
} // namespace kav::server::testing
