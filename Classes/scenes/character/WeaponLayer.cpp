// The weapon screen: building, the list and the slots, the pop-up menu and commands 11, 30 and 32.
#include "scenes/character/WeaponLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <algorithm>
#include <string>

#include "data/GameData.h"
#include "data/HelpEnum.h"
#include "data/packConfiguration.h"
#include "data/weaponConfiguration.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/HunShiLayer.h"
#include "scenes/character/ItemGrid.h"
#include "scenes/character/RoleLinks.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/hub/MenuLayer.h"
#include "shell/App.h"
#include "shell/Singleton.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/MenuItemImage.h"
#include "stage/ui/ScrollView.h"

namespace {

// Shows the fighter's weapons in a scrolling row with the selected one's name, level, effect and
// two stone slots, and sends the list, upgrade and stone removal commands. Entering builds an
// empty screen and asks for the list; the answer replaces m_list and m_count and builds the whole
// screen again. Touches set m_selected and m_slot, which the pop-up menu's actions then work on.
// Upgrade and removal each go through a confirmation box, a request and httpResponseCallback,
// which changes the local list and labels without asking for the list again.
constexpr short kListAnswer = WeaponLayer::kListCommand + kGameAnswerOffset;
constexpr short kUpgradeAnswer = WeaponLayer::kUpgradeCommand + kGameAnswerOffset;
constexpr short kRemoveStoneAnswer = WeaponLayer::kRemoveStoneCommand + kGameAnswerOffset;

// Texts.
constexpr int kUpgradeQuestionText = 128;
constexpr int kUpgradedText = 130;
constexpr int kStoneTakenOutText = 145;
constexpr int kChooseSlotText = 146;
constexpr int kSlotEmptyText = 147;
constexpr int kTakeOutQuestionText = 144;
constexpr int kHintText = 314;
// What the upgrade's refusals say, by status (1 to 7).
constexpr int kUpgradeRefusalTexts[] = {28, 131, 133, 134, 129, 132, 135};

// The list: a window of 290 × 50 at (100, 600) onto places 60 points apart.
constexpr float kListX = 100, kListY = 600, kListWidth = 290, kListHeight = 50;
// Place i is centred at x = 25 + 60 * i inside the container, so place 2 lies at 145.
constexpr float kPlaceStep = 60, kFirstPlaceX = 25, kPlaceY = 25;
const stage::Vec2 kSlotAt[2] = {{125, 400}, {125, 300}};
const stage::Vec2 kSlotNameAt[2] = {{160, 415}, {160, 315}};
const stage::Vec2 kSlotDescriptionAt[2] = {{160, 385}, {160, 285}};
constexpr float kBadgeScale = 1.5f;
constexpr float kEffectWidth = 340, kSlotDescriptionWidth = 280;

const char* const kFont = kGameFont;
const char* const kEmptyPlace = "wenhao.png";


// Callers test the result for null, since the server may list a weapon id the table does not have.
const WeaponRecord* weaponRecord(int id) { return Singleton<weaponConfiguration>::getInstance()->getSysConf(id); }
const PackRecord* itemRecord(int id) { return Singleton<packConfiguration>::getInstance()->getSysConf(id); }

// The effect text gets two numbers, the value at this level and the base value. With base 10 and
// level 3 they are 10 + 2 * 3 = 16 and 10.
std::string effectText(const WeaponRecord& r, int level) {
    return SafeFormat(r.effect, {static_cast<long long>(r.base) + 2LL * level, static_cast<long long>(r.base)});
}

// Accepts a null label because addLabel returns null when a label cannot be created.
void setText(stage::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

// The item a pop-up button belongs to is held by the pop-up's menu, which the MenuLayer holds.
MenuLayer* menuLayerOf(stage::Ref* sender) {
    // Climbs two parents, from button to menu to MenuLayer. The result is null when the sender is
    // no node or does not sit in such a pop-up, and closeMenuLayer then does nothing.
    auto* item = dynamic_cast<stage::Node*>(sender);
    stage::Node* menu = item ? item->parent() : nullptr;
    return menu ? dynamic_cast<MenuLayer*>(menu->parent()) : nullptr;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

WeaponLayer* WeaponLayer::create() { return stage::createObject<WeaponLayer>(); }

bool WeaponLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start weapon");
    return true;
}

WeaponLayer::~WeaponLayer() { App::appLog("end weapon"); }

void WeaponLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again must neither rebuild the screen nor send the list command a second
    // time.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendWeaponReq();
}

// ---- Building ----------------------------------------------------------------------------------

stage::Label* WeaponLayer::addLabel(float size, stage::Vec2 at, float width) {
    // Long texts wrap within the parchment rather than run off its edge.
    stage::Label* label = stage::Label::create("", kFont, size, stage::Size(width, 0));
    if (!label) return nullptr;
    // Anchored at the left edge and mid-height, so a text grows to the right from the given point
    // whatever its length.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(at);
    label->setColor(kParchmentInk);
    addChild(label, 1);
    return label;
}

// Builds the whole screen from m_list and m_count. It runs once on entering and again after each
// complete list answer, so every node pointer kept in a member has to be reset or assigned anew
// here.
void WeaponLayer::loadGameResource() {
    removeAllChildren(true);
    // The nodes these members refer to have just been removed. While m_slotMenu is null, showSlot
    // and slotButton return early instead of touching the old menu.
    m_placeFrames.clear();
    m_slotMenu = nullptr;
    m_slot = 0;
    const stage::Size win = winSize();
    const float w = win.width;

    addChild(ComClass::getBgSprite(2, true, "title_01.png"));
    addFrameSprite(this, "Bg_weapon.png", {0.5f * w, 560});
    // The arrow picture points left; the right one is its mirror.
    addFrameSprite(this, "jiantou.png", {kListX - 22, kListY + kListHeight / 2});
    if (stage::Sprite* right =
            addFrameSprite(this, "jiantou.png", {kListX + kListWidth + 22, kListY + kListHeight / 2}))
        right->setFlipX(true);

    m_nameLabel = addLabel(w / 20, {100, 550}, 0);
    m_levelLabel = addLabel(w / 20, {300, 550}, 0);
    m_effectLabel = addLabel(w / 25, {100, 500}, kEffectWidth);
    for (int s = 0; s < 2; ++s) {
        m_slotName[s] = addLabel(w / 20, kSlotNameAt[s], 0);
        m_slotDescription[s] = addLabel(w / 25, kSlotDescriptionAt[s], kSlotDescriptionWidth);
    }

    // Reads m_list and m_count, so a new list must be stored before the screen is built.
    buildList();

    // The slot buttons start empty; the selected weapon's stones replace them.
    for (int s = 0; s < 2; ++s) addFrameSprite(this, "iconkuang.png", kSlotAt[s]);
    m_slotMenu = stage::Menu::create();
    m_slotMenu->setPosition(0, 0);
    for (int s = 0; s < 2; ++s) {
        stage::Sprite* image = frameSpriteOrPlaceholder(kEmptyPlace);
        // An empty sprite stands in for a missing picture, so that both slot buttons exist and
        // showSlot can give them an image later.
        if (!image) image = stage::Sprite::create();
        stage::MenuItemSprite* slot = stage::MenuItemSprite::create(
            image, nullptr, this, stage::menuHandler(&WeaponLayer::menuWeaponSelectCallback));
        // Slot 1 gets kSlot1Tag and slot 2 the tag after it; showSlot and slotButton find the
        // buttons by the same sum.
        slot->setTag(kSlot1Tag + s);
        slot->setPosition(kSlotAt[s]);
        m_slotMenu->addItem(slot);
    }
    addChild(m_slotMenu, 1, kSlotMenuTag);
    for (int s = 0; s < 2; ++s) {
        stage::Sprite* frame = frameSpriteOrNull("icon_kuang01.png");
        if (!frame) frame = stage::Sprite::create();
        frame->setPosition(kSlotAt[s]);
        frame->setVisible(false);
        addChild(frame, 2);
        m_slotFrame[s] = frame;
    }

    // The selection is dropped before the first weapon is shown. This must come after the labels
    // and the slot menu are built, because showWeapon writes into both and showSlot does nothing
    // without the menu.
    m_selected = -1;
    if (m_count > 0) showWeapon(0);

    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {w - 100, 36}, this,
                                        stage::menuHandler(&WeaponLayer::menubreakCallback), kBackButtonTag, true, 1,
                                        1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "caidan.png", {100, 36}, this,
                                        stage::menuHandler(&WeaponLayer::menustorageCallback), kMenuButtonTag, true, 1,
                                        1));
    if (stage::Label* hint = stage::Label::create(LoadText(kHintText), kFont, w / 20)) {
        hint->setPosition(240, 140);
        hint->setColor({255, 255, 0});
        addChild(hint, 1);
    }

    // CreateContextHelp takes no argument, so the help topic is stored in GameData before the
    // call.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpSkillWeapon);
    if (stage::Node* help = CreateContextHelp()) addChild(help);
}

// Builds one place per weapon, padded with empty places up to kMinPlaces and cut off at
// kMaxPlaces; weapons past that limit get no place.
void WeaponLayer::buildList() {
    m_places = std::min(std::max(m_count, kMinPlaces), kMaxPlaces);
    stage::Node* container = stage::Node::create();
    container->setAnchorPoint({0, 0});
    // The last place needs no gap after it, hence the 10 points less. Five places give 5 * 60 - 10
    // = 290, exactly the width of the window.
    container->setContentSize(stage::Size(static_cast<float>(m_places) * kPlaceStep - 10, kListHeight));
    MyMenu* menu = MyMenu::create();
    menu->setPosition(0, 0);
    // The same rectangle as the scroll view's below; the two have to be changed together.
    menu->setVisibleRect({kListX, kListY}, stage::Size(kListWidth, kListHeight));
    for (int i = 0; i < m_places; ++i) {
        const stage::Vec2 at(kFirstPlaceX + kPlaceStep * static_cast<float>(i), kPlaceY);
        addFrameSprite(container, "iconkuang.png", at);
        // Places past the owned weapons and weapons the table does not know both end up with the
        // placeholder icon.
        const WeaponRecord* record = i < m_count ? weaponRecord(m_list[static_cast<size_t>(i)].weaponId) : nullptr;
        stage::Sprite* icon = frameSpriteOrPlaceholder(record ? record->icon : kEmptyPlace);
        if (icon) {
            stage::MenuItemSprite* item = stage::MenuItemSprite::create(
                icon, nullptr, this, stage::menuHandler(&WeaponLayer::menuWeaponSelectCallback));
            // The tag is the index into m_list. The slot tags must stay outside the range of place
            // indexes, because menuWeaponSelectCallback serves both kinds of button and tests for
            // the slot tags first.
            item->setTag(i);
            item->setPosition(at);
            menu->addItem(item);
        }
        stage::Sprite* frame = frameSpriteOrNull("icon_kuang01.png");
        // A frame is stored for every place even when its picture is missing, so that
        // m_placeFrames[i] always belongs to place i.
        if (!frame) frame = stage::Sprite::create();
        frame->setPosition(at);
        // The first place starts framed, in step with loadGameResource, which shows weapon 0 when
        // there is one.
        frame->setVisible(i == 0);
        container->addChild(frame, 2);
        m_placeFrames.emplace_back(frame);
    }
    container->addChild(menu, 1);
    stage::ScrollView* view = stage::ScrollView::create(stage::Size(kListWidth, kListHeight), container);
    view->setDirection(stage::ScrollDirection::Horizontal);
    view->setPosition(kListX, kListY);
    view->setContainerSize(container->contentSize());
    view->setContentOffset({0, 0});
    addChild(view, 1, kListViewTag);
}

// ---- Showing a weapon and its slots ------------------------------------------------------------

void WeaponLayer::showSlot(int slot, int stoneId) {
    // Redraws one slot, numbered 1 or 2. Stone id 0, or an id the item table does not know, gives
    // the placeholder picture and empty texts. Only the display changes; m_list is left to the
    // caller.
    if (slot < 1 || slot > 2 || !m_slotMenu) return;
    auto* button = dynamic_cast<stage::MenuItemSprite*>(m_slotMenu->getChildByTag(kSlot1Tag + slot - 1));
    const PackRecord* stone = stoneId != 0 ? itemRecord(stoneId) : nullptr;
    stage::Sprite* image = frameSpriteOrPlaceholder(stone ? stone->icon : kEmptyPlace);
    if (!image) image = stage::Sprite::create();
    if (stone) {
        // A badge whose picture is missing is left out.
        if (stage::Sprite* badge = frameSpriteOrNull(frameNameWithNumber("number_0%d.png", stone->number))) {
            badge->setScale(kBadgeScale);
            // The position is in the picture's own coordinates, near its lower right corner: on a
            // picture 50 points wide, x is 42. As a child of the picture, the badge goes away with
            // it when the slot is redrawn.
            badge->setPosition(image->contentSize().width - 8, 7);
            image->addChild(badge);
        }
    }
    if (button) button->setNormalImage(image);
    setText(m_slotName[slot - 1], stone ? stone->name : "");
    setText(m_slotDescription[slot - 1], stone ? stone->description : "");
}

void WeaponLayer::clearWeaponLabels() {
    setText(m_nameLabel, "");
    setText(m_levelLabel, "");
    setText(m_effectLabel, "");
}

void WeaponLayer::showWeapon(int index) {
    // The index is not checked here; callers must pass one from 0 to m_count - 1.
    const WeaponInfo& weapon = m_list[static_cast<size_t>(index)];
    const WeaponRecord* record = weaponRecord(weapon.weaponId);
    // A weapon the table does not know is an empty place.
    if (!record) {
        // With no weapon selected, the pop-up menu and its commands stop at their
        // hasSelectedWeapon checks.
        m_selected = -1;
        clearWeaponLabels();
        return;
    }
    m_selected = index;
    setText(m_nameLabel, record->name);
    setText(m_levelLabel, "LV" + std::to_string(weapon.level));
    setText(m_effectLabel, effectText(*record, weapon.level));
    // Only filled slots are drawn, so the caller must have emptied both before; otherwise the
    // previous weapon's stone would stay visible in a slot that is empty here. A fresh build and
    // menuWeaponSelectCallback both see to that.
    for (int slot = 1; slot <= 2; ++slot)
        if (weapon.stoneInSlot(slot) != 0) showSlot(slot, weapon.stoneInSlot(slot));
}

// ---- Inspection --------------------------------------------------------------------------------

stage::Label* WeaponLayer::slotNameLabel(int slot) const {
    return slot == 1 || slot == 2 ? m_slotName[slot - 1] : nullptr;
}

stage::Label* WeaponLayer::slotDescriptionLabel(int slot) const {
    return slot == 1 || slot == 2 ? m_slotDescription[slot - 1] : nullptr;
}

// Returns null for an index without a place. The stored entry can also yield null, which is why
// the loops over m_placeFrames test each one.
stage::Node* WeaponLayer::placeSelectionFrame(int index) const {
    if (index < 0 || index >= static_cast<int>(m_placeFrames.size())) return nullptr;
    return m_placeFrames[static_cast<size_t>(index)].get();
}

stage::Node* WeaponLayer::slotSelectionFrame(int slot) const {
    return slot == 1 || slot == 2 ? m_slotFrame[slot - 1] : nullptr;
}

stage::MenuItemSprite* WeaponLayer::slotButton(int slot) const {
    if (!m_slotMenu || (slot != 1 && slot != 2)) return nullptr;
    return dynamic_cast<stage::MenuItemSprite*>(m_slotMenu->getChildByTag(kSlot1Tag + slot - 1));
}

// ---- Buttons -----------------------------------------------------------------------------------

void WeaponLayer::menuWeaponSelectCallback(stage::Ref* sender) {
    // Serves the weapon places and the two slot buttons, told apart by tag.
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int t = item->tag();
    for (stage::Node* frame : m_slotFrame)
        if (frame) frame->setVisible(false);
    // Touching a weapon also drops the chosen slot, so a removal after it first asks for a slot
    // again.
    m_slot = 0;
    if (t == kSlot1Tag || t == kSlot2Tag) {
        for (const auto& frame : m_placeFrames)
            if (stage::Node* f = frame.get()) f->setVisible(false);
        // Choosing a slot hides the frames of the places but keeps m_selected, since the menu's
        // actions need both the weapon and the slot.
        m_slot = t - kSlot1Tag + 1;
        if (stage::Node* frame = m_slotFrame[m_slot - 1]) frame->setVisible(true);
        return;
    }
    if (t < 0 || t >= m_places) return;
    // Both slots are emptied first because showWeapon draws only the stones that are there.
    showSlot(1, 0);
    showSlot(2, 0);
    if (t < m_count) {
        showWeapon(t);
    } else {
        // An empty place clears the selection, so no action can reach the weapon chosen before.
        m_selected = -1;
        clearWeaponLabels();
    }
    for (size_t i = 0; i < m_placeFrames.size(); ++i)
        if (stage::Node* f = m_placeFrames[i].get()) f->setVisible(static_cast<int>(i) == t);
}

void WeaponLayer::menustorageCallback(stage::Ref*) {
    // Without a selected weapon the menu does not open, as each of its actions needs one.
    if (!hasSelectedWeapon()) return;
    MenuLayer* menu = MenuLayer::create();
    if (!menu) return;
    menu->setItemNum(4);
    struct Action {
        const char* picture;
        stage::MenuHandler handler;
    };
    const Action actions[] = {
        {"upgrade.png", stage::menuHandler(&WeaponLayer::menuWeaponUpgradeCallback)},
        {"addhunshi.png", stage::menuHandler(&WeaponLayer::menuHunShiCallback)},
        {"removehunshi.png", stage::menuHandler(&WeaponLayer::menuRemoveHunshiCallback)},
    };
    for (const Action& a : actions)
        menu->setMenuItems(stage::MenuItemImage::createWithFrameNames(a.picture, a.picture, "", this, a.handler));
    addChild(menu, kMenuLayerZ);
}

void WeaponLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

void WeaponLayer::closeMenuLayer(stage::Ref* sender) {
    if (MenuLayer* menu = menuLayerOf(sender)) {
        // Kept to the end of the frame: its button's handler is still running.
        menu->retain();
        menu->autorelease();
        menu->removeFromParent(true);
    }
}

void WeaponLayer::menuWeaponUpgradeCallback(stage::Ref* sender) {
    // The pop-up is closed before anything else, so it is gone even when the action stops early.
    closeMenuLayer(sender);
    if (!hasSelectedWeapon()) return;
    // The question names the level to be reached: a weapon at level 4 asks about level 5.
    const int next = m_list[static_cast<size_t>(m_selected)].level + 1;
    const std::string question = SafeFormat(LoadText(kUpgradeQuestionText), {static_cast<long long>(next)});
    showMessage(question.c_str(), kMessageBoxChoice, this, stage::menuHandler(&WeaponLayer::msgWeaponUpgradeCallback),
                nullptr);
}

void WeaponLayer::msgWeaponUpgradeCallback(stage::Ref*) {
    // Checked again because the box is answered later than it was opened, and m_selected is about
    // to index the list.
    if (!hasSelectedWeapon()) return;
    const WeaponInfo& weapon = m_list[static_cast<size_t>(m_selected)];
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The request carries the target level, not the current one.
    sendWith(kUpgradeCommand, weapon.weaponId, nullptr, weapon.level + 1, 0);
}

void WeaponLayer::menuHunShiCallback(stage::Ref* sender) {
    closeMenuLayer(sender);
    if (!hasSelectedWeapon()) return;
    HunShiLayer* stones = HunShiLayer::create();
    if (!stones) return;
    // Slot 2 is passed on only if it was chosen; with no slot chosen the stone screen gets slot 1.
    stones->setWeaponID(m_list[static_cast<size_t>(m_selected)].weaponId, static_cast<char>(m_slot == 2 ? 2 : 1));
    Singleton<App>::getInstance()->replace(stones);
}

void WeaponLayer::menuRemoveHunshiCallback(stage::Ref* sender) {
    closeMenuLayer(sender);
    // Clears what an earlier removal left behind, so a stale stone or slot cannot be used if this
    // attempt stops at one of the messages below.
    m_pendingStone = 0;
    m_pendingSlot = 0;
    if (m_slot == 0) {
        showMessage(LoadText(kChooseSlotText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    // With no weapon selected the stone counts as 0, and the message for an empty slot is shown.
    const int stone = hasSelectedWeapon() ? m_list[static_cast<size_t>(m_selected)].stoneInSlot(m_slot) : 0;
    if (stone == 0) {
        showMessage(LoadText(kSlotEmptyText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    // Stone and slot are noted now because a later touch may change m_slot, while the request and
    // its answer must refer to the slot the question was about.
    m_pendingStone = stone;
    m_pendingSlot = m_slot;
    showMessage(LoadText(kTakeOutQuestionText).c_str(), kMessageBoxChoice, this,
                stage::menuHandler(&WeaponLayer::msgRemoveHunshiCallback), nullptr);
}

void WeaponLayer::msgRemoveHunshiCallback(stage::Ref*) {
    if (!hasSelectedWeapon() || m_pendingStone == 0) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendWith(kRemoveStoneCommand, m_list[static_cast<size_t>(m_selected)].weaponId, &m_pendingStone, 0, m_pendingSlot);
}

// ---- Commands ----------------------------------------------------------------------------------

void WeaponLayer::sendWith(short command, int weaponId, const int* stoneId, int level, int slot) {
    // The size has to agree with the writes below. With a four-byte int, an upgrade adds 4 + 1 = 5
    // bytes and a removal 4 + 4 + 1 = 9.
    auto* package = NewRequest(command, SessionFieldsBytes() + (command != kListCommand ? sizeof weaponId : 0) +
                                            (command == kUpgradeCommand ? 1 : 0) +
                                            (command == kRemoveStoneCommand && stoneId ? sizeof *stoneId + 1 : 0));
    WriteBuffer* out = package->GetBuffer();
    WriteSessionFields(out);
    if (command != kListCommand) out->Write(weaponId);
    if (command == kUpgradeCommand) out->Write(static_cast<char>(level));
    if (command == kRemoveStoneCommand && stoneId) {
        out->Write(*stoneId);
        out->Write(static_cast<char>(slot));
    }
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&WeaponLayer::httpResponseCallback));
}

void WeaponLayer::sendWeaponReq() { sendWith(kListCommand, 0, nullptr, 0, 0); }

void WeaponLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The overlay is taken down before any early return, so a failed answer does not leave the
    // screen waiting.
    hideWaiting();
    // When the error handler returns true the answer is finished with, and the package is not
    // read.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status != 0) return;
        // Read into a local list first, so an answer that breaks off leaves the list on screen as
        // it was.
        std::vector<WeaponInfo> list;
        const int count = ReadWeaponList(*package->GetBuffer(), list);
        if (AnswerCutShort(package, this)) return;
        m_list = std::move(list);
        m_count = count;
        // The rebuild follows the two assignments because it reads both. It also selects the first
        // weapon again and drops the chosen slot.
        loadGameResource();
    } else if (command == kUpgradeAnswer) {
        if (status == 0) {
            if (!hasSelectedWeapon()) return;
            WeaponInfo& weapon = m_list[static_cast<size_t>(m_selected)];
            // The new level is not read from the answer; the local one is raised by one, as the
            // request asked.
            weapon.level += 1;
            setText(m_levelLabel, "LV" + std::to_string(weapon.level));
            if (const WeaponRecord* record = weaponRecord(weapon.weaponId))
                setText(m_effectLabel, effectText(*record, weapon.level));
            const std::string text = (m_nameLabel ? m_nameLabel->string() : std::string()) + LoadText(kUpgradedText);
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status >= 1 && status <= 7) {
            // The status is at least 1 and the table starts at 0: status 1 shows text 28 and
            // status 7 text 135. The range test above keeps the index inside the table.
            showMessage(LoadText(kUpgradeRefusalTexts[status - 1]).c_str(), kMessageBoxSuccess, nullptr, nullptr,
                        nullptr);
        }
    } else if (command == kRemoveStoneAnswer) {
        // A refusal, or an answer with no removal pending, changes nothing and shows no message.
        if (status != 0 || m_pendingSlot == 0) return;
        // The list is changed along with the display; otherwise choosing the weapon again would
        // bring the removed stone back.
        if (hasSelectedWeapon()) m_list[static_cast<size_t>(m_selected)].setStoneInSlot(m_pendingSlot, 0);
        showSlot(m_pendingSlot, 0);
        m_pendingStone = 0;
        m_pendingSlot = 0;
        showMessage(LoadText(kStoneTakenOutText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    } else {
        App::appLog("Response: kResponseCodeOk");
    }
}
