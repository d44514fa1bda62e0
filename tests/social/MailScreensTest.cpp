// The inbox and the message form through the screen harness: the cards of answer 1061, answering
// a letter (or not, for one from "0"), the two modes with their limits counted in characters, the
// double-space rule, and the rebuild after an answer that keeps the answer's box.
#include "SocialScreenSupport.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/social/InboxLayer.h"
#include "scenes/social/LeaveMessageLayer.h"
#include "stage/ui/TextInput.h"

namespace socialtest {
namespace {

// The inbox shows head and tail joined by one space, as "Letter from Ann 2027-01-15". The sender
// is the id a reply goes to, and "0" there marks a letter that takes no reply.
struct Card {
    std::string sender, head, content, tail;
};

// The count goes ahead of the cards as one byte, and each card is four strings in the order of the
// struct's fields.
std::vector<uint8_t> InboxAnswer(const std::vector<Card>& cards) {
    AnswerBuilder a(1061, 0);
    a.i8(int(cards.size()));
    for (const Card& c : cards) a.str(c.sender).str(c.head).str(c.content).str(c.tail);
    return a.bytes();
}

// Repeats a whole string, so a character of several bytes stays in one piece: "\xE5\xAD\x97" taken
// 30 times is 90 bytes but 30 characters.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class MailTest : public SocialScreenTest {
protected:
    InboxLayer* inbox() { return screen<InboxLayer>(); }
    // Answers only after checking that opening the inbox sent request 61, then looks the screen up
    // again for the caller.
    InboxLayer* enterInbox(const std::vector<Card>& cards) {
        run(InboxLayer::create());
        EXPECT_EQ(lastBody(), RequestBytes(61, {kQelId, kToken}));
        answer(InboxAnswer(cards));
        return inbox();
    }
    // A form of `mode` over a plain screen.
    LeaveMessageLayer* openForm(int mode, const std::string& to = "555") {
        // The plain screen is made once and shared by later calls in the same test, so a loop over
        // cases has to remove its form before opening the next.
        if (!screen<BaseLayer>()) run(BaseLayer::create());
        // create() takes no arguments: the recipient and the mode reach the form through these
        // statics and must be set before it. Both are set for each form, since the mode falls back
        // to 1 when a form goes.
        LeaveMessageLayer::otherUserID = to;
        LeaveMessageLayer::lmfasong_Tag = mode;
        LeaveMessageLayer* form = LeaveMessageLayer::create();
        screen<BaseLayer>()->addChild(form, 5);
        frames(1);
        return form;
    }
    // Types into the form's field one character at a time, as a keyboard does.
    static void typeKeys(LeaveMessageLayer* form, const std::vector<std::string>& keys) {
        stage::TextField* field = form->textField();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(field, nullptr);
        field->attachWithIME();
        // Each key is a separate insertText, so the field checks it against the text so far. A key
        // of several characters acts as a paste.
        for (const std::string& k : keys) field->insertText(k);
    }
    static std::vector<std::string> Keys(const std::string& key, int n) {
        return std::vector<std::string>(size_t(n), key);
    }
    void send(LeaveMessageLayer* form) {
        tap(FindFrame(form, "fasong.png"));
        frames(1);
    }
};

// ---- The inbox -------------------------------------------------------------------------------

TEST_F(MailTest, TheInboxDrawsACardPerLetterWithTheServersTextAsItIs) {
    InboxLayer* in =
        enterInbox({{"201", "Letter from Ann", "%s%n hello", "2027-01-15"}, {"0", "News", "Welcome", "today"}});
    ASSERT_NE(in->tableView(), nullptr);
    EXPECT_EQ(in->tableView()->rowCount(), 2u);
    EXPECT_NE(FindText(in->tableView(), "Letter from Ann 2027-01-15"), nullptr);
    // The percent signs must come through untouched: taken as a printf format, %s and %n would use
    // arguments that are not there.
    EXPECT_NE(FindText(in->tableView(), "%s%n hello"), nullptr);
    EXPECT_NE(FindFrame(in, "title_02.png"), nullptr);
}

TEST_F(MailTest, TouchingALetterAnswersItsSenderButNotOneFromZero) {
    InboxLayer* in = enterInbox({{"201", "Letter from Ann", "hi", "t"}, {"0", "News", "Welcome", "t"}});
    stage::Rect r = in->tableView()->worldBoundingBox();
    // Heights are measured down from the table's top edge: 180 falls in the second card, 60 in the
    // first.
    tapAt(r.midX(), r.maxY() - 180); // the second card
    frames(1);
    EXPECT_EQ(boxText(in), text(54));
    EXPECT_EQ(child<LeaveMessageLayer>(in), nullptr);
    in->hideMessage();
    tapAt(r.midX(), r.maxY() - 60);
    frames(1);
    LeaveMessageLayer* form = child<LeaveMessageLayer>(in);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mode(), LeaveMessageLayer::kModeMessage);
    typeKeys(form, {"y", "o"});
    send(form);
    EXPECT_EQ(lastBody(), RequestBytes(60, {kQelId, kToken, "201", "yo"}));
    // Back closes the form only; the next Back leaves the inbox.
    answer(AnswerBuilder(1060, 0).bytes());
    back();
    frames(1);
    EXPECT_EQ(child<LeaveMessageLayer>(inbox()), nullptr);
    EXPECT_EQ(screen<InboxLayer>(), in);
    back();
    frames(2);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

// Status 1 has a text of its own, while 2 and 9 share the network message.
TEST_F(MailTest, InboxFailures) {
    struct Case {
        int status;
        std::string box;
    } cases[] = {{1, text(28)}, {2, "net work error!"}, {9, "net work error!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        run(InboxLayer::create());
        answer(AnswerBuilder(1061, c.status).bytes());
        EXPECT_EQ(boxText(inbox()), c.box);
    }
    run(InboxLayer::create());
    // The count still promises one letter and only the end of its last string is lost, so the
    // inbox must drop the whole answer rather than draw the part it could read.
    std::vector<uint8_t> cut = InboxAnswer({{"201", "h", "c", "t"}});
    cut.pop_back();
    answer(cut);
    EXPECT_EQ(inbox()->tableView(), nullptr) << "a letter cut short shows nothing";
}

// ---- The form --------------------------------------------------------------------------------

TEST_F(MailTest, LimitsAreCountedInCharactersInBothModes) {
    struct Case {
        const char* what;
        int mode;
        std::string text; // set straight into the field
        short command;    // 0: refused before sending
        int refusal;
    } cases[] = {
        {"mode 1 empty", 1, "", 0, 53},
        {"mode 1 with 30", 1, std::string(30, 'a'), 60, 0},
        {"mode 1 with 30 of three bytes", 1, Repeat("\xE5\xAD\x97", 30), 60, 0},
        {"mode 1 with 31", 1, std::string(31, 'a'), 0, 265},
        {"mode 2 with 19", 2, std::string(19, 'a'), 0, 51},
        {"mode 2 with 20", 2, std::string(20, 'a'), 34, 0},
        {"mode 2 with 100", 2, std::string(100, 'a'), 34, 0},
        {"mode 2 with 101", 2, std::string(101, 'a'), 0, 51},
        {"mode 2 empty", 2, "", 0, 51},
        {"a character cut short is not counted", 1, std::string(30, 'a') + "\xE5\xAD", 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LeaveMessageLayer* form = openForm(c.mode);
        // Typing would stop at the maximum, so the cases with 31 and 101 characters can reach the
        // send button only by setting the text directly.
        form->textField()->setString(c.text);
        const size_t before = requestCount();
        send(form);
        if (c.command == 0) {
            EXPECT_EQ(requestCount(), before);
            EXPECT_EQ(boxText(form), text(c.refusal));
        } else {
            EXPECT_EQ(lastCommand(), c.command);
            EXPECT_TRUE(waiting(form));
            // An answer's number is the command plus 1000: 60 is answered by 1060 and 34 by 1034.
            answer(AnswerBuilder(c.command + 1000, 0).bytes());
        }
        form->removeFromParent(true);
        frames(1);
    }
}

TEST_F(MailTest, TheFieldTakesNoCharacterPastTheMaximumAndNoSecondSpace) {
    LeaveMessageLayer* form = openForm(1);
    typeKeys(form, Keys("\xE5\xAD\x97", 31));
    EXPECT_EQ(form->textField()->text(), Repeat("\xE5\xAD\x97", 30)) << "the 31st is refused";
    form->removeFromParent(true);

    form = openForm(2);
    // The second space after "a" is dropped, and of the three after "b" only the first stays.
    typeKeys(form, {"a", " ", " ", "b", " ", " ", " ", "c"});
    EXPECT_EQ(form->textField()->text(), "a b c");
    // Two deletions turn "a b c" into "a b". The next space is accepted because the rule looks at
    // the text that is left, not at the key typed last.
    form->textField()->deleteBackward();
    form->textField()->deleteBackward();
    typeKeys(form, {" "});
    EXPECT_EQ(form->textField()->text(), "a b ") << "after deleting, the space follows a letter";
    // One insertText call: "x" and a space go in, the second space is dropped, "y" goes in, and
    // the newline stops the rest, so "z" is lost and the keyboard is detached.
    typeKeys(form, {"x  y\nz"});
    EXPECT_EQ(form->textField()->text(), "a b x y") << "a paste obeys the rules and a newline ends it";
    EXPECT_FALSE(form->textField()->isAttached());
}

TEST_F(MailTest, AfterAnAnswerTheFormIsEmptyAgainUnderTheAnswersBox) {
    struct Case {
        int mode, status;
        std::string box;
    } cases[] = {{1, 0, text(259)}, {1, 1, text(28)}, {1, 2, text(47)},
                 {2, 0, text(260)}, {2, 2, text(47)}, {1, 5, "<none>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.status));
        LeaveMessageLayer* form = openForm(c.mode);
        // With the space below this makes 26 characters, a length both modes accept.
        typeKeys(form, Keys("w", 25));
        // The old text ends in a space on purpose: if the form remembered that after the rebuild,
        // the leading space typed later would be refused.
        typeKeys(form, {" "});
        send(form);
        answer(AnswerBuilder(c.mode == 1 ? 1060 : 1034, c.status).bytes());
        EXPECT_EQ(boxText(form), c.box);
        ASSERT_NE(form->textField(), nullptr);
        EXPECT_EQ(form->textField()->text(), "");
        // The search returns the first text field it meets, which must be the one the form now
        // uses.
        EXPECT_EQ(FindNode(form, [](stage::Node* n) { return dynamic_cast<stage::TextField*>(n) != nullptr; }),
                  form->textField())
            << "one field, not one over the other";
        typeKeys(form, {" ", "a"});
        EXPECT_EQ(form->textField()->text(), " a") << "a new text may start with a space";
        EXPECT_TRUE(form->textField()->isAttached());
        form->removeFromParent(true);
        frames(1);
    }
}

TEST_F(MailTest, TheModeReturnsToOneWhenAFormGoesAndTheRoleSheetOpensMode1) {
    LeaveMessageLayer* form = openForm(2);
    EXPECT_EQ(form->mode(), 2);
    EXPECT_NE(FindFrame(form, "title_jianyi.png"), nullptr);
    shoot("social-suggestion-form");
    form->removeFromParent(true);
    frames(1);
    // The static outlives the form, so without this reset a later form that sets no mode would
    // open as a suggestion.
    EXPECT_EQ(LeaveMessageLayer::lmfasong_Tag, 1);

    RoleLayer* role = RoleLayer::createOtherRole("909");
    screen<BaseLayer>()->addChild(role, 3);
    frames(1);
    answer(AnswerBuilder(1010, 5).bytes()); // a status that shows nothing: the sheet's buttons stay free
    // The sheet's button and the form's send button share this picture name, so the search starts
    // at the sheet while no form is open yet, and send() searches inside the form.
    tap(FindFrame(role, "fasong.png"));
    frames(1);
    LeaveMessageLayer* fromRole = child<LeaveMessageLayer>(role);
    ASSERT_NE(fromRole, nullptr);
    EXPECT_EQ(fromRole->mode(), 1);
    EXPECT_NE(FindFrame(fromRole, "title_liuyan.png"), nullptr);
    typeKeys(fromRole, {"h", "i"});
    send(fromRole);
    EXPECT_EQ(lastBody(), RequestBytes(60, {kQelId, kToken, "909", "hi"}));
}

} // namespace
} // namespace socialtest
