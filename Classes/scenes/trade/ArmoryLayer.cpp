// The armory: building, the slots and bonuses, descriptions, unloading, commands 210, 220, 216.
#include "scenes/trade/ArmoryLayer.h"

#include "data/GameData.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "scenes/trade/TradeLayout.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace {

constexpr short kOwnArmoryAnswer = ArmoryLayer::kOwnArmoryCommand + kGameAnswerOffset;
constexpr short kOtherArmoryAnswer = ArmoryLayer::kOtherArmoryCommand + kGameAnswerOffset;
constexpr short kUnloadAnswer = ArmoryLayer::kUnloadCommand + kGameAnswerOffset;

// Texts.
constexpr int kFirstSlotText = 227; // the seven slot captions are texts 227 .. 233
// Also the caption of the last slot: 227 + 6 = 233.
constexpr int kBadgeNameText = 233;
constexpr int kBadgeAboutText = 234;
constexpr int kUnloadQuestionText = 236;
constexpr int kUnloadedText = 237;

constexpr float kFontSize = 24;
constexpr float kCaptionFontSize = 18;
constexpr float kDescriptionFontSize = 20;
// The wear line's box is 200 points wide: "Wear: unbreakable" fits at this size.
constexpr float kValueFontSize = 20;

} // namespace

// Turns a slot's place on the screen into its index in m_slots: slot 0 shows index 5, slot 3 index
// 0, and slot 6 maps to itself. A number outside the slots gives -1, which equipped() and
// SelectMenu turn down.
int ArmoryLayer::itok(int slot) {
    static constexpr int kDataIndex[kArmorySlots] = {5, 1, 4, 0, 3, 2, 6};
    return slot >= 0 && slot < kArmorySlots ? kDataIndex[slot] : -1;
}

stage::Vec2 ArmoryLayer::slotPosition(int slot) {
    const stage::Size win = trade::winSize();
    // The badge sits in the third row between the two columns: 80 is half of the 160 between them,
    // and -220 is the height of slots 4 and 5.
    if (slot == kBadgeIndex) return {0.15f * win.width + 80, 0.8f * win.height - 220};
    // Slots run in pairs, 160 apart across and 120 down: slot 3 is at column 1, row 1, so x gains
    // 160 and y gains 20 - 120 = -100.
    return {0.15f * win.width + (slot % 2) * 160, 0.8f * win.height + 20 - (slot / 2) * 120};
}

// ---- Creation ----------------------------------------------------------------------------------

ArmoryLayer* ArmoryLayer::create() { return stage::createObject<ArmoryLayer>(); }

ArmoryLayer* ArmoryLayer::createOther(const std::string& userId) {
    ArmoryLayer* armory = create();
    // Must be set before the layer enters the stage, because onEnter builds the buttons and sends
    // the request according to isOther().
    if (armory) armory->setOtherUserID(userId);
    return armory;
}

bool ArmoryLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start armory");
    return true;
}

ArmoryLayer::~ArmoryLayer() { App::appLog("end armory"); }

void ArmoryLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    // The frames and captions are up before the answer; equipment and bonuses are drawn when it
    // arrives.
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendArmoryReq();
}

// The device's back key does nothing here; the screen is left by the back button in
// ArmoryLayerMenu.
void ArmoryLayer::onBackKey() {}

bool ArmoryLayer::equipped(int index) const {
    // An answer without slots leaves the list empty: nothing counts as equipped then.
    return index >= 0 && index < static_cast<int>(m_slots.size()) && m_slots[static_cast<size_t>(index)].equipped;
}

// ---- Building ----------------------------------------------------------------------------------

void ArmoryLayer::loadGameResource() {
    const stage::Size win = trade::winSize();
    if (isOther()) {
        MaskLayer* mask = MaskLayer::create();
        mask->setVisible(false);
        addChild(mask, 0, kMaskTag);
    }
    addChild(ComClass::getBgSprite(2, true, "title_15.png"));
    auto button = [this](const char* caption, stage::Vec2 at, int tag) {
        addChild(BackGroundLayer::m_addmenu("Bg_button1.png", caption, at, this,
                                            stage::menuHandler(&ArmoryLayer::ArmoryLayerMenu), tag, true, 1, 1));
    };
    button("fanhui.png", {0.85f * win.width, 36}, kBackTag);
    // Another player's armory can be looked at but not changed; ArmoryLayerMenu checks isOther()
    // again for both tags.
    if (!isOther()) {
        button("armory_xiezai.png", {0.15f * win.width + 8, 36}, kUnloadTag);
        button("armory_cangku.png", {0.5f * win.width, 36}, kStorageTag);
    }
    stage::Menu* slots = stage::Menu::create();
    slots->setPosition(0, 0);
    slots->setTag(kSlotMenuTag);
    for (int s = 0; s < kArmorySlots; ++s) {
        const stage::Vec2 at = slotPosition(s);
        if (auto* frame = stage::MenuItemImage::createWithFrameNames("iconkuang.png", "iconkuang.png", "", this,
                                                                     stage::menuHandler(&ArmoryLayer::SelectMenu))) {
            // The tag is the slot on the screen, not the data index; SelectMenu converts it with
            // itok.
            frame->setTag(s);
            frame->setPosition(at);
            slots->addItem(frame);
        }
        trade::addLabel(this, LoadText(kFirstSlotText + s), kCaptionFontSize, {at.x, at.y - 45}, {0.5f, 0.5f});
    }
    // The order matters: slot frames lie at 1, equipment pictures at 2, the selection frame at 3
    // and the help at 4.
    addChild(slots, 1);
    if (stage::Sprite* frame = frameSpriteOrNull("choujiangselect.png")) {
        frame->setScale(0.9f);
        frame->setPosition(slotPosition(kArmorySlots - 1));
        frame->setTag(kSelectionTag);
        addChild(frame, 3);
    }
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpArmory);
    if (stage::Node* help = ClassifyHelp::create()) addChild(help, 4);
}

// ---- Drawing -----------------------------------------------------------------------------------

void ArmoryLayer::printfArmoryInf() {
    const stage::Size win = trade::winSize();
    // The whole layer is replaced, so pieces unloaded since the last answer vanish from the slots.
    removeChildByTag(kArmoryLayerTag, true);
    stage::Node* layer = stage::Node::create();
    layer->setTag(kArmoryLayerTag);
    addChild(layer, 2);
    for (int s = 0; s < kArmorySlots; ++s) {
        const int index = itok(s);
        if (!equipped(index)) continue;
        // Frame numbers start at 1, data indexes at 0.
        trade::addPicture(layer, trade::equipmentFrame(index + 1), slotPosition(s));
    }
    for (int i = 0; i < kArmoryBonuses; ++i) {
        trade::addPicture(layer, frameNameWithNumber("armoryadd0%d.png", i),
                          {0.65f * win.width, 0.8f * win.height + 30 - 40 * i});
        trade::addLabel(layer, "+" + std::to_string(m_bonus[static_cast<size_t>(i)]), kFontSize,
                        {0.8f * win.width + 5, 0.8f * win.height + 32 - 40 * i}, {0.5f, 0.5f}, {96, 29});
    }
    // Goes with httpResponseCallback, which then puts the selection frame and m_selected back on
    // the badge.
    printfArmoryDescribe(kBadgeIndex);
}

void ArmoryLayer::printfArmoryDescribe(int index) {
    const stage::Size win = trade::winSize();
    // The old text goes before anything is decided, so an empty slot leaves the panel blank.
    removeChildByTag(kDescribeLayerTag, true);
    stage::Node* panel = stage::Node::create();
    panel->setTag(kDescribeLayerTag);
    addChild(panel, 2);
    std::string name, value, description;
    if (equipped(index)) {
        const ArmoryInf& slot = m_slots[static_cast<size_t>(index)];
        name = slot.name;
        value = trade::wearLine(slot.current, slot.limit, index == kBadgeIndex);
        description = slot.description;
    } else if (index == kBadgeIndex && !isOther()) {
        // An empty badge slot in the player's own armory explains itself with fixed texts; other
        // empty slots end in the return below.
        name = LoadText(kBadgeNameText);
        description = LoadText(kBadgeAboutText);
    } else {
        return;
    }
    trade::addLabel(panel, name, kFontSize, {0.25f * win.width + 20, 0.35f * win.height}, {0.5f, 0.5f}, {170, 29});
    if (!value.empty())
        trade::addLabel(panel, value, kValueFontSize, {0.7f * win.width, 0.35f * win.height}, {0.5f, 0.5f}, {200, 29});
    // The text wraps at 380 and its height is known only after creation, so it is placed
    // afterwards. Anchored at half its height, it is lowered by that half: a text 60 high has its
    // centre 30 below 0.3 of the screen height and its top exactly there.
    if (stage::Label* about = trade::addLabel(panel, description, kDescriptionFontSize, {0, 0}, {0, 0.5f}, {380, 0})) {
        about->setPosition(0.12f * win.width, 0.3f * win.height - about->contentSize().height / 2);
    }
}

// ---- Buttons -----------------------------------------------------------------------------------

void ArmoryLayer::SelectMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int slot = item->tag();
    const int index = itok(slot);
    if (index < 0) return;
    if (stage::Node* frame = getChildByTag(kSelectionTag)) frame->setPosition(slotPosition(slot));
    printfArmoryDescribe(index);
    // Holds the data index, which equipped() and the unload request expect; the frame above is
    // placed by slot.
    m_selected = index;
}

void ArmoryLayer::ArmoryLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kBackTag:
        // The player's own armory is a screen and gives way to the hub; another player's is a
        // child of some node and just removes itself.
        if (!isOther()) {
            Singleton<App>::getInstance()->replace(createHubScreen());
        } else {
            Singleton<GameData>::getInstance()->setWitchHelp(kHelpRole);
            // The button being handled belongs to this layer; the extra reference keeps the layer
            // alive past removeFromParent until the pool lets it go.
            retain();
            autorelease();
            removeFromParent(true);
        }
        break;
    case kUnloadTag:
        // Neither the badge nor an empty slot can be unloaded; both end without a message.
        if (isOther() || m_selected == kBadgeIndex || !equipped(m_selected)) return;
        showMessage(LoadString(kUnloadQuestionText), kMessageBoxChoice, this,
                    stage::menuHandler(&ArmoryLayer::UnloadMenu), nullptr);
        break;
    case kStorageTag:
        if (!isOther()) Singleton<App>::getInstance()->replace(ArmoryStorageLayer::create());
        break;
    default: break;
    }
}

void ArmoryLayer::UnloadMenu(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendUnloadArmoryReq();
}

// ---- Commands ----------------------------------------------------------------------------------

void ArmoryLayer::sendArmoryReq() {
    // The size and the writes must agree: the user id is counted and written only for another
    // player's armory.
    auto* package = NewRequest(isOther() ? kOtherArmoryCommand : kOwnArmoryCommand,
                               SessionFieldsBytes() + (isOther() ? StringFieldBytes(m_otherUserID) : 0));
    WriteSessionFields(package->GetBuffer());
    if (isOther()) package->GetBuffer()->Write(m_otherUserID.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&ArmoryLayer::httpResponseCallback));
}

void ArmoryLayer::sendUnloadArmoryReq() {
    // One byte more for the piece, which is sent counting from 1: index 0 goes out as 1.
    auto* package = NewRequest(kUnloadCommand, SessionFieldsBytes() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(static_cast<char>(m_selected + 1));
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&ArmoryLayer::httpResponseCallback));
}

void ArmoryLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    if (command == (isOther() ? kOtherArmoryAnswer : kOwnArmoryAnswer)) {
        if (status != 0) return;
        // When the reading fails nothing is redrawn and the selection stays where it was.
        if (!ReadArmory(*in, m_slots, m_bonus)) {
            AnswerCutShort(package, this);
            return;
        }
        printfArmoryInf();
        if (stage::Node* frame = getChildByTag(kSelectionTag)) frame->setPosition(slotPosition(kArmorySlots - 1));
        m_selected = kBadgeIndex;
    } else if (command == kUnloadAnswer) {
        if (status == 0) {
            // The slots are not changed here: the whole armory is asked for anew, so pictures and
            // bonuses follow the server's answer.
            showMessage(LoadString(kUnloadedText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendArmoryReq();
        } else {
            const std::string text = in->GetString();
            // The refusal's text comes from the answer itself, so it is shown only once it has
            // been read whole.
            if (AnswerCutShort(package, this)) return;
            showMessage(text.c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        }
    }
}
