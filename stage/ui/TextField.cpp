/*
 * Keeps one label in step with the typed text or the placeholder, and pairs the field's attached_
 * flag with the focus held by TextInput. Setters and accepted edits end in refresh(), which
 * rewrites the label and takes over its size. Typed input is ignored unless the field is attached.
 * Delegate hooks run before the state changes, and the callers hold a RefPtr because a hook may
 * drop the last other reference to the field.
 */
#include "stage/ui/TextField.h"

#include "stage/ui/Utf8Input.h"

namespace stage {

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return create(placeholder, Size(), TextHAlign::Left, fontName, fontSize);
}

TextField* TextField::create(const std::string& placeholder, Size dimensions, TextHAlign alignment,
                             const std::string& fontName, float fontSize) {
    return createObject<TextField>(placeholder, dimensions, alignment, fontName, fontSize);
}

bool TextField::init(const std::string& placeholder, Size dimensions, TextHAlign alignment, const std::string& fontName,
                     float fontSize) {
    label_ = Label::create(placeholder, fontName, fontSize, dimensions, alignment, TextVAlign::Center);
    // The destructor does not touch label_, so a field that failed here can still be destroyed.
    if (!label_) return false;
    setAnchorPoint({0.5f, 0.5f});
    // With its corner at the node's origin the label covers the field's box, since refresh()
    // copies its size to the node.
    label_->setAnchorPoint({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    placeholder_ = placeholder;
    refresh();
    return true;
}

TextField::~TextField() { TextInput::unfocus(this); }

void TextField::refresh() {
    label_->setString(text_.empty() ? placeholder_ : text_);
    label_->setColor(text_.empty() ? placeholderColor_ : textColor_);
    setContentSize(label_->contentSize());
}

void TextField::setString(const std::string& utf8) {
    text_ = utf8;
    refresh();
}

void TextField::setPlaceholder(const std::string& utf8) {
    placeholder_ = utf8;
    refresh();
}

void TextField::setTextColor(Color3B color) {
    textColor_ = color;
    refresh();
}

void TextField::setPlaceholderColor(Color3B color) {
    placeholderColor_ = color;
    refresh();
}

bool TextField::attachWithIME() {
    if (attached_) return true;
    RefPtr<TextField> self(this);
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldAttach(this)) return false;
    // Set before focus(), which runs callbacks: if one of them moves the focus on, focusLost()
    // clears the flag again and the return value reports that.
    attached_ = true;
    TextInput::focus(this);
    return attached_;
}

bool TextField::detachWithIME() {
    if (!attached_) return true;
    RefPtr<TextField> self(this);
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldDetach(this)) return false;
    attached_ = false;
    TextInput::unfocus(this);
    return true;
}

void TextField::focusLost() { attached_ = false; }

void TextField::onExit() {
    if (attached_) {
        // Leaving the stage does not ask the delegate, so a refusal cannot keep the focus on a
        // field that is gone from the screen.
        attached_ = false;
        TextInput::unfocus(this);
    }
    Node::onExit();
}

void TextField::visit(Renderer& renderer, const DrawContext& parent) {
    // The label's size may have changed through its own setters.
    if (!(label_->contentSize() == contentSize())) setContentSize(label_->contentSize());
    Node::visit(renderer, parent);
}

void TextField::insertText(const std::string& utf8) {
    if (!attached_) return;
    RefPtr<TextField> self(this);
    // Printable characters only; a line break ends the input like Return.
    std::string add;
    bool lineBreak = false;
    for (const std::string& ch : utf8Characters(utf8)) {
        char32_t c = utf8CodePoint(ch);
        if (c == '\n' || c == '\r') {
            // What follows the break is dropped: "ab\ncd" appends "ab" and then detaches.
            lineBreak = true;
            break;
        }
        if (c < 0x20 || c == 0x7F) continue;
        add += ch;
    }
    if (!add.empty()) {
        TextFieldDelegate* d = delegate();
        if (!d || d->textFieldShouldInsert(this, add)) {
            text_ += add;
            refresh();
        }
    }
    // Comes after the insertion, because the text before the break still belongs to the field. The
    // delegate may refuse, and then the field stays attached.
    if (lineBreak) detachWithIME();
}

void TextField::deleteBackward() {
    if (!attached_ || text_.empty()) return;
    RefPtr<TextField> self(this);
    std::string rest = utf8WithoutLast(text_);
    // The tail that utf8WithoutLast() cut off: for "aé" rest is "a" and removed holds the two
    // bytes of "é".
    std::string removed = text_.substr(rest.size());
    if (TextFieldDelegate* d = delegate(); d && !d->textFieldShouldDelete(this, removed)) return;
    text_ = rest;
    refresh();
}

void TextField::submit() { detachWithIME(); }

} // namespace stage
