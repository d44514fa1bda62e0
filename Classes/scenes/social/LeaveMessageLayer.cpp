// The message form: building by mode, the typing rules, and commands 60 and 34.
#include "scenes/social/LeaveMessageLayer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/Utf8.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// Lets the player write one text and sends it either to another player or as a suggestion. The
// mode and the addressee are taken from two statics when the form first enters the stage, so an
// opener sets them beforehand. loadGameResource builds the buttons, captions and text field under
// a single node, and runs again after an answer to empty the form. The field asks the form before
// each insertion and deletion, and m_lastChar carries the last character from one such call to the
// next. The menu handler checks the length, shows the waiting display and sends;
// httpResponseCallback takes both answers.
constexpr short kMessageAnswer = LeaveMessageLayer::kMessageCommand + kGameAnswerOffset;
constexpr short kSuggestionAnswer = LeaveMessageLayer::kSuggestionCommand + kGameAnswerOffset;

constexpr int kBusyText = 28;
constexpr int kNotAllowedText = 47;
constexpr int kMessageCaptionText = 48, kMessageLimitText = 49;
constexpr int kSuggestionCaptionText = 50, kSuggestionLimitText = 51;
constexpr int kHintText = 52;
constexpr int kEmptyText = 53;
constexpr int kMessageSentText = 259;
constexpr int kSuggestionSentText = 260;
constexpr int kTooLongText = 265;

const char* const kFont = kGameFont;


// The characters of `text`, whole UTF-8 characters (a character cut short counts as one byte).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        int n = charCountOfUTF8(text.c_str() + i);
        // At least one byte is taken per turn, or the loop would stand still on a byte that yields
        // no length.
        if (n <= 0) n = 1;
        // Keeps the piece inside the text: a length of 3 with two bytes left becomes 2.
        if (i + size_t(n) > text.size()) n = int(text.size() - i);
        out.push_back(text.substr(i, size_t(n)));
        i += size_t(n);
    }
    return out;
}

// Splits from the front, so the result is a whole character and not just the last byte; empty text
// gives an empty string.
std::string lastCharacter(const std::string& text) {
    std::vector<std::string> all = characters(text);
    return all.empty() ? std::string() : all.back();
}

} // namespace

std::string LeaveMessageLayer::otherUserID;
int LeaveMessageLayer::lmfasong_Tag = LeaveMessageLayer::kModeMessage;

LeaveMessageLayer* LeaveMessageLayer::create() { return stage::createObject<LeaveMessageLayer>(); }

bool LeaveMessageLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start leaveMessage");
    return true;
}

LeaveMessageLayer::~LeaveMessageLayer() {
    // An opener that sets no mode, such as the inbox, relies on this: without it, a form opened
    // after a suggestion would be a suggestion too.
    lmfasong_Tag = kModeMessage;
    App::appLog("end leaveMessage");
}

void LeaveMessageLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    // Values other than 2 mean a message. Mode and target are copied here, so later changes to the
    // statics do not touch an open form.
    m_mode = lmfasong_Tag == kModeSuggestion ? kModeSuggestion : kModeMessage;
    m_target = otherUserID;
    loadGameResource();
}

// Looked up by tag at each call, so it gives null before the form is built and after
// removeWidgets; callers have to check.
stage::TextField* LeaveMessageLayer::textField() const {
    stage::Node* widgets = getChildByTag(kWidgetTag);
    return widgets ? dynamic_cast<stage::TextField*>(widgets->getChildByTag(kFieldTag)) : nullptr;
}

// ---- Building ----------------------------------------------------------------------------------

void LeaveMessageLayer::removeWidgets() {
    // The delegate is cleared first, so that putting the keyboard away cannot call back into a
    // form that is being taken apart.
    if (stage::TextField* field = textField()) {
        field->setDelegate(nullptr);
        field->detachWithIME();
    }
    removeChildByTag(kWidgetTag, true);
}

void LeaveMessageLayer::loadGameResource() {
    removeWidgets();
    // The new field is empty. A space remembered from the old text would make the typing rule
    // swallow the first space typed.
    m_lastChar.clear();
    const stage::Size win = winSize();
    const bool suggestion = m_mode == kModeSuggestion;
    // Everything of the form lies in one node, so that a rebuild leaves the overlays alone.
    stage::Node* widgets = stage::Node::create();
    addChild(widgets, 0, kWidgetTag);

    BackGroundLayer::biaotiname = suggestion ? "title_jianyi.png" : "title_liuyan.png";
    widgets->addChild(BackGroundLayer::create());
    const stage::MenuHandler menu = stage::menuHandler(&LeaveMessageLayer::leaveMessageLayerMenu);
    widgets->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this, menu,
                                                 kBackTag, true, 1, 1));
    // The tag alone tells the menu handler which command to send; it does not look at m_mode.
    widgets->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fasong.png", {0.2f * win.width, 36}, this, menu,
                                                 suggestion ? kSendSuggestionTag : kSendMessageTag, true, 1, 1));
    const int captions[2] = {suggestion ? kSuggestionCaptionText : kMessageCaptionText,
                             suggestion ? kSuggestionLimitText : kMessageLimitText};
    const stage::Vec2 at[2] = {{0.1f * win.width, 0.9f * win.height - 10},
                               {(suggestion ? 0.2f : 0.3f) * win.width, 0.1f * win.height - 10}};
    for (int i = 0; i < 2; ++i) {
        if (stage::Label* caption = stage::Label::create(LoadText(captions[i]), kFont, 24, {360, 28})) {
            caption->setColor({255, 0, 0});
            caption->setAnchorPoint({0, 0.5f});
            caption->setPosition(at[i]);
            widgets->addChild(caption);
        }
    }
    if (stage::TextField* field =
            stage::TextField::create(LoadText(kHintText), {380, 600}, stage::TextHAlign::Left, kFont, 24)) {
        field->setPosition(0.5f * win.width + 5, 0.5f * win.height);
        field->setTextColor({58, 38, 22});
        field->setDelegate(this);
        widgets->addChild(field, 1, kFieldTag);
    }
}

// ---- Touches and keys --------------------------------------------------------------------------

bool LeaveMessageLayer::onTouchBegan(stage::Touch*) { return true; }

void LeaveMessageLayer::onTouchEnded(stage::Touch* touch) {
    stage::TextField* field = textField();
    if (!field) return;
    onClickTrackNode(field->worldBoundingBox().contains(touch->location));
}

void LeaveMessageLayer::onClickTrackNode(bool open) {
    stage::TextField* field = textField();
    if (!field) return;
    if (open)
        field->attachWithIME();
    else
        field->detachWithIME();
}

void LeaveMessageLayer::onBackKey() { close(); }

void LeaveMessageLayer::close() {
    // The form lives on until the end of the frame, so a second button or key press may still
    // arrive; it must not remove the form again.
    if (m_closing) return;
    m_closing = true;
    removeWidgets();
    // Kept alive to the end of the frame: the button or key handler that closed it is still running.
    retain();
    // Balances the retain above. The parent's reference is dropped on the next line, and this one
    // holds the form until the pool is emptied.
    autorelease();
    removeFromParent(true);
}

// ---- Typing ------------------------------------------------------------------------------------

bool LeaveMessageLayer::textFieldShouldInsert(stage::TextField* field, const std::string& text) {
    // Character by character: what a paste brings obeys the same rules as what is typed.
    std::string taken;
    // Starts from what the field already holds, in characters and not bytes, so the maximum
    // applies to the whole text.
    int count = UTF8Length(field->text());
    bool ended = false;
    for (const std::string& c : characters(text)) {
        if (c == "\n" || c == "\r") {
            ended = true;
            break;
        }
        // Works within one paste and across calls: after "a", the paste "b  c" is taken as "b c".
        // A skipped space does not count towards the maximum.
        if (c == " " && m_lastChar == " ") continue;
        // With 28 characters in a message, a paste of five gives its first two and the rest is
        // dropped.
        if (count >= maxCharacters()) break;
        taken += c;
        m_lastChar = c;
        ++count;
    }
    // True lets the field insert the text itself. If anything was dropped, the form appends the
    // accepted part and returns false, or the field would insert the unfiltered text as well.
    if (taken == text) return true;
    if (!taken.empty()) field->setString(field->text() + taken);
    // What stood before the newline has been kept by now; what followed it is lost.
    if (ended) field->detachWithIME();
    return false;
}

bool LeaveMessageLayer::textFieldShouldDelete(stage::TextField* field, const std::string& removed) {
    const std::string& text = field->text();
    // The field still holds the removed part here, so the last character is worked out from what
    // will remain. Deleting "b" from "a b" leaves "a ", and a space typed next is refused. A
    // removal longer than the text counts as leaving nothing.
    m_lastChar = lastCharacter(text.substr(0, text.size() >= removed.size() ? text.size() - removed.size() : 0));
    return true;
}

// ---- Sending -----------------------------------------------------------------------------------

void LeaveMessageLayer::leaveMessageLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    stage::TextField* field = textField();
    // Without a field the text is empty, which both send branches refuse.
    const std::string text = field ? field->text() : std::string();
    const int length = UTF8Length(text);
    switch (item->tag()) {
    case kBackTag: close(); break;
    case kSendMessageTag:
        if (length == 0) {
            showMessage(LoadText(kEmptyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        } else if (length > kMaxMessageCharacters) {
            showMessage(LoadText(kTooLongText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        } else {
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendMessageReq(m_target, text);
        }
        break;
    case kSendSuggestionTag:
        // Both limits are allowed lengths: 19 characters are refused, 20 and 100 are sent, 101 are
        // refused.
        if (length < kMinSuggestionCharacters || length > kMaxSuggestionCharacters) {
            showMessage(LoadText(kSuggestionLimitText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        } else {
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendSuggestReq(text);
        }
        break;
    default: break;
    }
}

void LeaveMessageLayer::sendMessageReq(const std::string& targetId, const std::string& text) {
    // The size must count exactly what is written below: session fields, addressee, text.
    auto* package =
        NewRequest(kMessageCommand, SessionFieldsBytes() + StringFieldBytes(targetId) + StringFieldBytes(text));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(targetId.c_str());
    package->GetBuffer()->Write(text.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&LeaveMessageLayer::httpResponseCallback));
}

void LeaveMessageLayer::sendSuggestReq(const std::string& text) {
    auto* package = NewRequest(kSuggestionCommand, SessionFieldsBytes() + StringFieldBytes(text));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(text.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&LeaveMessageLayer::httpResponseCallback));
}

void LeaveMessageLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // Returns before the form is rebuilt, so after such an error the player's text is still there.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    if (command != kMessageAnswer && command != kSuggestionAnswer) return;
    // The form starts again empty; the answer's box is shown over it.
    loadGameResource();
    // Stays -1 for a status other than 0, 1 and 2: the form is emptied and no box appears.
    int text = -1;
    MessageBoxType type = kMessageBoxFail;
    switch (package->GetStatus()) {
    case 0:
        text = command == kMessageAnswer ? kMessageSentText : kSuggestionSentText;
        type = kMessageBoxSuccess;
        break;
    case 1: text = kBusyText; break;
    case 2: text = kNotAllowedText; break;
    default: break;
    }
    if (text >= 0) showMessage(LoadText(text).c_str(), type, nullptr, nullptr, nullptr);
}
