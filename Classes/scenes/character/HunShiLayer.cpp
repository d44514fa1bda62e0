// The soul-stone screen: building, the grid, and commands 16, 31 and 33.
#include "scenes/character/HunShiLayer.h"

#include "data/GameData.h"
#include "data/HelpEnum.h"
#include "data/packConfiguration.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/character/RoleLinks.h"
#include "scenes/character/WeaponLayer.h"
#include "shell/App.h"
#include "shell/Singleton.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"
#include "stage/ui/ScrollView.h"

namespace {

// Entering the screen draws an empty grid and requests the list; the answer replaces m_list and
// m_count and the whole screen is drawn anew. Taps on the grid set m_selected, and both the set
// and the combine command read it at the moment they are sent. A successful set leaves for the
// weapon screen, while a successful combine shows a message whose OK requests the list again.
// setWeaponID has to come before the set button can send anything, because m_weaponId starts at
// -1.
constexpr short kListAnswer = HunShiLayer::kListCommand + kGameAnswerOffset;
// Answers carry the command plus the offset: 31 comes back as 1031, 33 as 1033.
constexpr short kSetStoneAnswer = HunShiLayer::kSetStoneCommand + kGameAnswerOffset;
constexpr short kCombineAnswer = HunShiLayer::kCombineCommand + kGameAnswerOffset;

// Texts.
constexpr int kBusyText = 28;
constexpr int kCombineQuestionText = 136;
constexpr int kCombinedText = 139;
constexpr float kDescriptionWidth = 280;

const char* const kFont = kGameFont;

const PackRecord* itemRecord(int id) { return Singleton<packConfiguration>::getInstance()->getSysConf(id); }

// The label pointers are null until loadGameResource has run, hence the check.
void setText(stage::Label* label, const std::string& text) {
    if (label) label->setString(text);
}

// What a refusal of command 31 or 33 says, or 0 for nothing.
int setStoneRefusalText(int status) {
    switch (status) {
    case 1: return kBusyText;
    case 2: return 141;
    case 3: return 142;
    case 6: return 143;
    default: return 0; // 4, 5 and any other: nothing shown
    }
}

int combineRefusalText(int status) {
    switch (status) {
    case 1: return kBusyText;
    case 2: return 137;
    // The texts do not run on with the statuses: 139 is the success message, so status 4 continues
    // at 140.
    case 3: return 138;
    case 4: return 140;
    default: return 0;
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

HunShiLayer* HunShiLayer::create() { return stage::createObject<HunShiLayer>(); }

bool HunShiLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start soul stones");
    return true;
}

HunShiLayer::~HunShiLayer() { App::appLog("end soul stones"); }

// The cast keeps m_slot within 0 to 255; a char of -1 is held as 255, the same as the initial
// value. send casts it back to the one byte it came from.
void HunShiLayer::setWeaponID(int weaponId, char slot) {
    m_weaponId = weaponId;
    m_slot = static_cast<unsigned char>(slot);
}

void HunShiLayer::onEnter() {
    BaseLayer::onEnter();
    // Coming back onto the stage must neither rebuild the screen nor request the list a second
    // time.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendHunShiReq();
}

// ---- Building ----------------------------------------------------------------------------------

void HunShiLayer::loadGameResource() {
    // The old labels and grid go here, so both label pointers have to be set again below before
    // any text is written through them.
    removeAllChildren(true);
    const float w = stage::Director::instance().winSize().width;

    addChild(ComClass::getBgSprite(2, true, "title_08.png"));
    addFrameSprite(this, "Bg_weapon.png", {0.5f * w, 380});
    m_nameLabel = stage::Label::create("", kFont, w / 20);
    m_nameLabel->setAnchorPoint({0, 0.5f});
    m_nameLabel->setPosition(100, 350);
    m_nameLabel->setColor(kParchmentInk);
    addChild(m_nameLabel, 1);
    m_descriptionLabel = stage::Label::create("", kFont, w / 25, stage::Size(kDescriptionWidth, 0));
    m_descriptionLabel->setAnchorPoint({0, 0.5f});
    m_descriptionLabel->setPosition(100, 310);
    m_descriptionLabel->setColor(kParchmentInk);
    addChild(m_descriptionLabel, 1);

    m_places = ItemGrid::placesFor(m_count);
    std::vector<ItemGrid::Entry> entries;
    // A stone unknown to the item table still gets an entry, with a null record. Skipping it would
    // shift later stones, and a tapped place would no longer match its index in m_list.
    for (const HunShiInfo& stone : m_list) entries.push_back({itemRecord(stone.itemId), stone.quantity});
    stage::ScrollView* view = ItemGrid::createView(kGridContainerTag);
    addChild(view, 1, kGridViewTag);
    m_grid.build(view, kGridContainerTag, m_places, entries, this,
                 stage::menuHandler(&HunShiLayer::menuHunshiSelectCallback), false);
    // Place 0 is highlighted even when the list is empty, but m_selected stays -1 then. The reset
    // also drops an index that belonged to the previous list, and the count check keeps showStone
    // from reading m_list[0] of an empty list.
    m_grid.select(0);
    m_selected = -1;
    if (m_count > 0) showStone(0);

    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    struct Button {
        const char* picture;
        stage::Vec2 at;
        int tag;
        stage::MenuHandler handler;
    };
    const Button list[] = {
        {"it_weap039.png", {130, 155}, kSetButtonTag, stage::menuHandler(&HunShiLayer::menuUseHunShiCallback)},
        {"it_weap029.png", {w - 130, 155}, kCombineButtonTag, stage::menuHandler(&HunShiLayer::menuHeHunShiCallback)},
    };
    for (const Button& b : list) {
        stage::MenuItemImage* item =
            stage::MenuItemImage::createWithFrameNames(b.picture, b.picture, "", this, b.handler);
        if (!item) continue;
        item->setTag(b.tag);
        item->setPosition(b.at);
        buttons->addItem(item);
    }
    addChild(buttons, 1);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {w - 100, 36}, this,
                                        stage::menuHandler(&HunShiLayer::menubreakCallback), kBackButtonTag, true, 1,
                                        1));

    Singleton<GameData>::getInstance()->setWitchHelp(kHelpSkillWeapon);
    if (stage::Node* help = CreateContextHelp()) addChild(help);
}

// The index must lie within 0 to m_count - 1; it is not checked here. For an unknown stone the
// labels are left untouched, so callers come with blank ones.
void HunShiLayer::showStone(int index) {
    const PackRecord* record = itemRecord(m_list[static_cast<size_t>(index)].itemId);
    // A stone the item table does not know is an empty place.
    if (!record) {
        m_selected = -1;
        return;
    }
    m_selected = index;
    setText(m_nameLabel, record->name);
    setText(m_descriptionLabel, record->description);
}

// ---- Buttons -----------------------------------------------------------------------------------

void HunShiLayer::menuHunshiSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int t = item->tag();
    if (t < 0 || t >= m_places) return;
    setText(m_nameLabel, "");
    setText(m_descriptionLabel, "");
    m_selected = -1;
    // Places past the list can be tapped too. With 3 stones in 20 places, a tap on place 7 leaves
    // the labels blank and m_selected at -1, yet highlights place 7.
    if (t < m_count) showStone(t);
    m_grid.select(t);
}

void HunShiLayer::menuUseHunShiCallback(stage::Ref*) {
    if (!hasSelectedStone() || m_weaponId == -1) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    send(kSetStoneCommand, true);
}

void HunShiLayer::menuHeHunShiCallback(stage::Ref*) {
    if (!hasSelectedStone()) return;
    showMessage(LoadText(kCombineQuestionText).c_str(), kMessageBoxChoice, this,
                stage::menuHandler(&HunShiLayer::msgHeHunShiCallback), nullptr);
}

void HunShiLayer::msgHeHunShiCallback(stage::Ref*) {
    // The question stood open in between, so the selection is checked again; send indexes m_list
    // with it unchecked.
    if (!hasSelectedStone()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    send(kCombineCommand, false);
}

void HunShiLayer::msgHeHunShiSuccessCallback(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendHunShiReq();
}

void HunShiLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(WeaponLayer::create()); }

// ---- Commands ----------------------------------------------------------------------------------

void HunShiLayer::send(short command, bool withWeapon) {
    // The size announced must equal what is written below. With 4-byte ints, command 31 adds 4 + 4
    // + 1 = 9 bytes to the session fields, command 33 adds 4 and command 16 none.
    auto* package =
        NewRequest(command, SessionFieldsBytes() + (command == kListCommand
                                                        ? 0
                                                        : sizeof m_list[static_cast<size_t>(m_selected)].itemId +
                                                              (withWeapon ? sizeof m_weaponId + 1 : 0)));
    WriteBuffer* out = package->GetBuffer();
    WriteSessionFields(out);
    if (command != kListCommand) {
        // The order of the fields is weapon, stone, slot; the slot goes out as a single byte.
        if (withWeapon) out->Write(m_weaponId);
        out->Write(m_list[static_cast<size_t>(m_selected)].itemId);
        if (withWeapon) out->Write(static_cast<char>(m_slot));
    }
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&HunShiLayer::httpResponseCallback));
}

void HunShiLayer::sendHunShiReq() { send(kListCommand, false); }

void HunShiLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The overlay goes before anything is judged, so errors and refusals do not leave it standing.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status != 0) return;
        // Reading into a local list leaves m_list and m_count as they were when the answer turns
        // out to be cut short.
        std::vector<HunShiInfo> list;
        const int count = ReadHunShiList(*package->GetBuffer(), list);
        if (AnswerCutShort(package, this)) return;
        m_list = std::move(list);
        // The count must change together with the list, since hasSelectedStone trusts it as the
        // bound for indexing m_list.
        m_count = count;
        loadGameResource();
    } else if (command == kSetStoneAnswer) {
        if (status == 0) {
            Singleton<App>::getInstance()->replace(WeaponLayer::create());
        } else if (const int text = setStoneRefusalText(status)) {
            showMessage(LoadText(text).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    } else if (command == kCombineAnswer) {
        if (status == 0) {
            // The stones held have changed on the server, so the message's OK leads to a new list
            // request instead of a local correction.
            showMessage(LoadText(kCombinedText).c_str(), kMessageBoxSuccess, this,
                        stage::menuHandler(&HunShiLayer::msgHeHunShiSuccessCallback), nullptr);
        } else if (const int text = combineRefusalText(status)) {
            showMessage(LoadText(text).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    } else {
        App::appLog("Response: kResponseCodeOk");
    }
}
