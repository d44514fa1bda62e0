// Text entry: the focus manager, edit boxes (tap to focus, length limit in characters, masked
// display, input modes and capitals, delegate order, forms with menus and overlays) and text
// fields (placeholder, attach and detach, refusals).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Menu.h"
#include "stage/ui/TextField.h"
#include "stage/ui/TextInput.h"
#include "stage/ui/Utf8Input.h"

using namespace stage;

namespace {

// Records what an edit box tells its delegate.
class BoxEvents : public Node, public EditBoxDelegate {
public:
    static BoxEvents* create() { return createObject<BoxEvents>(); }
    void editingDidBegin(EditBox* box) override {
        events.push_back("begin " + std::to_string(box->tag()));
        // The text is replaced while the box is still announcing the start of editing, so the box
        // must accept a change from within its own callback.
        if (clearOnBegin) box->setText("");
    }
    void editingDidEnd(EditBox* box) override { events.push_back("end " + std::to_string(box->tag())); }
    // Logs the text in place of the tag, so the expected lists show the content after each edit.
    void textChanged(EditBox* box, const std::string& text) override { events.push_back("changed " + text); }
    void returned(EditBox* box) override { events.push_back("return " + std::to_string(box->tag())); }
    std::vector<std::string> events;
    bool clearOnBegin = false;
};

class TextEntryTest : public uitest::UiTest {
protected:
    // A 224 × 32 box centred at `at` with tag `tag`.
    EditBox* makeBox(Vec2 at, int tag, Node* parent = nullptr) {
        EditBox* box = EditBox::create({224, 32}, nullptr);
        box->setPosition(at);
        box->setTag(tag);
        (parent ? parent : scene.get())->addChild(box);
        return box;
    }
    // Focuses the box, types, and returns what the box holds.
    static std::string typeInto(EditBox* box, const std::string& typed) {
        // Focus is taken directly, without a tap. The box has to be on the stage already, or this
        // does nothing and the typed text is lost.
        box->beginEditing();
        TextInput::insertText(typed);
        return box->text();
    }
};

// ---- UTF-8 --------------------------------------------------------------------------------------

TEST(Utf8Input, CharactersOfValidAndInvalidText) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> characters;
    };
    // Some literals are split in two because a hex escape in C++ takes in every hex digit that
    // follows, so a plain b or a right after it would become part of the escape. Broken bytes
    // yield no character, and they must not swallow a good one behind them.
    const Case cases[] = {
        {"ASCII", "ab", {"a", "b"}},
        {"two, three and four bytes",
         "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
         {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}},
        {"stray continuation byte",
         "a\x80"
         "b",
         {"a", "b"}},
        {"truncated sequence at the end", "a\xE4\xB8", {"a"}},
        {"overlong slash", "\xC0\xAF", {}},
        {"surrogate", "\xED\xA0\x80", {}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"lead byte followed by ASCII",
         "\xE4"
         "a",
         {"a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Characters(c.text), c.characters) << c.what;
        // The length has to agree with the character list for broken input too, since length
        // limits are counted in characters.
        EXPECT_EQ(utf8Length(c.text), c.characters.size()) << c.what;
    }
    // The last character goes as a whole, here three bytes, so no partial sequence is left behind.
    EXPECT_EQ(utf8WithoutLast("a\xE4\xB8\xAD"), "a");
    // A stray byte at the end does not count as the last character. It goes together with the real
    // one before it, which leaves nothing.
    EXPECT_EQ(utf8WithoutLast("\xE4\xB8\xAD\x80"), "");
    EXPECT_EQ(utf8WithoutLast(""), "");
}

// ---- Focus --------------------------------------------------------------------------------------

struct Target : TextInputTarget {
    // Each call leaves its own mark in one string, so a single comparison checks both the calls
    // and their order: + with the text, < for a deletion, ! for Return.
    void insertText(const std::string& t) override { log += "+" + t; }
    void deleteBackward() override { log += "<"; }
    void submit() override { log += "!"; }
    void focusLost() override { log += "lost"; }
    std::string log;
};

TEST_F(TextEntryTest, OneTargetHoldsTheFocusAtATime) {
    // Both targets live on the stack, so the focus is cleared before the test ends and they go out
    // of scope.
    Target a, b;
    std::vector<bool> told;
    // The listener writes to a local vector through a reference. It is replaced by an empty one at
    // the end, because the focus manager is shared and would otherwise call into a vector that is
    // gone.
    TextInput::setFocusListener([&](bool on) { told.push_back(on); });
    EXPECT_FALSE(TextInput::insertText("x")) << "nothing focused: nothing typed";
    TextInput::focus(&a);
    TextInput::insertText("x");
    TextInput::focus(&b);
    TextInput::insertText("y");
    TextInput::deleteBackward();
    TextInput::submit();
    // Giving up the focus has an effect for its holder alone. If a late call from a could clear
    // it, b would stop receiving text without being told.
    TextInput::unfocus(&a); // not a's to give away
    EXPECT_EQ(TextInput::focused(), &b);
    TextInput::clear();
    EXPECT_EQ(TextInput::focused(), nullptr);
    // The loser hears of it when the focus moves, not just when it is cleared: a is told as b
    // takes over.
    EXPECT_EQ(a.log, "+xlost");
    EXPECT_EQ(b.log, "+y<!lost");
    // Moving from a to b reports true again with no false between, so a listener does not see the
    // input close and reopen on a change of target.
    EXPECT_EQ(told, (std::vector<bool>{true, true, false}));
    TextInput::setFocusListener({});
}

// ---- Edit box -----------------------------------------------------------------------------------

TEST_F(TextEntryTest, TypingStopsAtTheMaximumLengthInCharacters) {
    struct Case {
        const char* what;
        // Counted in characters, not bytes, and 0 stands for no limit.
        int maxLength;
        // Set from code with setText, which does not cut the text to the limit.
        std::string before;
        std::string typed;
        std::string expected;
    };
    // In the emoji case the box holds one character and may take two more: the emoji and b fit, c
    // is cut, and the result is three characters in six bytes. With invalid bytes, a, b and c use
    // up the limit of 3 and the two bad bytes use none of it.
    const Case cases[] = {
        {"ASCII cut", 5, "", "abcdefg", "abcde"},
        {"three-byte characters count once", 3, "", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE5\x90\x8D",
         "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"},
        {"mixed with emoji", 3, "a",
         "\xF0\x9F\x98\x80"
         "bc",
         "a\xF0\x9F\x98\x80"
         "b"},
        {"already full", 2, "xy", "z", "xy"},
        {"no limit", 0, "", "a long text of many characters", "a long text of many characters"},
        {"a text set longer than the limit stays, typing adds nothing", 2, "abcd", "e", "abcd"},
        {"invalid bytes are dropped, not counted", 3, "",
         "a\xFF\xFE"
         "bcd",
         "abc"},
    };
    for (const Case& c : cases) {
        EditBox* box = makeBox({240, 400}, 1);
        // The limit is in force before the text is set, so the case with a longer text proves that
        // setText leaves it whole.
        box->setMaxLength(c.maxLength);
        box->setText(c.before);
        EXPECT_EQ(typeInto(box, c.typed), c.expected) << c.what;
        // Removing the box also gives up the focus, so the next case starts with nothing focused
        // and the same spot free.
        box->removeFromParent();
    }
}

TEST_F(TextEntryTest, TypingOneCharacterAtATimeStopsAtTheLimitToo) {
    EditBox* box = makeBox({240, 400}, 1);
    box->setMaxLength(16);
    box->beginEditing();
    // Forty separate insertions, so the limit has to be checked against what the box already holds
    // and not just within one piece of typed text. Sixteen get in, at two bytes each, which makes
    // 32.
    for (int i = 0; i < 40; ++i) TextInput::insertText("\xC3\xA9"); // é
    EXPECT_EQ(utf8Length(box->text()), 16u);
    EXPECT_EQ(box->text().size(), 32u);
}

TEST_F(TextEntryTest, PasswordShowsOneStarPerCharacter) {
    EditBox* box = makeBox({240, 400}, 1);
    box->setPlaceholder("password");
    box->setInputFlag(EditBoxInputFlag::Password);
    EXPECT_EQ(box->displayedText(), "password") << "the placeholder is not masked";
    // The label is checked as well as displayedText, since it is what the player sees.
    EXPECT_EQ(box->label()->inspectText(), "password");
    typeInto(box, "p\xC3\xA4ss\xE4\xB8\xAD");
    EXPECT_EQ(box->text(), "p\xC3\xA4ss\xE4\xB8\xAD");
    // Five stars for eight bytes, so the mask cannot have been built from the byte length.
    EXPECT_EQ(box->label()->inspectText(), "*****");
    // One deletion removes the whole three-byte character, and the mask loses exactly one star.
    TextInput::deleteBackward();
    EXPECT_EQ(box->text(), "p\xC3\xA4ss");
    EXPECT_EQ(box->label()->inspectText(), "****");
    // Masking affects the display alone. The real text is kept, so it can be shown again once the
    // flag is off.
    box->setInputFlag(EditBoxInputFlag::None);
    EXPECT_EQ(box->label()->inspectText(), "p\xC3\xA4ss");
    box->setText("");
    EXPECT_EQ(box->label()->inspectText(), "password");
}

TEST_F(TextEntryTest, InputModeAndFlagShapeWhatIsTyped) {
    struct Case {
        const char* what;
        EditBoxInputMode mode;
        EditBoxInputFlag flag;
        std::string typed;
        std::string expected;
    };
    // Each case types its text in one go, so filtering and capitals have to work within a single
    // insertion. Capitals apply to ASCII letters: the accented letter stays as it is. For
    // sentences, the first letter and those after a full stop or an exclamation mark are raised.
    const Case cases[] = {
        {"numeric keeps digits", EditBoxInputMode::Numeric, EditBoxInputFlag::None, "1a2.3-4", "1234"},
        {"decimal keeps the point", EditBoxInputMode::Decimal, EditBoxInputFlag::None, "1a2.3-4", "12.34"},
        {"phone", EditBoxInputMode::PhoneNumber, EditBoxInputFlag::None, "+1 (555) x#*", "+1 (555) #*"},
        {"single line has no breaks", EditBoxInputMode::SingleLine, EditBoxInputFlag::None, "a\nb\rc", "abc"},
        {"any keeps line breaks", EditBoxInputMode::Any, EditBoxInputFlag::None, "a\nb", "a\nb"},
        {"control characters never", EditBoxInputMode::Any, EditBoxInputFlag::None,
         "a\x01\x1b\x7f"
         "b",
         "ab"},
        {"url keeps everything printable", EditBoxInputMode::Url, EditBoxInputFlag::None, "http://x.y/?a=1",
         "http://x.y/?a=1"},
        {"all capitals", EditBoxInputMode::Any, EditBoxInputFlag::InitialCapsAllCharacters, "abc \xC3\xA9",
         "ABC \xC3\xA9"},
        {"capital words", EditBoxInputMode::Any, EditBoxInputFlag::InitialCapsWord, "hello big world",
         "Hello Big World"},
        {"capital sentences", EditBoxInputMode::Any, EditBoxInputFlag::InitialCapsSentence, "one. two! three",
         "One. Two! Three"},
    };
    for (const Case& c : cases) {
        EditBox* box = makeBox({240, 400}, 1);
        // Mode and flag are set before the typing, because they shape the text as it comes in.
        box->setInputMode(c.mode);
        box->setInputFlag(c.flag);
        EXPECT_EQ(typeInto(box, c.typed), c.expected) << c.what;
        box->removeFromParent();
    }
}

TEST_F(TextEntryTest, ATapFocusesAndReturnEndsEditing) {
    RefPtr<BoxEvents> d(BoxEvents::create());
    EditBox* box = makeBox({240, 400}, 50);
    box->setDelegate(d.get());
    box->setReturnType(EditBoxReturnType::Done);

    // The box spans x 128..352 and y 384..416. The first tap at x 360 misses it by 8 points; the
    // second at (340, 410) lies inside, near a corner.
    tap({240 + 120, 400}); // just outside the right edge
    EXPECT_FALSE(box->isEditing());
    tap({240 + 100, 400 + 10});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(TextInput::focused(), box);
    TextInput::insertText("ab");
    TextInput::deleteBackward();
    // Return gives up the focus as well, and the delegate hears of the end of editing before it
    // hears of the Return, so its handler finds the box already closed.
    TextInput::submit();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(TextInput::focused(), nullptr);
    EXPECT_EQ(d->events, (std::vector<std::string>{"begin 50", "changed ab", "changed a", "end 50", "return 50"}));
    TextInput::insertText("c");
    EXPECT_EQ(box->text(), "a") << "typing after Return goes nowhere";
}

TEST_F(TextEntryTest, TheHintIsClearedWhenEditingBegins) {
    RefPtr<BoxEvents> d(BoxEvents::create());
    d->clearOnBegin = true;
    EditBox* box = makeBox({240, 400}, 50);
    box->setDelegate(d.get());
    box->setText("type your name");
    // The delegate empties the box during this tap. Were the hint still there, the typed name
    // would be added to it and the check would fail.
    tap({240, 400});
    TextInput::insertText("kim");
    EXPECT_EQ(box->text(), "kim");
}

TEST_F(TextEntryTest, TappingAnotherBoxMovesTheFocus) {
    RefPtr<BoxEvents> d(BoxEvents::create());
    EditBox* name = makeBox({287, 204}, 50);
    // The boxes span y 188..220 and 132..164, so each tap can hit just one of them.
    EditBox* password = makeBox({287, 148}, 51);
    name->setDelegate(d.get());
    password->setDelegate(d.get());
    tap({287, 204});
    TextInput::insertText("n");
    tap({287, 148});
    TextInput::insertText("p");
    EXPECT_EQ(name->text(), "n");
    EXPECT_EQ(password->text(), "p");
    // The first box ends before the second begins, and no return is logged, because the focus
    // moved without one.
    EXPECT_EQ(d->events, (std::vector<std::string>{"begin 50", "changed n", "end 50", "begin 51", "changed p"}));
    EXPECT_FALSE(name->isEditing());
    EXPECT_TRUE(password->isEditing());
}

// Claims every touch, like a screen's own handler or a modal mask.
class Swallower : public Layer {
public:
    // Priority, swallowing and enabling are all set here, so the layer competes for touches as
    // soon as it is on the stage.
    static Swallower* create(int priority) {
        Swallower* s = createObject<Swallower>();
        s->setTouchPriority(priority);
        s->setSwallowsTouches(true);
        s->setTouchEnabled(true);
        return s;
    }
    // Counts the touch and then, through the comma, returns true to claim it.
    bool onTouchBegan(Touch*) override { return ++began, true; }
    int began = 0;
};

class Presses : public Node {
public:
    static Presses* create() { return createObject<Presses>(); }
    void onPress(Ref*) { ++count; }
    int count = 0;
};

TEST_F(TextEntryTest, AFormWithAMenuAndAModalMask) {
    // The screen claims touches at -128 too; its boxes and menu are its children.
    Swallower* screen = Swallower::create(-128);
    // Box and menu are added below this layer. With equal priorities, it is their place in the
    // tree that has to decide who is asked first.
    scene->addChild(screen);
    EditBox* box = makeBox({287, 204}, 50, screen);
    RefPtr<Presses> presses(Presses::create());
    Node* face = Node::create();
    face->setContentSize({100, 40});
    MenuItemSprite* login = MenuItemSprite::create(face, nullptr, presses.get(), menuHandler(&Presses::onPress));
    // Anchored at its top left corner, the 100 × 40 button covers x 50..150 and y 60..100, so the
    // tap at (80, 80) hits it. The menu sits at the origin, which keeps these coordinates the same
    // as the screen's.
    login->setAnchorPoint({0, 1});
    login->setPosition(50, 100);
    Menu* menu = Menu::create({login});
    menu->setPosition(0, 0);
    screen->addChild(menu);

    tap({287, 204});
    EXPECT_TRUE(box->isEditing()) << "the box is served before the screen that holds it";
    tap({80, 80});
    EXPECT_EQ(presses->count, 1) << "the button beside the box";
    // This point lies outside both the box and the button, so the screen itself is left to claim
    // it. The count of 1 also shows that the two earlier taps never reached it.
    tap({240, 600});
    EXPECT_EQ(screen->began, 1) << "elsewhere the screen gets the touch";
    // Editing is ended here so that the later check means something: a box still focused from
    // before would look as if the tap had got through the mask.
    box->endEditing();

    // A modal mask over the form (its own box inside it stays usable).
    Swallower* mask = Swallower::create(-128);
    // The mask has the same priority as the screen, so the high z-order is what puts it in front
    // of the form.
    screen->addChild(mask, 10000);
    EditBox* price = makeBox({240, 500}, 60, mask);
    tap({287, 204});
    EXPECT_FALSE(box->isEditing()) << "the mask takes the touch first";
    EXPECT_EQ(mask->began, 1);
    // The same rule holds one level up: a box inside the mask is asked before the mask, so a modal
    // dialog can have fields of its own.
    tap({240, 500});
    EXPECT_TRUE(price->isEditing());
}

TEST_F(TextEntryTest, HiddenDisabledOrRemovedBoxes) {
    EditBox* box = makeBox({240, 400}, 1);
    box->setVisible(false);
    tap({240, 400});
    EXPECT_FALSE(box->isEditing());
    box->setVisible(true);
    box->setEnabled(false);
    tap({240, 400});
    EXPECT_FALSE(box->isEditing());
    // Focusing after both refusals shows that hiding and disabling leave no lasting trace.
    box->setEnabled(true);
    tap({240, 400});
    // The rest of the test is about losing a focused box, so there is no point in going on without
    // the focus.
    ASSERT_TRUE(box->isEditing());

    WeakRef<EditBox> weak(box);
    frames(1);
    box->removeFromParent(); // destroyed while focused
    EXPECT_FALSE(weak);
    // The focus manager is global and must not go on pointing at a destroyed box. The insertion
    // after this would otherwise reach freed memory.
    EXPECT_EQ(TextInput::focused(), nullptr);
    EXPECT_FALSE(TextInput::insertText("x"));
}

TEST_F(TextEntryTest, LeavingTheStageEndsEditingQuietly) {
    RefPtr<BoxEvents> d(BoxEvents::create());
    // The extra reference keeps the box alive after its removal, so it is leaving the stage, not
    // being destroyed, that ends the editing here.
    RefPtr<EditBox> box(makeBox({240, 400}, 1));
    box->setDelegate(d.get());
    box->beginEditing();
    box->removeFromParent();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(TextInput::focused(), nullptr);
    // No end event follows the begin, so a delegate cannot count on getting the two in pairs.
    EXPECT_EQ(d->events, std::vector<std::string>{"begin 1"});
    box->beginEditing();
    EXPECT_FALSE(box->isEditing()) << "only a box on the stage takes the focus";
}

TEST_F(TextEntryTest, ADelegateThatDiedIsNotCalled) {
    EditBox* box = makeBox({240, 400}, 1);
    {
        RefPtr<BoxEvents> d(BoxEvents::create());
        box->setDelegate(d.get());
        frames(1);
    }
    // The box does not own its delegate and reads as having none once the delegate is gone.
    // Tapping, typing and Return must all still work without one.
    EXPECT_EQ(box->delegate(), nullptr);
    tap({240, 400});
    TextInput::insertText("a");
    TextInput::submit();
    EXPECT_EQ(box->text(), "a");
}

TEST_F(TextEntryTest, BoxLookFollowsItsSettings) {
    Size size{155, 33};
    EditBox* box = EditBox::create(size, nullptr);
    box->setAnchorPoint({0, 0.5f});
    box->setPosition(205, 321);
    scene->addChild(box);
    // With the anchor at the middle of the left edge, x starts at 205 and y at 321 - 16.5 = 304.5.
    EXPECT_EQ(box->worldBoundingBox(), Rect(205, 321 - 16.5f, 155, 33));
    box->setFontSize(27);
    EXPECT_EQ(box->label()->fontSize(), 27);
    box->setFontColor({1, 2, 3});
    box->setPlaceholderColor({9, 9, 9});
    box->setPlaceholder("hint");
    // While the box is empty, its one label shows the placeholder in the placeholder's colour.
    EXPECT_EQ(box->label()->color(), (Color3B{9, 9, 9}));
    // A single space counts as text. It replaces the placeholder and switches the label to the
    // font colour, although nothing visible is shown.
    box->setText(" ");
    EXPECT_EQ(box->label()->color(), (Color3B{1, 2, 3}));
    EXPECT_EQ(box->label()->inspectText(), " ");
}

// ---- Text field ---------------------------------------------------------------------------------

// Records and optionally refuses what a text field asks.
class FieldRules : public Node, public TextFieldDelegate {
public:
    static FieldRules* create() { return createObject<FieldRules>(); }
    // Each question is logged first, and the flag after the comma is the answer. A refusal
    // therefore appears in the log just like a consent.
    bool textFieldShouldAttach(TextField*) override { return log += "attach ", allowAttach; }
    bool textFieldShouldDetach(TextField*) override { return log += "detach ", allowDetach; }
    bool textFieldShouldInsert(TextField*, const std::string& t) override {
        return log += "insert " + t + " ", allowInsert;
    }
    bool textFieldShouldDelete(TextField*, const std::string& t) override {
        return log += "delete " + t + " ", allowDelete;
    }
    bool allowAttach = true, allowDetach = true, allowInsert = true, allowDelete = true;
    std::string log;
};

TEST_F(TextEntryTest, TextFieldShowsThePlaceholderWhileEmpty) {
    TextField* field = TextField::create("say something", "DroidSansFallback", 20);
    // Creation may yield null, and everything below uses the pointer, so the test stops here in
    // that case.
    ASSERT_NE(field, nullptr);
    scene->addChild(field);
    EXPECT_TRUE(field->isShowingPlaceholder());
    EXPECT_EQ(field->label()->inspectText(), "say something");
    EXPECT_EQ(field->text(), "");
    // The field has no size of its own to set: it is as large as the label that shows its text.
    EXPECT_EQ(field->contentSize(), field->label()->contentSize());

    EXPECT_TRUE(field->attachWithIME());
    EXPECT_EQ(TextInput::focused(), field);
    TextInput::insertText("hi \xE4\xB8\xAD");
    EXPECT_EQ(field->text(), "hi \xE4\xB8\xAD");
    EXPECT_EQ(field->label()->inspectText(), "hi \xE4\xB8\xAD");
    TextInput::deleteBackward();
    EXPECT_EQ(field->text(), "hi ");
    // Three characters are left, so the last two of the five deletions meet an empty field and
    // must change nothing.
    for (int i = 0; i < 5; ++i) TextInput::deleteBackward();
    EXPECT_TRUE(field->isShowingPlaceholder());
    EXPECT_EQ(field->label()->inspectText(), "say something");

    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(TextInput::focused(), nullptr);
    // Once detached, the field is no longer the target, so the typed text must not arrive.
    TextInput::insertText("x");
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextEntryTest, TextFieldDelegateMayRefuse) {
    struct Case {
        const char* what;
        bool attach, detach, insert, del;
        std::string text; // after typing "ab", one delete, Return
        bool attachedAtEnd;
    };
    // Each refusal shows in the final state. If attaching is refused, nothing is focused and the
    // text stays empty. If inserting is refused, the deletion finds nothing to remove. If
    // detaching is refused, Return leaves the field attached, with the a that remains of ab.
    const Case cases[] = {
        {"all allowed", true, true, true, true, "a", false},
        {"attach refused", false, true, true, true, "", false},
        {"insert refused", true, true, false, true, "", false},
        {"delete refused", true, true, true, false, "ab", false},
        {"detach refused", true, false, true, true, "a", true},
    };
    for (const Case& c : cases) {
        RefPtr<FieldRules> rules(FieldRules::create());
        rules->allowAttach = c.attach;
        rules->allowDetach = c.detach;
        rules->allowInsert = c.insert;
        rules->allowDelete = c.del;
        TextField* field = TextField::create("", "DroidSansFallback", 20);
        // The delegate is set before the field attaches, so that it is asked about that step too.
        field->setDelegate(rules.get());
        scene->addChild(field);
        EXPECT_EQ(field->attachWithIME(), c.attach) << c.what;
        TextInput::insertText("ab");
        TextInput::deleteBackward();
        TextInput::submit();
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_EQ(field->isAttached(), c.attachedAtEnd) << c.what;
        // Leaving the stage gives up the focus even where the delegate refuses to detach.
        // Otherwise that case would leave its field focused for the next one.
        field->removeFromParent();
        EXPECT_EQ(TextInput::focused(), nullptr) << c.what;
    }
}

TEST_F(TextEntryTest, ALineBreakEndsTextFieldInput) {
    TextField* field = TextField::create("", "DroidSansFallback", 20);
    scene->addChild(field);
    field->attachWithIME();
    // The text before the break is kept, while the break and what follows it are dropped. The
    // break then acts like Return and detaches the field.
    TextInput::insertText("ok\nignored");
    EXPECT_EQ(field->text(), "ok");
    EXPECT_FALSE(field->isAttached());
}

TEST_F(TextEntryTest, AFieldAndABoxShareTheFocus) {
    TextField* field = TextField::create("", "DroidSansFallback", 20);
    scene->addChild(field);
    EditBox* box = makeBox({240, 400}, 1);
    field->attachWithIME();
    // Fields and boxes use the same focus manager, so the tap on the box detaches the field
    // without any call to it.
    tap({240, 400});
    EXPECT_FALSE(field->isAttached());
    EXPECT_TRUE(box->isEditing());
    // The way back works from code too: attaching the field ends the box's editing, and the next
    // typed letter reaches the field alone.
    field->attachWithIME();
    EXPECT_FALSE(box->isEditing());
    TextInput::insertText("z");
    EXPECT_EQ(field->text(), "z");
    EXPECT_EQ(box->text(), "");
}

} // namespace
