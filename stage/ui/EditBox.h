// An edit box: a one-line text entry of fixed size on an optional nine-slice background. A tap
// inside gives it the keyboard focus; typed text is filtered by the input mode, capitalised by the
// input flag and cut at the maximum length; Return ends editing. It shows its text through a
// label child (masked with one '*' per character for passwords) or the placeholder when empty.
#pragma once
#include <string>

#include "stage/node/Scene.h"
#include "stage/ui/TextInput.h"
#include "stage/ui/WeakInterface.h"

namespace stage {

class DrawNode;
class EditBox;
class Label;
class Scale9Sprite;

// Which keyboard the player gets; on a full keyboard it limits what may be typed: Numeric takes
// digits, Decimal digits and '.', PhoneNumber digits and "+*#-() "; every mode but Any takes no
// line breaks.
enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
// Password masks the display; the InitialCaps flags capitalise letters as they are typed;
// Sensitive only marks the content (no suggestions on a phone keyboard).
enum class EditBoxInputFlag {
    None,
    Password,
    Sensitive,
    InitialCapsWord,
    InitialCapsSentence,
    InitialCapsAllCharacters
};
// The label of the Return key on a phone keyboard.
enum class EditBoxReturnType { Default, Done, Send, Search, Go };

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    // The box took the focus (the delegate may change its text here).
    virtual void editingDidBegin(EditBox* box) {}
    // The box gave up the focus (Return, another box tapped, focus cleared).
    virtual void editingDidEnd(EditBox* box) {}
    // The player changed the text (typing or deleting; not setText).
    virtual void textChanged(EditBox* box, const std::string& text) {}
    // The player pressed Return (after editingDidEnd).
    virtual void returned(EditBox* box) {}
};

class EditBox : public Layer, public TextInputTarget {
public:
    static constexpr int kDefaultTouchPriority = -128;
    static constexpr float kDefaultFontSize = 20.0f;
    // Space between the box's left edge and the text, in points.
    static constexpr float kTextInset = 4.0f;

    // A box of `size` points; `background` may be null and is resized to the box.
    static EditBox* create(Size size, Scale9Sprite* background);
    bool init() override { return init(Size(100, 30), nullptr); }
    bool init(Size size, Scale9Sprite* background);
    ~EditBox() override;

    // The real text (never masked). setText does not tell the delegate and is not cut.
    void setText(const std::string& utf8);
    const std::string& text() const { return text_; }
    // What the label shows: the placeholder, the masked text or the text.
    std::string displayedText() const;
    void setFontName(const std::string& name);
    void setFontSize(float points);
    float fontSize() const { return fontSize_; }
    void setFontColor(Color3B color);
    Color3B fontColor() const { return fontColor_; }
    // Shown (in its own colour) while the text is empty.
    void setPlaceholder(const std::string& utf8);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholderColor(Color3B color);
    // The most characters (code points) typing may reach; 0 or less: no limit.
    void setMaxLength(int characters) { maxLength_ = characters; }
    int maxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
    EditBoxInputMode inputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag inputFlag() const { return inputFlag_; }
    void setReturnType(EditBoxReturnType type) { returnType_ = type; }
    EditBoxReturnType returnType() const { return returnType_; }
    // May be null; not owned (an engine object is held weakly).
    void setDelegate(EditBoxDelegate* delegate) { delegate_.reset(delegate); }
    EditBoxDelegate* delegate() const { return delegate_.get(); }
    // A disabled box ignores taps (and stops editing).
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Takes the focus as a tap would (only while on the stage).
    void beginEditing();
    // Gives up the focus; the delegate hears editingDidEnd.
    void endEditing();
    bool isEditing() const { return editing_; }
    // The label that shows the text.
    Label* label() const { return label_; }

    void setContentSize(Size size) override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onExit() override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

    // ---- Typed input (from TextInput) ----------------------------------------------------------
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void submit() override;
    void focusLost() override;

private:
    bool containsWorldPoint(Vec2 world) const;
    // Applies the mode, the flag and the length limit to typed text.
    std::string acceptable(const std::string& typed) const;
    void refresh();
    void finishEditing(bool returned);

    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "DroidSansFallback";
    float fontSize_ = kDefaultFontSize;
    Color3B fontColor_ = colors::white;
    Color3B placeholderColor_{166, 166, 166};
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::None;
    EditBoxReturnType returnType_ = EditBoxReturnType::Default;
    WeakInterface<EditBoxDelegate> delegate_;
    bool enabled_ = true;
    bool editing_ = false;
    bool pressed_ = false;

    Scale9Sprite* background_ = nullptr;
    Label* label_ = nullptr;
    DrawNode* caret_ = nullptr;
};

} // namespace stage
