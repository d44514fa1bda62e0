// The mentor and students screen through the screen harness: the slots drawn from the list, an
// empty mentor slot, heads, the actions a slot offers, the expel question with its slot byte,
// collecting, and the fight that leaves the mentor.
#include "SocialScreenSupport.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/fight/FightLayer.h"
#include "scenes/social/MentorStudentLayer.h"
#include "stage/ui/MenuItem.h"

namespace socialtest {
namespace {

// Only these fields differ between members; writeMember fills in the rest with fixed numbers that
// the tests look for on the screen.
struct Member {
    std::string id, name;
    int level = 10, head = 0;
};

// The mentor's id is written by the caller, since it also tells whether a mentor follows, so
// withId is false for him and true for students. The 33 sent after the level is the value found
// later in attribute[2].
void writeMember(AnswerBuilder& a, const Member& m, bool withId) {
    if (withId) a.str(m.id);
    a.str(m.name).i8(m.level).i16(33).i8(m.head).i16(11).i16(44).i16(55).i16(66).i32(5).i32(50);
}

// A null mentor becomes the id "0" with the count of students directly behind it.
std::vector<uint8_t> ListAnswer(const Member* mentor, const std::vector<Member>& students) {
    AnswerBuilder a(1018, 0);
    if (mentor) {
        a.str(mentor->id);
        writeMember(a, *mentor, false);
    } else {
        a.str("0");
    }
    a.i8(int(students.size()));
    for (const Member& s : students) writeMember(a, s, true);
    return a.bytes();
}

const Member kMentor{"m-1", "Master", 40, 4};
const std::vector<Member> kTwo = {{"s-1", "Ann", 8, 0}, {"s-2", "Bob", 9, 1}};

class MentorTest : public SocialScreenTest {
protected:
    MentorStudentLayer* enterWith(const Member* mentor, const std::vector<Member>& students) {
        run(MentorStudentLayer::create());
        EXPECT_EQ(lastBody(), RequestBytes(18, {kQelId, kToken}));
        answer(ListAnswer(mentor, students));
        return screen<MentorStudentLayer>();
    }
    MentorStudentLayer* layer() const { return screen<MentorStudentLayer>(); }
    // Slot 0 is the mentor and students start at 1. The point comes from the layer itself, so the
    // tests hold no coordinates.
    void touchSlot(int slot) {
        tapAt(MentorStudentLayer::slotPosition(slot).x, MentorStudentLayer::slotPosition(slot).y);
        frames(1);
    }
    // Null means either that the slot offers no actions at all or that this one is not among them.
    stage::Node* action(int tag) const {
        stage::Node* a = layer()->actions();
        return a ? tagged(a, tag) : nullptr;
    }
    void press(int tag) {
        ASSERT_NE(action(tag), nullptr) << tag;
        tap(action(tag));
        frames(1);
    }
};

TEST_F(MentorTest, TheSlotsShowTheMentorAndTheStudents) {
    MentorStudentLayer* m = enterWith(&kMentor, kTwo);
    ASSERT_EQ(m->members().size(), 3u);
    for (const char* s : {"Master", "Ann", "Bob", "40", "44", "55", "66"}) EXPECT_NE(FindText(m, s), nullptr) << s;
    EXPECT_NE(FindFrame(m, "touxiang05.png"), nullptr) << "head 4 shows picture 5";
    EXPECT_NE(FindFrame(m, "touxiang01.png"), nullptr) << "head byte 0 shows picture 1";
    // No slot has been touched yet, so the mentor's slot is the one chosen on entry. The test for
    // leaving relies on this and presses the button at once.
    EXPECT_NE(action(MentorStudentLayer::kLeaveTag), nullptr) << "a mentor can be left";
    EXPECT_EQ(m->members()[0].attribute[2], 33);
    shoot("social-mentor-students");

    // Two students: the fourth slot offers nothing.
    touchSlot(3);
    EXPECT_EQ(m->selectedSlot(), 3);
    EXPECT_EQ(m->actions(), nullptr);
    touchSlot(2);
    EXPECT_NE(action(MentorStudentLayer::kExpelTag), nullptr);
    EXPECT_NE(action(MentorStudentLayer::kCollectTag), nullptr);
    EXPECT_EQ(action(MentorStudentLayer::kLeaveTag), nullptr);
}

TEST_F(MentorTest, AMentorIdOfZeroReadsNoMoreAndOffersNoLeaving) {
    MentorStudentLayer* m = enterWith(nullptr, {kTwo[0]});
    // The empty mentor keeps his place in the list, so Ann stays at index 1 and a student's index
    // still equals the slot number.
    ASSERT_EQ(m->members().size(), 2u);
    EXPECT_EQ(m->members()[0].userId, "0");
    EXPECT_EQ(m->members()[1].name, "Ann") << "the students follow the id at once";
    EXPECT_EQ(m->actions(), nullptr);
    touchSlot(0);
    EXPECT_EQ(m->actions(), nullptr);
}

TEST_F(MentorTest, ExpellingAsksFirstAndSendsTheSlotByte) {
    MentorStudentLayer* m = enterWith(&kMentor, kTwo);
    touchSlot(2);
    press(MentorStudentLayer::kExpelTag);
    EXPECT_EQ(boxText(m), text(165) + " Bob " + text(166));
    // Counted with the question already open, so the one new request can only come from confirming
    // it.
    const size_t sent = requestCount();
    confirm(m);
    ASSERT_EQ(requestCount(), sent + 1);
    // Bob sits at index 2 behind the mentor and Ann, and that index goes out unchanged as the slot
    // byte.
    EXPECT_EQ(lastBody(), RequestBytes(4, {kQelId, kToken, "s-2"}, {2}));
    // Whatever the answer, the list is asked for again.
    answer(AnswerBuilder(1004, 3).bytes());
    EXPECT_EQ(lastBody(), RequestBytes(18, {kQelId, kToken}));
    answer(ListAnswer(&kMentor, {kTwo[0]}));
    EXPECT_EQ(FindText(m, "Bob"), nullptr);
}

TEST_F(MentorTest, CollectingShowsTheAmountOrWhyNot) {
    struct Case {
        std::vector<uint8_t> answer;
        std::string box;
    } cases[] = {
        {AnswerBuilder(1005, 0).i32(12).bytes(), text(167) + "12" + text(168)},
        {AnswerBuilder(1005, 1).bytes(), text(28)},
        {AnswerBuilder(1005, 2).bytes(), text(160)},
    };
    for (const Case& c : cases) {
        MentorStudentLayer* m = enterWith(&kMentor, kTwo);
        touchSlot(1);
        press(MentorStudentLayer::kCollectTag);
        // The button belongs to a student's slot, yet the request names no student: collecting is
        // for the mentor as a whole.
        EXPECT_EQ(lastBody(), RequestBytes(5, {kQelId, kToken}));
        answer(c.answer);
        EXPECT_EQ(boxText(m), c.box);
    }
}

TEST_F(MentorTest, LeavingTheMentorIsAFightAndTheListIsAskedAgain) {
    struct Case {
        int status, isLost;
        std::string box;
        bool fight;
    } cases[] = {{0, 0, text(279), true}, {0, 1, text(280), true}, {1, 0, text(28), false}, {3, 0, text(162), false}};
    // With status 0 the box depends on isLost, 279 for 0 and 280 for 1; any other status brings
    // its own text and no fight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        MentorStudentLayer* m = enterWith(&kMentor, kTwo);
        press(MentorStudentLayer::kLeaveTag);
        EXPECT_EQ(lastBody(), RequestBytes(113, {kQelId, kToken, "m-1"}));
        ScriptContent script;
        script.isLost = c.isLost;
        // Counted after the leave request, so the extra one expected below is the new request for
        // the list, which follows a fight but not a refusal.
        const size_t sent = requestCount();
        answer(c.status == 0 ? AnswerBuilder(1113, 0).raw(BuildFightScript(script)).bytes()
                             : AnswerBuilder(1113, c.status).bytes());
        EXPECT_EQ(boxText(m), c.box);
        EXPECT_EQ(child<FightLayer>(m) != nullptr, c.fight);
        EXPECT_EQ(requestCount(), sent + (c.fight ? 1u : 0u));
        if (c.fight) {
            // The source lives in a singleton that keeps its value from one case to the next, so
            // it is checked only where a fight has just been opened.
            EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceFriend);
        }
    }
}

} // namespace
} // namespace socialtest
