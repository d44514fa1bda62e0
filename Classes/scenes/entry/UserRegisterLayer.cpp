// The registration and character creation screen.
#include "scenes/entry/UserRegisterLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <string>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/entry/EntryAnswers.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/entry/LogingLayer.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

constexpr int kLeftSexText = 1;
constexpr int kRightSexText = 2;
constexpr int kNameText = 264;
constexpr int kNameTakenText = 290;
constexpr int kNameRefusedText = 291;
// Statuses 1 to 3 show text 419 + status.
constexpr int kReLoginTextBase = 419;
constexpr short kNameTakenStatus = 4;
constexpr short kNameRefusedStatus = 5;

constexpr float kLabelFontSize = 27;
constexpr int kNameMaxLength = 8;
const stage::Size kNameBoxSize(155, 33);
// The name frame is light; the name is dark on it.
constexpr stage::Color3B kNameTextColor{40, 28, 16};

void addFrame(stage::Node* parent, const char* frame, float x, float y) {
    if (stage::Sprite* sprite = frameSpriteOrNull(frame)) {
        sprite->setPosition(x, y);
        parent->addChild(sprite);
    }
}

void addLabel(stage::Node* parent, int textId, float x, float y, stage::Vec2 anchor) {
    if (stage::Label* label = stage::Label::create(LoadText(textId), kGameFont, kLabelFontSize)) {
        label->setAnchorPoint(anchor);
        label->setPosition(x, y);
        parent->addChild(label);
    }
}

// A button of the form made of two sprites of one frame (a stand-in keeps it touchable).
stage::MenuItemSprite* frameButton(const char* frame, UserRegisterLayer* screen) {
    // Each button state gets a sprite of its own. Only the normal one is replaced by an empty
    // sprite when the lookup gives null.
    stage::Sprite* normal = frameSpriteOrPlaceholder(frame);
    stage::Sprite* pressed = frameSpriteOrPlaceholder(frame);
    if (!normal) normal = stage::Sprite::create();
    return stage::MenuItemSprite::create(normal, pressed, screen,
                                         stage::menuHandler(&UserRegisterLayer::menubreakCallback));
}

} // namespace

UserRegisterLayer* UserRegisterLayer::create() { return stage::createObject<UserRegisterLayer>(); }

bool UserRegisterLayer::init() {
    if (!BaseLayer::init()) return false;
    Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    // The starting choice, to go with the tick that loadGameResource() first puts at the left box.
    m_sex = 1;
    App::appLog("all init finish, start server list");
    return true;
}

void UserRegisterLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering only asks the server about the session. The form is built later by
    // onVerifyAnswer(), and only for an account without a character on this server.
    sendVerifyReq();
}

// ---- Requests ----------------------------------------------------------------------------------

void UserRegisterLayer::send(SendPackage* package) {
    // The game server of the chosen entry, whatever a released screen left the transport on.
    Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    // Answers to all three requests of this screen arrive in httpResponseCallback(), which tells
    // them apart by command.
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&UserRegisterLayer::httpResponseCallback));
}

void UserRegisterLayer::sendVerifyReq() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The size given to NewRequest() has one term for each write below. A field added to or
    // removed from the body must change both, and the order of the writes is the order of the
    // fields on the wire.
    SendPackage* package =
        NewRequest(kVerifyCommand, kNoSessionFieldsBytes + SessionFieldsBytes() + sizeof UserInfo::serverId);
    WriteBuffer* out = package->GetBuffer();
    WriteNoSessionFields(out);
    WriteSessionFields(out);
    out->Write(UserInfo::serverId);
    send(package);
}

// Asks for a proposed name, first when the form appears and again at each press of the dice.
// Unlike the other two requests it carries no server id. The answer replaces whatever the name box
// holds.
void UserRegisterLayer::sendNickNameReq() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendPackage* package = NewRequest(kNickNameCommand, kNoSessionFieldsBytes + SessionFieldsBytes());
    WriteBuffer* out = package->GetBuffer();
    WriteNoSessionFields(out);
    WriteSessionFields(out);
    send(package);
}

void UserRegisterLayer::sendCrtroleReq() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The name goes out as the box holds it, without trimming or a check here; the server's
    // refusals come back as statuses 4 and 5 in onCreateRoleAnswer().
    std::string name = m_nameBox ? m_nameBox->text() : std::string();
    SendPackage* package =
        NewRequest(kCreateRoleCommand, kNoSessionFieldsBytes + SessionFieldsBytes() + sizeof UserInfo::serverId +
                                           StringFieldBytes(name) + 1 + sizeof m_sex);
    WriteBuffer* out = package->GetBuffer();
    WriteNoSessionFields(out);
    WriteSessionFields(out);
    out->Write(UserInfo::serverId);
    out->Write(name.c_str());
    // The sex is written twice, first as a single byte and then in the full width of m_sex. The "1
    // + sizeof m_sex" in the size above counts both.
    out->Write(static_cast<char>(m_sex));
    out->Write(m_sex);

    // The guide flag has to be read before apply() writes false under the same key. In the other
    // order isNewbie would be false even for the first character; a device without the key reads
    // true.
    stage::KeyValueStore& store = stage::KeyValueStore::instance();
    // The guide runs after the first character made on this device, and never again on it.
    Singleton<GameData>::getInstance()->isNewbie = store.getBool(kNewbieKey, true);
    // The name, its sex and the guide flag are one choice: saved in one write.
    store.apply({{kNickNameKey, name}, {kSexKey, m_sex}, {kNewbieKey, false}});
    send(package);
}

// ---- Form --------------------------------------------------------------------------------------

void UserRegisterLayer::loadGameResource() {
    stage::Size win = stage::Director::instance().winSize();
    removeAllChildren();
    // The box and the tick were children just removed, so the old pointers must not outlive them.
    // Both are set again further down.
    m_nameBox = nullptr;
    m_tick = nullptr;
    addChild(ComClass::getBgSprite(1, true, "title_13.png"));

    addFrame(this, "Pictureframe.png", 140, 550);
    addFrame(this, "Pictureframe.png", win.width - 140, 550);
    addFrame(this, "touxiang01.png", 140, 550);
    addFrame(this, "touxiang13.png", win.width - 140, 550);

    // Each caption is anchored at its right end, 10 points before its box: it ends at 130 and the
    // box starts at 140. The right pair keeps the same gap, measured from the screen's right edge.
    addLabel(this, kLeftSexText, 130, 430, {1, 0.5f});
    stage::MenuItemSprite* leftBox = frameButton("xuanzekuang.png", this);
    leftBox->setAnchorPoint({0, 0.5f});
    leftBox->setPosition(140, 430);
    leftBox->setTag(kLeftBoxTag);
    addLabel(this, kRightSexText, win.width - 150, 430, {1, 0.5f});
    stage::MenuItemSprite* rightBox = frameButton("xuanzekuang.png", this);
    rightBox->setAnchorPoint({0, 0.5f});
    rightBox->setPosition(win.width - 140, 430);
    rightBox->setTag(kRightBoxTag);

    stage::MenuItemSprite* dice = frameButton("dice.png", this);
    dice->setPosition(410, 320);
    dice->setTag(kDiceTag);
    stage::Menu* menu = stage::Menu::create({dice, leftBox, rightBox});
    if (stage::MenuItemSprite* ok = ComClass::getMenuItemSprite(
            1, "queding.png", this, stage::menuHandler(&UserRegisterLayer::menubreakCallback))) {
        ok->setPosition(240, 232);
        ok->setTag(kOkTag);
        menu->addItem(ok);
    }
    // With the menu at the origin, an item's position is also a position in this layer.
    // menubreakCallback() relies on that when it copies a box's position to the tick, which is a
    // child of the layer and not of the menu.
    menu->setPosition(0, 0);
    addChild(menu);

    addLabel(this, kNameText, 120, 320, {0.5f, 0.5f});
    addFrame(this, "nickname.png", 290, 320);

    m_nameBox = stage::EditBox::create(kNameBoxSize, stage::Scale9Sprite::create("transparent.png"));
    m_nameBox->setFontSize(kLabelFontSize);
    m_nameBox->setFontColor(kNameTextColor);
    m_nameBox->setAnchorPoint({0, 0.5f});
    m_nameBox->setPosition(205, 321);
    m_nameBox->setInputMode(stage::EditBoxInputMode::Any);
    m_nameBox->setReturnType(stage::EditBoxReturnType::Done);
    m_nameBox->setMaxLength(kNameMaxLength);
    // A single space stands in the box until the answer to sendNickNameReq() puts a proposed name
    // there.
    m_nameBox->setText(" ");
    m_nameBox->setDelegate(this);
    addChild(m_nameBox);

    m_tick = frameSpriteOrPlaceholder("duihao.png");
    if (!m_tick) m_tick = stage::Sprite::create();
    // The tick has the same anchor as the two boxes, so giving it a box's position lines it up
    // exactly.
    m_tick->setAnchorPoint({0, 0.5f});
    m_tick->setPosition(140, 430);
    addChild(m_tick);
}

void UserRegisterLayer::menubreakCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kDiceTag: sendNickNameReq(); break;
    case kOkTag: sendCrtroleReq(); break;
    case kLeftBoxTag:
    case kRightBoxTag:
        if (m_tick) m_tick->setPosition(item->position());
        // The box's tag is itself the value stored and sent as the sex, so kLeftBoxTag and
        // kRightBoxTag cannot be renumbered freely.
        m_sex = item->tag();
        break;
    default: break;
    }
}

// The four delegate methods stay empty because the text is read from the box only when the
// character is requested.
void UserRegisterLayer::editingDidBegin(stage::EditBox*) {}

void UserRegisterLayer::editingDidEnd(stage::EditBox*) {}

void UserRegisterLayer::textChanged(stage::EditBox*, const std::string&) {}

void UserRegisterLayer::returned(stage::EditBox*) {}

void UserRegisterLayer::ReLoginMenu(stage::Ref*) { Singleton<App>::getInstance()->replace(LogingLayer::create()); }

// ---- Answers -----------------------------------------------------------------------------------

void UserRegisterLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The waiting display goes first, so that it is gone on every path below, including errors and
    // unknown commands.
    hideWaiting();
    // A true result means the error has been dealt with. The package is read only after this
    // check.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    switch (package->GetCommand()) {
    case kVerifyAnswer: onVerifyAnswer(package); break;
    case kCreateRoleAnswer: onCreateRoleAnswer(package); break;
    case kNickNameAnswer: onNickNameAnswer(package); break;
    default: break;
    }
}

// Expects a status from 1 to 3, which both callers check; status 2 shows text 421. Closing the box
// leads through ReLoginMenu() back to the log-in screen.
void UserRegisterLayer::showReLoginBox(short status) {
    showMessage(LoadText(kReLoginTextBase + status).c_str(), kMessageBoxSuccess, this,
                stage::menuHandler(&UserRegisterLayer::ReLoginMenu), nullptr);
}

void UserRegisterLayer::onVerifyAnswer(RecvPackage* package) {
    short status = package->GetStatus();
    if (status == 0) {
        std::optional<VerifyAnswer> answer = ReadAnswer(package, this, ReadVerifyAnswer);
        // An answer that cannot be read ends here, before any field of UserInfo is changed.
        if (!answer) return;
        UserInfo::VIPLevel = answer->vipLevel;
        UserInfo::chatServerPost = std::to_string(answer->supportPort);
        // Another account or server than before: the lists kept for the last one are not this one's.
        Singleton<GameData>::getInstance()->onGameSessionStarted(UserInfo::qelId, UserInfo::serverId);
        // An account that already has a character goes straight to the hub and never sees the
        // form.
        if (answer->hasCharacter != 0) {
            Singleton<App>::getInstance()->replace(createHubScreen());
            return;
        }
        // The form comes before the name request because onNickNameAnswer() writes into m_nameBox,
        // which exists only after the layout.
        loadGameResource();
        sendNickNameReq();
    } else if (status >= 1 && status <= 3) {
        showReLoginBox(status);
    }
}

// Success leads to the hub. onGameSessionStarted() is not needed again, as the verify answer that
// brought up the form has already called it for this account and server.
void UserRegisterLayer::onCreateRoleAnswer(RecvPackage* package) {
    short status = package->GetStatus();
    if (status == 0) {
        std::optional<int> supportPort = ReadAnswer(package, this, ReadCreateCharacterAnswer);
        if (!supportPort) return;
        GameJavaBridge::UMGameTest("CHJJUESE00", "create roles");
        UserInfo::chatServerPost = std::to_string(*supportPort);
        Singleton<App>::getInstance()->replace(createHubScreen());
    } else if (status >= 1 && status <= 3) {
        showReLoginBox(status);
    } else if (status == kNameTakenStatus) {
        // The boxes for a taken or refused name have no handler, so the form stays and the player
        // can try another name. Statuses other than 0 to 5 show nothing here.
        showMessage(LoadText(kNameTakenText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    } else if (status == kNameRefusedStatus) {
        showMessage(LoadText(kNameRefusedText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    }
}

void UserRegisterLayer::onNickNameAnswer(RecvPackage* package) {
    // Without a proposal the text in the box is kept, and the player can still type a name.
    if (package->GetStatus() != 0) return;
    std::optional<std::string> name = ReadAnswer(package, this, ReadProposedName);
    if (name && m_nameBox) m_nameBox->setText(*name);
}
