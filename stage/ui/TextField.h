// A text field: a label-like node that shows what is typed into it, or a placeholder while it is
// empty. attachWithIME() gives it the keyboard focus, detachWithIME() takes it away; a delegate
// may refuse either, and may refuse each insertion or deletion.
#pragma once
#include <string>

#include "stage/node/Node.h"
#include "stage/text/Label.h"
#include "stage/ui/TextInput.h"
#include "stage/ui/WeakInterface.h"

namespace stage {

class TextField;

// Each hook returns true to let the change happen.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldAttach(TextField* field) { return true; }
    virtual bool textFieldShouldDetach(TextField* field) { return true; }
    // `text` is the valid UTF-8 about to be appended.
    virtual bool textFieldShouldInsert(TextField* field, const std::string& text) { return true; }
    // `removed` is the character about to be removed from the end.
    virtual bool textFieldShouldDelete(TextField* field, const std::string& removed) { return true; }
};

class TextField : public Node, public TextInputTarget {
public:
    // A field fitted to its text, in `fontName` at `fontSize` points; null when no font opens.
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    // A field of a fixed box with the text aligned in it.
    static TextField* create(const std::string& placeholder, Size dimensions, TextHAlign alignment,
                             const std::string& fontName, float fontSize);
    // The node's own initialiser stays callable beside this one.
    using Node::init;
    bool init(const std::string& placeholder, Size dimensions, TextHAlign alignment, const std::string& fontName,
              float fontSize);
    ~TextField() override;

    // The typed text (not the placeholder). setString does not ask the delegate.
    void setString(const std::string& utf8);
    const std::string& text() const { return text_; }
    void setPlaceholder(const std::string& utf8);
    const std::string& placeholder() const { return placeholder_; }
    // The colour of the typed text and of the placeholder.
    void setTextColor(Color3B color);
    void setPlaceholderColor(Color3B color);
    // True while the placeholder shows.
    bool isShowingPlaceholder() const { return text_.empty(); }

    // Takes the keyboard focus unless the delegate refuses; true when it holds the focus after.
    bool attachWithIME();
    // Gives up the focus unless the delegate refuses; true when it no longer holds it.
    bool detachWithIME();
    bool isAttached() const { return attached_; }
    // May be null; not owned (an engine object is held weakly).
    void setDelegate(TextFieldDelegate* delegate) { delegate_.reset(delegate); }
    TextFieldDelegate* delegate() const { return delegate_.get(); }
    // The label that shows the text or the placeholder.
    Label* label() const { return label_; }

    void onExit() override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

    // ---- Typed input (from TextInput) ----------------------------------------------------------
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    // Return ends the input (as detachWithIME).
    void submit() override;
    void focusLost() override;

private:
    void refresh();

    std::string text_;
    std::string placeholder_;
    Color3B textColor_ = colors::white;
    Color3B placeholderColor_{166, 166, 166};
    WeakInterface<TextFieldDelegate> delegate_;
    bool attached_ = false;
    Label* label_ = nullptr;
};

} // namespace stage
