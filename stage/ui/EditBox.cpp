/*
 * Lets the user type text into a box on the stage, appending and deleting at the end only. A touch
 * that begins and ends inside the box leads to beginEditing(), which takes the TextInput focus;
 * insertText(), deleteBackward() and submit() act only while editing_ is set. text_ holds the real
 * text, while the label may show the placeholder or asterisks instead. Changes of text, look, size
 * or focus go through refresh(), which places label and caret anew. Editing ends through
 * finishEditing() or focusLost(), which tell the delegate, or through onExit(), which doesn't.
 */
#include "stage/ui/EditBox.h"

#include <algorithm>

#include "stage/base/Log.h"
#include "stage/draw/DrawNode.h"
#include "stage/render/Renderer.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Utf8Input.h"

namespace stage {
namespace {

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000; }

// The newline is judged first because the control character test below would refuse it in every
// mode. Tab and carriage return are refused even in Any. Digits are the ASCII ones only.
bool allowedInMode(char32_t c, EditBoxInputMode mode) {
    if (c == '\n') return mode == EditBoxInputMode::Any;
    // Other control characters never belong in a text.
    if (c < 0x20 || c == 0x7F) return false;
    switch (mode) {
    case EditBoxInputMode::Numeric: return isDigit(c);
    case EditBoxInputMode::Decimal: return isDigit(c) || c == '.';
    case EditBoxInputMode::PhoneNumber:
        return isDigit(c) || c == '+' || c == '*' || c == '#' || c == '-' || c == '(' || c == ')' || c == ' ';
    default: return true;
    }
}

// Changes ASCII a to z only; a multi-byte character is returned as it is.
std::string upper(const std::string& ch) {
    if (ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z') return std::string(1, static_cast<char>(ch[0] - 'a' + 'A'));
    return ch;
}

} // namespace

EditBox* EditBox::create(Size size, Scale9Sprite* background) { return createObject<EditBox>(size, background); }

bool EditBox::init(Size size, Scale9Sprite* background) {
    if (!Layer::init()) return false;
    // Placed by its anchor like any control, unlike a full-window layer.
    setIgnoreAnchorForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    label_ = Label::create(std::string(), fontName_, fontSize_);
    if (!label_) return false;
    // Anchored at the middle of its left edge, so the x that refresh() sets is where the text
    // starts.
    label_->setAnchorPoint({0, 0.5f});
    if (background) {
        background_ = background;
        background_->setIgnoreAnchorForPosition(false);
        background_->setAnchorPoint({0, 0});
        background_->setPosition(0, 0);
        addChild(background_, -1);
    }
    addChild(label_, 0);
    caret_ = DrawNode::create();
    caret_->setVisible(false);
    addChild(caret_, 1);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Sized last: this calls refresh(), which tests only label_ before using caret_ too, so both
    // must exist by now.
    setContentSize(size);
    return true;
}

EditBox::~EditBox() { TextInput::unfocus(this); }

// ---- Look ---------------------------------------------------------------------------------------

void EditBox::setContentSize(Size size) {
    Layer::setContentSize(size);
    if (background_) background_->setContentSize(size);
    refresh();
}

// Text set by code is taken as given: no input mode, maximum length or capitalisation is applied,
// and the delegate isn't told.
void EditBox::setText(const std::string& utf8) {
    text_ = utf8;
    refresh();
}

std::string EditBox::displayedText() const {
    if (text_.empty()) return placeholder_;
    // One asterisk per character, not per byte: "é1" is three bytes but shows two. An empty
    // password box still shows its placeholder in clear.
    if (inputFlag_ == EditBoxInputFlag::Password) return std::string(utf8Length(text_), '*');
    return text_;
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    if (label_) label_->setFontName(name);
    refresh();
}

void EditBox::setFontSize(float points) {
    fontSize_ = points;
    if (label_) label_->setFontSize(points);
    refresh();
}

void EditBox::setFontColor(Color3B color) {
    fontColor_ = color;
    refresh();
}

void EditBox::setPlaceholder(const std::string& utf8) {
    placeholder_ = utf8;
    refresh();
}

void EditBox::setPlaceholderColor(Color3B color) {
    placeholderColor_ = color;
    refresh();
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    refresh();
}

void EditBox::refresh() {
    if (!label_) return;
    label_->setString(displayedText());
    label_->setColor(text_.empty() ? placeholderColor_ : fontColor_);
    Size box = contentSize();
    float textWidth = label_->contentSize().width;
    float room = box.width - 2 * kTextInset;
    // While typing past the right edge, the end of the text (where the caret is) stays in view.
    float x = kTextInset;
    // Were the inset 5, a box of 100 and text of 120 would give room 90 and x = 100 - 5 - 120 =
    // -25, so the text ends at 95. Once editing stops, x returns to the inset and the start of the
    // text shows again.
    if (editing_ && !text_.empty() && textWidth > room) x = box.width - kTextInset - textWidth;
    label_->setPosition(x, box.height / 2);

    caret_->clear();
    caret_->setVisible(editing_);
    if (editing_) {
        // With no text, textWidth is the placeholder's width, so the caret goes to the start
        // instead of behind the placeholder.
        float cx = text_.empty() ? kTextInset : x + textWidth + 1;
        float h = std::min(fontSize_, box.height);
        Color4F c{fontColor_.r / 255.0f, fontColor_.g / 255.0f, fontColor_.b / 255.0f, 1};
        caret_->drawSolidRect({cx, (box.height - h) / 2}, {cx + 2, (box.height + h) / 2}, c);
    }
}

void EditBox::visit(Renderer& renderer, const DrawContext& parent) {
    if (!isVisible()) return;
    // Text longer than the box is cut at its edges.
    Transform world = parent.world * nodeToParentTransform();
    Size s = contentSize();
    // All four corners are transformed one by one, so the clip shape follows a rotated or scaled
    // box.
    Polygon rect = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                    world.apply({0, s.height})};
    const std::vector<Polygon> stencil{std::move(rect)};
    renderer.beginClipTo(stencil, false);
    Layer::visit(renderer, parent);
    renderer.endClip(stencil, false);
}

// ---- Focus --------------------------------------------------------------------------------------

void EditBox::setEnabled(bool on) {
    enabled_ = on;
    if (!on && editing_) endEditing();
}

void EditBox::beginEditing() {
    if (editing_ || !enabled_ || !isRunning()) return;
    // Holds the box until the method returns, since a delegate may drop the last other reference
    // to it. The other methods that call the delegate do the same.
    RefPtr<EditBox> self(this);
    // Set before focus() and the delegate call, so a nested beginEditing() returns at the guard
    // and refresh() shows the caret.
    editing_ = true;
    TextInput::focus(this);
    refresh();
    if (EditBoxDelegate* d = delegate()) d->editingDidBegin(this);
}

void EditBox::endEditing() { finishEditing(false); }

void EditBox::finishEditing(bool returned) {
    if (!editing_) return;
    RefPtr<EditBox> self(this);
    // Cleared before unfocus(): should that call lead back to focusLost(), its guard stops it and
    // editingDidEnd is sent just once.
    editing_ = false;
    TextInput::unfocus(this);
    refresh();
    if (EditBoxDelegate* d = delegate()) d->editingDidEnd(this);
    if (returned) {
        // The delegate is fetched again because editingDidEnd may have replaced or removed it.
        if (EditBoxDelegate* d = delegate()) d->returned(this);
    }
}

// Like finishEditing(false), but without calling unfocus(): here the notice comes from outside, so
// there is no focus to give back.
void EditBox::focusLost() {
    if (!editing_) return;
    RefPtr<EditBox> self(this);
    editing_ = false;
    refresh();
    if (EditBoxDelegate* d = delegate()) d->editingDidEnd(this);
}

void EditBox::onExit() {
    // Leaving the stage ends editing quietly: the delegate may be going away with the screen.
    if (editing_) {
        editing_ = false;
        TextInput::unfocus(this);
        refresh();
    }
    // Forgets a touch that began before leaving, so its end can't start editing later.
    pressed_ = false;
    Layer::onExit();
}

// ---- Touches ------------------------------------------------------------------------------------

bool EditBox::containsWorldPoint(Vec2 world) const {
    // Tested in the box's own space, where it is an upright rectangle from (0, 0) whatever its
    // transform.
    return Rect({0, 0}, contentSize()).contains(convertToNodeSpace(world));
}

bool EditBox::onTouchBegan(Touch* touch) {
    if (!enabled_ || !isRunning() || !isVisibleInTree()) return false;
    if (!containsWorldPoint(touch->location)) return false;
    pressed_ = true;
    return true;
}

void EditBox::onTouchEnded(Touch* touch) {
    if (!pressed_) return;
    pressed_ = false;
    // Lifting the finger outside the box cancels the tap.
    if (containsWorldPoint(touch->location)) beginEditing();
}

// ---- Typed input --------------------------------------------------------------------------------

std::string EditBox::acceptable(const std::string& typed) const {
    // Filters and capitalises typed text without changing text_. It starts from the state of the
    // existing text, so typing one character at a time gives the same result as one long insert.
    size_t length = utf8Length(text_);
    std::string out;
    // The character before the one being judged, for the capitalisation rules.
    std::vector<std::string> existing = utf8Characters(text_);
    char32_t before = existing.empty() ? 0 : utf8CodePoint(existing.back());
    char32_t lastNonSpace = 0;
    for (auto it = existing.rbegin(); it != existing.rend(); ++it) {
        char32_t c = utf8CodePoint(*it);
        if (!isSpace(c)) {
            lastNonSpace = c;
            break;
        }
    }
    for (const std::string& ch : utf8Characters(typed)) {
        // The limit counts characters, including those accepted in this call; 0 or less means no
        // limit.
        if (maxLength_ > 0 && length >= static_cast<size_t>(maxLength_)) break;
        char32_t c = utf8CodePoint(ch);
        // A refused character leaves length, before and lastNonSpace alone, as if it had not been
        // typed.
        if (!allowedInMode(c, inputMode_)) continue;
        std::string put = ch;
        switch (inputFlag_) {
        case EditBoxInputFlag::InitialCapsAllCharacters: put = upper(ch); break;
        case EditBoxInputFlag::InitialCapsWord:
            // No character before, or a space, marks the start of a word: "hello world" typed into
            // an empty box becomes "Hello World".
            if (before == 0 || isSpace(before)) put = upper(ch);
            break;
        case EditBoxInputFlag::InitialCapsSentence:
            // Spaces are looked past, so "hi. you" becomes "Hi. You". A space isn't required:
            // "a.b" becomes "A.B".
            if (lastNonSpace == 0 || lastNonSpace == '.' || lastNonSpace == '!' || lastNonSpace == '?') put = upper(ch);
            break;
        default: break;
        }
        out += put;
        ++length;
        before = c;
        if (!isSpace(c)) lastNonSpace = c;
    }
    return out;
}

void EditBox::insertText(const std::string& utf8) {
    if (!editing_) return;
    std::string add = acceptable(utf8);
    // When every character was refused, the text is unchanged and the delegate hears nothing.
    if (add.empty()) return;
    RefPtr<EditBox> self(this);
    text_ += add;
    refresh();
    if (EditBoxDelegate* d = delegate()) d->textChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    RefPtr<EditBox> self(this);
    text_ = utf8WithoutLast(text_);
    refresh();
    if (EditBoxDelegate* d = delegate()) d->textChanged(this, text_);
}

// Does nothing unless editing. Otherwise the delegate gets editingDidEnd first, then returned.
void EditBox::submit() { finishEditing(true); }

} // namespace stage
