// The login screen: its form, its two requests and their answers.
#include "scenes/entry/LogingLayer.h"

#include <optional>

#include "data/UserInfo.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/EntryAnswers.h"
#include "scenes/entry/ServerListLayer.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/secret/StoredPassword.h"
#include "shell/sound/SoundCache.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace {

// Both hint ids serve twice: loadGameResource puts the words into the box, and editingDidBegin
// compares against them to tell a hint from real input.
constexpr int kPasswordHintText = 292;
constexpr int kUserNameHintText = 293;
// Toasts of the failure statuses.
constexpr int kQuickRegisterUnavailableText = 284;
// Shared by two failures: status 2 of the quick registration and status 900 of the login.
constexpr int kAccountNotValidText = 285;
constexpr int kWrongPasswordText = 286;
// Answer 2's failure statuses, and answer 4's.
constexpr short kQuickRegisterCannotCreate = 1;
constexpr short kQuickRegisterFailed = 2;
constexpr short kLoginAccountNotValid = 900;
constexpr short kLoginWrongPassword = 901;

// Applies to the name and the password alike, since makeBox builds both.
constexpr int kBoxMaxLength = 16;
// The input fields of the frame are light; the typed text is dark on them.
constexpr stage::Color3B kBoxTextColor{40, 28, 16};
constexpr float kBoxFontSize = 20;
// With its centre at y 204 the name box spans 188 to 220, level with the top of the frame picture;
// the password box at 148 spans 132 to 164, which leaves 24 points between them.
const stage::Size kBoxSize(224, 32);

void toast(int textId) { GameJavaBridge::ShowToastMessage(LoadText(textId)); }

// A picture button of the form, taken from the shared sheets (pressed look: the same picture).
stage::MenuItemImage* formButton(const char* frame, float x, float y, int tag, LogingLayer* screen) {
    stage::MenuItemImage* item = stage::MenuItemImage::createWithFrameNames(
        frame, frame, "", screen, stage::menuHandler(&LogingLayer::KavLogoMenuCallback));
    // Callers test for null before adding, so a button that cannot be made is left out and the
    // rest of the form still appears.
    if (!item) return nullptr;
    // Makes x and y the top left corner: the login button at (50, 100) extends right and down from
    // there, clear of the password box that ends at 132.
    item->setAnchorPoint({0, 1});
    item->setPosition(x, y);
    item->setTag(tag);
    return item;
}

} // namespace

LogingLayer* LogingLayer::create() { return stage::createObject<LogingLayer>(); }

bool LogingLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("login url: %s", UserInfo::loginurl.c_str());
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    SoundCache::sharedSoundCache()->playMusic("Sound/BackgroundMusic.ogg");
    // Kept for sendQuickRegisterReq, which sends it in place of a typed name and password.
    m_channelId = GameJavaBridge::getChannelIdString();
    App::appLog("all init finish, start server list");
    return true;
}

void LogingLayer::onEnter() {
    BaseLayer::onEnter();
    // The screen is created before it goes on stage and the transport is shared, so the address
    // set in init may have been changed in between.
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    loadGameResource();
}

// ---- Layout ------------------------------------------------------------------------------------

stage::EditBox* LogingLayer::makeBox(float y, int tag) {
    stage::EditBox* box = stage::EditBox::create(kBoxSize, stage::Scale9Sprite::create("transparent.png"));
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(287, y);
    box->setFontSize(kBoxFontSize);
    box->setFontColor(kBoxTextColor);
    box->setMaxLength(kBoxMaxLength);
    box->setInputMode(stage::EditBoxInputMode::Url);
    box->setReturnType(stage::EditBoxReturnType::Done);
    // Routes the box's editing events to this screen; editingDidBegin depends on it to clear the
    // hints.
    box->setDelegate(this);
    addChild(box, 0, tag);
    return box;
}

// Builds from back to front: background, frame, buttons, then the boxes, so that the typed text
// lies over the frame. A missing picture is skipped and the form stays usable.
void LogingLayer::loadGameResource() {
    stage::Size win = stage::Director::instance().winSize();
    if (stage::Sprite* background = stage::Sprite::create("background02.jpg")) {
        background->setPosition(win.width / 2, win.height / 2);
        addChild(background);
    }
    if (stage::Sprite* frame = frameSpriteOrNull("editinputbox.png")) {
        frame->setAnchorPoint({0, 1});
        frame->setPosition(92, 220);
        addChild(frame);
    }

    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    if (auto* login = formButton("login.png", 50, 100, kLoginButtonTag, this)) menu->addItem(login);
    if (auto* reg = formButton("register.png", 271, 100, kRegisterButtonTag, this)) menu->addItem(reg);
    addChild(menu);

    // Both pointers are null until here, which is why the code that reads or fills the boxes later
    // tests them first.
    m_nameBox = makeBox(204, kNameBoxTag);
    m_passwordBox = makeBox(148, kPasswordBoxTag);

    // The hint is the box's text itself, cleared when the player starts editing; the same words
    // stay as the placeholder of the emptied box.
    std::string userName = stage::KeyValueStore::instance().getString(kUserNameKey);
    m_nameBox->setText(userName.empty() ? LoadText(kUserNameHintText) : userName);
    m_nameBox->setPlaceholder(LoadText(kUserNameHintText));
    // An empty optional means there is no password to offer. The same test picks the text and
    // decides whether it is masked, so the two cannot disagree.
    std::optional<std::string> password = StoredPassword::load();
    m_passwordBox->setText(password ? *password : LoadText(kPasswordHintText));
    m_passwordBox->setPlaceholder(LoadText(kPasswordHintText));
    // The password's characters are hidden; the hint, which is none of them, is readable.
    if (password) m_passwordBox->setInputFlag(stage::EditBoxInputFlag::Password);
}

// ---- Edit boxes --------------------------------------------------------------------------------

void LogingLayer::editingDidBegin(stage::EditBox* box) {
    // Just the hint is cleared; a remembered name stays in the box and can be corrected.
    if (box == m_nameBox && box->text() == LoadText(kUserNameHintText)) box->setText("");
    if (box == m_passwordBox) {
        // Masking comes before the player types and nothing here turns it off again, so once the
        // box has been touched its text stays hidden.
        box->setInputFlag(stage::EditBoxInputFlag::Password);
        if (box->text() == LoadText(kPasswordHintText)) box->setText("");
    }
}

// This and the two handlers below do nothing because sendLoginReq reads the boxes at the moment of
// sending; no copy of the text has to be kept in step.
void LogingLayer::editingDidEnd(stage::EditBox*) {}

void LogingLayer::textChanged(stage::EditBox*, const std::string&) {}

void LogingLayer::returned(stage::EditBox*) {}

// ---- Requests ----------------------------------------------------------------------------------

void LogingLayer::KavLogoMenuCallback(stage::Ref* sender) {
    // The tag is a property of the node, so a sender that is null or no node is ignored.
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kLoginButtonTag:
        // Raised before the request goes out; httpResponseCallback takes it down again, whichever
        // of the two requests is answered.
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendLoginReq();
        break;
    case kRegisterButtonTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendQuickRegisterReq();
        break;
    default: break;
    }
}

void LogingLayer::sendLoginReq() {
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    // The size adds up the same four fields that are written below: two "0" strings, the name and
    // the password. A field added in one place must be added in the other, and the order of the
    // writes is the order on the wire.
    SendPackage* package = NewRequest(
        kLoginCommand, 2 * StringFieldBytes("0") + StringFieldBytes(m_nameBox ? m_nameBox->text().c_str() : "") +
                           StringFieldBytes(m_passwordBox ? m_passwordBox->text().c_str() : ""));
    WriteBuffer* out = package->GetBuffer();
    out->Write("0");
    out->Write("0");
    out->Write(m_nameBox ? m_nameBox->text().c_str() : "");
    out->Write(m_passwordBox ? m_passwordBox->text().c_str() : "");
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&LogingLayer::httpResponseCallback));
}

void LogingLayer::sendQuickRegisterReq() {
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    // Sized for three strings, the two "0" fields and the channel, matching the writes below.
    SendPackage* package = NewRequest(kQuickRegisterCommand, 2 * StringFieldBytes("0") + StringFieldBytes(m_channelId));
    WriteBuffer* out = package->GetBuffer();
    out->Write("0");
    out->Write("0");
    out->Write(m_channelId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&LogingLayer::httpResponseCallback));
}

// ---- Answers -----------------------------------------------------------------------------------

void LogingLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before the error check so that a failed request also gives the form back to the
    // player.
    hideWaiting();
    // When errorHandler returns true it has dealt with the answer, and the package is not looked
    // at any further.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    // Both requests share this callback, so the command number tells which answer has arrived;
    // others are dropped.
    switch (package->GetCommand()) {
    case kQuickRegisterAnswer: onQuickRegisterAnswer(package); break;
    case kLoginAnswer: onLoginAnswer(package); break;
    default: break;
    }
}

void LogingLayer::onQuickRegisterAnswer(RecvPackage* package) {
    switch (package->GetStatus()) {
    case 0: {
        std::optional<QuickRegistrationAnswer> read = ReadAnswer(package, this, ReadQuickRegistrationAnswer);
        // Without a readable body nothing has been changed yet: the session, the boxes and the
        // stored account stay as they were, and the player can try again.
        if (!read) break;
        const QuickRegistrationAnswer& answer = *read;
        GameJavaBridge::UMGameTest("ZHUCE00", "register");
        // The session is stored before the server list screen is created, so that screen can rely
        // on it from the start.
        UserInfo::qelId = answer.qelId;
        UserInfo::token = answer.token;
        if (m_nameBox) m_nameBox->setText(answer.userName);
        if (m_passwordBox) {
            // The password comes from the server and the box may still be showing its readable
            // hint, so masking is switched on before the text goes in.
            m_passwordBox->setInputFlag(stage::EditBoxInputFlag::Password);
            m_passwordBox->setText(answer.password);
        }
        // Takes the strings from the answer and not from the boxes, so the new account is
        // remembered even if a box is missing.
        remember(answer.userName, answer.password);
        ServerListLayer* next = ServerListLayer::create();
        // The list is handed over before the switch, so the next screen has its servers by the
        // time it goes on stage.
        next->setServerListInfo(answer.servers);
        Singleton<App>::getInstance()->replace(next);
        break;
    }
    case kQuickRegisterCannotCreate: toast(kQuickRegisterUnavailableText); break;
    case kQuickRegisterFailed: toast(kAccountNotValidText); break;
    default: break;
    }
}

// Runs like the quick registration's answer, except that the body holds no name or password; those
// come from the boxes.
void LogingLayer::onLoginAnswer(RecvPackage* package) {
    switch (package->GetStatus()) {
    case 0: {
        std::optional<LoginAnswer> read = ReadAnswer(package, this, ReadLoginAnswer);
        if (!read) break;
        const LoginAnswer& answer = *read;
        GameJavaBridge::UMGameTest("DENGLU00", "login");
        UserInfo::qelId = answer.qelId;
        UserInfo::token = answer.token;
        // The login answer alone carries this number; a quick registration leaves the stored one
        // untouched.
        UserInfo::ModifyNum = answer.modifyNum;
        // What the player typed is remembered, whatever form of the name the server knows.
        remember(m_nameBox ? m_nameBox->text() : std::string(), m_passwordBox ? m_passwordBox->text() : std::string());
        ServerListLayer* next = ServerListLayer::create();
        next->setServerListInfo(answer.servers);
        Singleton<App>::getInstance()->replace(next);
        break;
    }
    case kLoginAccountNotValid: toast(kAccountNotValidText); break;
    case kLoginWrongPassword: toast(kWrongPasswordText); break;
    // Other statuses show no toast from here; the overlay is already gone, so the form is simply
    // ready again.
    default: break;
    }
}

// Both successes end here: a registration passes the account the server made, a login the one in
// the boxes.
void LogingLayer::remember(const std::string& userName, const std::string& password) {
    // The name and the sealed password in one write (no password kept where no sealing is to be had).
    StoredPassword::rememberAccount(userName, password);
}
