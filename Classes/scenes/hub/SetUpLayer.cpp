// The settings screen: its layout, the music switch, the two account requests and their answers.
#include "scenes/hub/SetUpLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <optional>

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/hub/MainLayer.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/secret/StoredPassword.h"
#include "shell/sound/SoundCache.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/Utf8Input.h"
#include "stage/ui/MenuItemImage.h"

namespace {

constexpr const char* kFont = kGameFont;
constexpr const char* kMusicFile = "Sound/BackgroundMusic.ogg";
constexpr int kUserNameBoxTag = 60;
constexpr int kPasswordBoxTag = 61;
// Applies to the user name and the password alike, since makeBox builds both.
constexpr int kBoxMaxLength = 16;
constexpr float kBoxFontSize = 24;
const stage::Size kBoxSize(245, 36);
// Words on the parchment and in the white input frames are dark; the band titles stay white.

// Texts of the screen.
constexpr int kSoundTitleText = 294;
constexpr int kMusicText = 295;
constexpr int kAccountTitleText = 296;
constexpr int kChooseNameText = 297;
constexpr int kPasswordText = 298;
constexpr int kUserNameText = 299;
constexpr int kNameRuleText = 300;
constexpr int kSavedText = 301;
constexpr int kSaveFailedText = 302;
constexpr int kNameTakenText = 303;
constexpr int kBadPasswordText = 304;
constexpr int kKeepSafeText = 305;
// Failure statuses of answers 6 and 10.
constexpr short kStatusBadCredentials = 909;
// Has its own message only in the answer to the first account request; see onAccountAnswer.
constexpr short kStatusNameTaken = 910;

// Returns null when the label could not be made, so callers test the result before colouring it. A
// returned label already belongs to the parent and needs no further adding.
stage::Label* addLabel(stage::Node* parent, const std::string& text, float size, stage::Size box,
                       stage::TextHAlign align, stage::Vec2 anchor, stage::Vec2 at) {
    stage::Label* label = stage::Label::create(text, kFont, size, box, align);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

} // namespace

SetUpLayer* SetUpLayer::create() { return stage::createObject<SetUpLayer>(); }

bool SetUpLayer::init() {
    if (!BaseLayer::init()) return false;
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    return true;
}

SetUpLayer::~SetUpLayer() { Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL()); }

// m_built keeps a second entry from adding all children twice and from losing what the player has
// typed. Only SetUpOKMenu builds the screen again.
void SetUpLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
}

void SetUpLayer::onBackKey() {}

// ---- Layout ------------------------------------------------------------------------------------

stage::EditBox* SetUpLayer::makeBox(stage::Vec2 at, int tag) {
    stage::EditBox* box = stage::EditBox::create(kBoxSize, nullptr);
    box->setAnchorPoint({0, 0.5f});
    box->setPosition(at);
    box->setFontSize(kBoxFontSize);
    box->setFontColor(kParchmentInk);
    box->setMaxLength(kBoxMaxLength);
    box->setInputMode(stage::EditBoxInputMode::Url);
    box->setReturnType(stage::EditBoxReturnType::Done);
    // Both boxes report to this layer, which is why the editing callbacks compare their box with
    // m_passwordBox before doing anything.
    box->setDelegate(this);
    addChild(box, 0, tag);
    return box;
}

// Expects a layer without children: it runs once from onEnter, and again from SetUpOKMenu after
// everything has been removed. It also sets the pointers that the button and editing callbacks
// use.
void SetUpLayer::loadGameResource() {
    m_size = stage::Director::instance().winSize();
    const float w = m_size.width, h = m_size.height;
    // ModifyNum is 0 until the first account request succeeds. The value decides here between a
    // box and a fixed label for the name, and in SetUpLayerMenu between the two commands, so both
    // places must test it alike.
    const bool firstPassword = UserInfo::ModifyNum == 0;

    // 1. Background and the two buttons.
    BackGroundLayer::biaotiname = "title_shezhi.png";
    addChild(BackGroundLayer::create());
    // One handler serves back, send and the music switch; it tells them apart by tag.
    const stage::MenuHandler handler = stage::menuHandler(&SetUpLayer::SetUpLayerMenu);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * w, 36}, this, handler, kBackTag, true,
                                        1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "xiugai.png", {0.2f * w, 36}, this, handler, kSendTag, true,
                                        1, 1));

    // 2. The two section bands with their titles.
    const struct {
        const char* band;
        // For a window 800 high the bands lie at 0.85 * 800 + 30 = 710 and 0.67 * 800 + 30 = 566.
        float y;
        int title;
    } bands[] = {{"hengtiao01.png", 0.85f * h + 30, kSoundTitleText},
                 {"hengtiao02.png", 0.67f * h + 30, kAccountTitleText}};
    for (const auto& b : bands) {
        // A missing band picture costs only the band; its title is added all the same.
        if (stage::Sprite* band = frameSpriteOrNull(b.band)) {
            band->setScaleX(3.5f);
            band->setPosition(0.5f * w, b.y);
            addChild(band);
        }
        addLabel(this, LoadText(b.title), 24, {}, stage::TextHAlign::Center, {0.5f, 0.5f}, {0.5f * w, b.y});
    }

    // 3. The music switch: the check box with its mark while music is on.
    if (stage::Label* music = addLabel(this, LoadText(kMusicText), 24, {}, stage::TextHAlign::Left, {0.5f, 0.5f},
                                       {0.3f * w + 10, 0.8f * h}))
        music->setColor(kParchmentInk);
    // Shared by the box and its mark, so that the mark sits exactly on the box. The mark is a
    // sprite of its own, outside the menu, and is shown or hidden without touching the button.
    const stage::Vec2 checkAt(0.2f * w - 20, 0.8f * h);
    stage::Menu* checkMenu = stage::Menu::create();
    checkMenu->setPosition(0, 0);
    if (auto* box =
            stage::MenuItemImage::createWithFrameNames("xuanzekuang.png", "xuanzekuang.png", "", this, handler)) {
        box->setPosition(checkAt);
        box->setTag(kMusicTag);
        checkMenu->addItem(box);
    }
    addChild(checkMenu);
    m_checkMark = frameSpriteOrNull("duihao.png");
    if (m_checkMark) {
        m_checkMark->setPosition(checkAt);
        // The starting state comes from SoundCache, so the mark is right after each rebuild as
        // well.
        m_checkMark->setVisible(SoundCache::sharedSoundCache()->isOpenMusic());
        addChild(m_checkMark);
    }

    // 4. The account form's two rows: caption and input frame.
    const float rows[2] = {0.6f * h, 0.4f * h};
    const int captions[2] = {firstPassword ? kChooseNameText : kUserNameText, kPasswordText};
    for (int i = 0; i < 2; ++i) {
        if (stage::Label* caption = addLabel(this, LoadText(captions[i]), 24, {240, 32}, stage::TextHAlign::Left,
                                             {0, 0.5f}, {0.2f * w - 30, rows[i]}))
            caption->setColor(kParchmentInk);
        if (stage::Sprite* frame = frameSpriteOrNull("nickname.png")) {
            frame->setScaleX(1.5f);
            frame->setScaleY(0.9f);
            frame->setAnchorPoint({0, 0.5f});
            frame->setPosition(0.2f * w - 30, rows[i] - 50);
            addChild(frame);
        }
    }

    // 5. Row 1: the user name, to be chosen, or fixed once chosen.
    const std::string userName = stage::KeyValueStore::instance().getString(kUserNameKey);
    // The text starts 5 to the right of the frame's left edge, which is at 0.2 * w - 30, and at
    // the frame's own height.
    const stage::Vec2 nameAt(0.2f * w - 25, rows[0] - 50);
    // Stays null when the name is fixed, so users of the pointer must test it.
    m_userNameBox = nullptr;
    if (firstPassword) {
        m_userNameBox = makeBox(nameAt, kUserNameBoxTag);
        m_userNameBox->setText(userName);
    } else {
        if (stage::Label* fixed = addLabel(this, userName, 24, {}, stage::TextHAlign::Left, {0, 0.5f}, nameAt))
            fixed->setColor(kParchmentInk);
    }

    // 6. Row 2: the password, masked.
    m_passwordBox = makeBox({0.2f * w - 25, rows[1] - 50}, kPasswordBoxTag);
    m_passwordBox->setInputFlag(stage::EditBoxInputFlag::Password);
    // Has to come after m_passwordBox is set, because the method leaves early without a box.
    showRememberedPassword();

    // 7. The rules and the advice, in red.
    const stage::Color3B red{255, 0, 0};
    if (stage::Label* rule = addLabel(this, LoadText(kNameRuleText), 20, {380, 32}, stage::TextHAlign::Left,
                                      {0.5f, 0.5f}, {0.5f * w + 15, 0.6f * h - 100})) {
        rule->setVerticalAlignment(stage::TextVAlign::Center);
        rule->setColor(red);
    }
    if (stage::Label* advice = addLabel(this, LoadText(kKeepSafeText), 20, {380, 128}, stage::TextHAlign::Left,
                                        {0.5f, 0.5f}, {0.5f * w + 15, 0.4f * h - 110})) {
        advice->setVerticalAlignment(stage::TextVAlign::Center);
        advice->setColor(red);
    }
}

// ---- The password box --------------------------------------------------------------------------

// The box shows as many stars as the remembered password has characters but never holds the
// password itself. Until the player types in it, it stands for the remembered password.
void SetUpLayer::showRememberedPassword() {
    m_passwordTyped = false;
    if (!m_passwordBox) return;
    // The password is loaded afresh each time and kept in no member; only its length reaches the
    // box.
    std::optional<std::string> password = StoredPassword::load();
    // Characters are counted, not bytes: a password of three letters, one of them taking two bytes
    // in UTF-8, shows three stars and not four. With nothing remembered the box is empty.
    m_passwordBox->setText(password ? std::string(stage::utf8Length(*password), kStandInCharacter) : std::string());
}

// Typed text wins, even when the player has deleted it all again and it is empty. Without a box
// the result is empty, whatever is remembered. Otherwise the remembered password is returned, so
// the stars standing in the box are not taken for a password.
std::string SetUpLayer::passwordToSend() const {
    if (m_passwordTyped || !m_passwordBox) return m_passwordBox ? m_passwordBox->text() : std::string();
    std::optional<std::string> remembered = StoredPassword::load();
    // Nothing remembered: what the box holds (set by whoever filled it) is all there is.
    return remembered ? *remembered : m_passwordBox->text();
}

// Text already typed is kept when the player comes back to the box, as m_passwordTyped is then
// set.
void SetUpLayer::editingDidBegin(stage::EditBox* box) {
    // A new password is typed from an empty box, never after hidden characters.
    if (box == m_passwordBox && !m_passwordTyped) box->setText(std::string());
}

void SetUpLayer::editingDidEnd(stage::EditBox* box) {
    // Left without typing: the remembered password stays in force.
    if (box == m_passwordBox && !m_passwordTyped) showRememberedPassword();
}

// Any reported change counts as typing, including deletion. From then on passwordToSend uses the
// box's text until showRememberedPassword resets the flag.
void SetUpLayer::textChanged(stage::EditBox* box, const std::string&) {
    if (box == m_passwordBox) m_passwordTyped = true;
}

// ---- Buttons -----------------------------------------------------------------------------------

void SetUpLayer::SetUpLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kBackTag: Singleton<App>::getInstance()->replace(MainLayer::create()); break;
    case kMusicTag: {
        SoundCache* sound = SoundCache::sharedSoundCache();
        // SoundCache holds the state of the switch and the mark only mirrors it. The mark is null
        // when its picture is missing, while the switch itself still works.
        if (sound->isOpenMusic()) {
            if (m_checkMark) m_checkMark->setVisible(false);
            sound->setOpenMusic(false);
            sound->stopMusic();
        } else {
            if (m_checkMark) m_checkMark->setVisible(true);
            sound->setOpenMusic(true);
            sound->playMusic(kMusicFile);
        }
        break;
    }
    case kSendTag:
        // The overlay goes up before the request leaves; httpResponseCallback takes it down again.
        showWaiting(kRequestTimeout, nullptr, nullptr);
        if (UserInfo::ModifyNum == 0)
            sendUserInfReq();
        else
            sendPassWordReq();
        break;
    default: break;
    }
}

// Runs after a stored success, when ModifyNum is 1 following a first account request, so the name
// now appears as a label. After a mere change of password the layout stays the same and the stars
// are counted anew.
void SetUpLayer::SetUpOKMenu(stage::Ref*) {
    removeAllChildren();
    // These point to children that have just been removed, so they are cleared before anything can
    // use them.
    m_checkMark = nullptr;
    m_userNameBox = nullptr;
    m_passwordBox = nullptr;
    loadGameResource();
}

// ---- Requests and answers ----------------------------------------------------------------------

void SetUpLayer::sendUserInfReq() {
    // Set again before the request although init did it: the destructor of an earlier settings
    // screen may run after this one's init and point the transport back at the game server.
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    const std::string name = m_userNameBox ? m_userNameBox->text() : std::string();
    const std::string password = passwordToSend();
    // The size given here must cover exactly the fields written below, so a field added to one
    // place has to be added to the other.
    SendPackage* package =
        NewRequest(kSetAccountCommand, SessionFieldsBytes() + StringFieldBytes(name) + StringFieldBytes(password));
    WriteBuffer* out = package->GetBuffer();
    WriteSessionFields(out);
    out->Write(name.c_str());
    out->Write(password.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&SetUpLayer::httpResponseCallback));
}

void SetUpLayer::sendPassWordReq() {
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    // The stored password goes out as proof of the old one, next to the new one. If nothing was
    // typed in the box, both fields carry the same remembered password.
    std::optional<std::string> current = StoredPassword::load();
    const std::string password = passwordToSend();
    // A missing stored password is counted as an empty string, in the same way as it is written
    // below.
    SendPackage* package =
        NewRequest(kChangePasswordCommand, SessionFieldsBytes() + StringFieldBytes(current ? current->c_str() : "") +
                                               StringFieldBytes(password));
    WriteBuffer* out = package->GetBuffer();
    WriteSessionFields(out);
    out->Write(current ? current->c_str() : "");
    out->Write(password.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&SetUpLayer::httpResponseCallback));
}

void SetUpLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before every return, so the overlay goes away on errors and unexpected commands too.
    hideWaiting();
    // A true result means the error has been dealt with, and the package is not looked at any
    // further.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    switch (package->GetCommand()) {
    case kSetAccountAnswer: onAccountAnswer(package, true); break;
    case kChangePasswordAnswer: onAccountAnswer(package, false); break;
    default: break;
    }
}

// Serves both answers, which have the same fields; firstPassword tells which request was made.
void SetUpLayer::onAccountAnswer(RecvPackage* package, bool firstPassword) {
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    // The name comes before the password in the answer. Separate statements fix that reading
    // order, and with a failure status neither field is read.
    std::string userName = status == 0 ? in->GetString() : std::string();
    std::string password = status == 0 ? in->GetString() : std::string();
    // A success whose fields are cut short stores nothing: the remembered account stays as it was.
    if (status == 0 && !in->HasFailed()) {
        // What gets remembered is the name and password from the answer, not the contents of the
        // boxes.
        StoredPassword::rememberAccount(userName, password);
        // Must be set before the player presses OK, since SetUpOKMenu builds the form according to
        // it.
        if (firstPassword) UserInfo::ModifyNum = 1;
        showMessage(LoadString(kSavedText), kMessageBoxSuccess, this, stage::menuHandler(&SetUpLayer::SetUpOKMenu),
                    nullptr);
        return;
    }
    // Also the text for a success that was cut short, and for status 910 when it answers a change
    // of password, where no name was chosen.
    int text = kSaveFailedText;
    if (status == kStatusBadCredentials)
        text = kBadPasswordText;
    else if (status == kStatusNameTaken && firstPassword)
        text = kNameTakenText;
    // No handler is passed, so the form stays as it is with the typed text and can be sent again.
    showMessage(LoadString(text), kMessageBoxFail, nullptr, nullptr, nullptr);
}
