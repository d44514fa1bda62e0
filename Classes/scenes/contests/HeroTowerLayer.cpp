// The hero tower's selection screen: building, selection, entering and commands 250 and 251.
#include "scenes/contests/HeroTowerLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/contests/InTowerLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// An answer's number is its command plus the offset; httpResponseCallback compares these two with
// the package's command.
constexpr short kTowersAnswer = HeroTowerLayer::kTowersCommand + kGameAnswerOffset;
constexpr short kEnterAnswer = HeroTowerLayer::kEnterCommand + kGameAnswerOffset;

// Texts.
constexpr int kEntryText = 169;
constexpr int kFreeText = 170;
constexpr int kGoldText = 25;
constexpr int kFirstTowerLines[2] = {171, 172};
constexpr int kSecondTowerLines[2] = {173, 174};
constexpr int kAboutText = 175;
constexpr int kValueText = 176;
constexpr int kWarningText = 177;
constexpr int kPriceQuestionText = 178;

const char* const kFont = kGameFont;
constexpr float kFontSize = 24;
constexpr stage::Color3B kCaptionColor{255, 222, 123};
constexpr stage::Color3B kPriceColor{88, 226, 104};
constexpr stage::Color3B kValueColor{255, 90, 0};
constexpr stage::Color3B kWarningColor{255, 0, 0};


// The anchor defaults to the centre; left- or right-aligned lines pass their own. Null comes back
// when the label can't be made, so a caller that keeps the pointer must test it before use.
stage::Label* addLabel(stage::Node* parent, const std::string& text, stage::Vec2 at, stage::Color3B color,
                       stage::Vec2 anchor = {0.5f, 0.5f}) {
    stage::Label* label = stage::Label::create(text, kFont, kFontSize);
    if (!label) return nullptr;
    label->setColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

// A price of 0 reads as the free text; any other is the number with the gold text joined on
// directly, so a space would have to come from the text itself.
std::string priceLine(const TowerInfo& tower) {
    return tower.entryPrice == 0 ? LoadText(kFreeText) : std::to_string(tower.entryPrice) + LoadText(kGoldText);
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

HeroTowerLayer* HeroTowerLayer::create() { return stage::createObject<HeroTowerLayer>(); }

bool HeroTowerLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish,start hero tower");
    return true;
}

HeroTowerLayer::~HeroTowerLayer() { App::appLog("end hero tower"); }

// The screen is built once with no towers, so panels and buttons already stand while the list is
// awaited. The flag keeps a later return to the stage from building and asking again.
void HeroTowerLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendHeroTowerReq();
}

// ---- Building ----------------------------------------------------------------------------------

void HeroTowerLayer::loadGameResource() {
    // This runs on entering and again after each tower list, so everything is removed first;
    // otherwise the second run would stack a second set of children on the first.
    removeAllChildren(true);
    // The old glows have just left the screen. Their pointers are cleared here because a glow
    // whose image isn't found is not assigned again below and would keep a stale address.
    m_glows[0] = m_glows[1] = nullptr;
    const float W = winSize().width;
    const int count = static_cast<int>(m_towers.size());
    addChild(ComClass::getBgSprite(1, false, "title_11.png"));

    // The two panels; a tower's price line only when the list has that tower.
    struct Panel {
        const char* background;
        const char* label;
        float x, labelY;
        const int* lines;
    };
    const Panel panels[2] = {{"HeroTowerBg.png", "HeroTowerlabel.png", 90, 630, kFirstTowerLines},
                             {"warlordBg.png", "warlordlabel.png", 310, 635, kSecondTowerLines}};
    for (int k = 0; k < 2; ++k) {
        const Panel& p = panels[k];
        addFrameSprite(this, p.background, {p.x, 620});
        addFrameSprite(this, p.label, {p.x, p.labelY});
        const float textX = p.x + 105;
        addLabel(this, LoadText(kEntryText), {textX, 670}, kCaptionColor);
        // Before the list arrives the count is 0 and neither panel gets a price. With one tower
        // only panel 0 does, which also keeps the index within the list.
        if (k < count) addLabel(this, priceLine(m_towers[static_cast<size_t>(k)]), {textX, 640}, kPriceColor);
        addLabel(this, LoadText(p.lines[0]), {textX, 610}, kValueColor);
        addLabel(this, LoadText(p.lines[1]), {textX, 580}, kValueColor);
    }

    // The tower pictures and their glows; the first glow shows until another tower is touched.
    stage::Menu* pictures = stage::Menu::create();
    pictures->setPosition(0, 0);
    const char* const pictureNames[2] = {"HeroTower.png", "warlord.png"};
    const char* const glowNames[2] = {"HeroTowershine.png", "warlordshine.png"};
    const float pictureX[2] = {105, 345};
    for (int k = 0; k < 2; ++k) {
        if (stage::Sprite* picture = frameSpriteOrPlaceholder(pictureNames[k])) {
            stage::MenuItemSprite* item = stage::MenuItemSprite::create(
                picture, nullptr, this, stage::menuHandler(&HeroTowerLayer::menuSelectCallback));
            // menuSelectCallback uses this tag both to choose the glow and as the index into
            // m_towers, so the tags must agree with the order of the towers in the list.
            item->setTag(k == 0 ? kFirstTowerTag : kSecondTowerTag);
            item->setPosition(pictureX[k], 355);
            pictures->addItem(item);
        }
    }
    addChild(pictures);
    for (int k = 0; k < 2; ++k) {
        if (stage::Sprite* glow = frameSpriteOrNull(glowNames[k])) {
            glow->setPosition(pictureX[k], 355);
            // Lighting the first glow matches the selection of row 0 that httpResponseCallback
            // makes before it rebuilds the screen.
            glow->setVisible(k == 0);
            glow->setTag(k == 0 ? kFirstGlowTag : kSecondGlowTag);
            addChild(glow);
            m_glows[k] = glow;
        }
    }

    addLabel(this, LoadText(kAboutText), {25, 150}, stage::colors::white, {0, 0.5f});
    addLabel(this, LoadText(kValueText), {25, 105}, stage::colors::white, {0, 0.5f});
    const bool selected = hasSelection();
    // Without a selection the two labels are still made, but empty, so that a later touch on a
    // picture only has to change their strings.
    const TowerInfo* tower = selected ? &m_towers[static_cast<size_t>(m_selectedTower)] : nullptr;
    m_descriptionLabel = addLabel(this, tower ? tower->description : "", {190, 150}, kValueColor, {0, 0.5f});
    m_valueLabel = addLabel(this, tower ? std::to_string(tower->towerValue) : "", {240, 105}, kValueColor, {0, 0.5f});
    addLabel(this, LoadText(kWarningText), {W - 25, 105}, kWarningColor, {1, 0.5f});

    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    if (stage::MenuItemSprite* enter = ComClass::getMenuItemSprite(
            1, "comein.png", this, stage::menuHandler(&HeroTowerLayer::menuComeInTowerCallback))) {
        enter->setPosition(90, 36);
        buttons->addItem(enter);
    }
    if (stage::MenuItemSprite* back = ComClass::getMenuItemSprite(
            1, "fanhui.png", this, stage::menuHandler(&HeroTowerLayer::menubreakCallback))) {
        back->setPosition(W - 90, 36);
        buttons->addItem(back);
    }
    addChild(buttons);

    Singleton<GameData>::getInstance()->setWitchHelp(kHelpTower);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// ---- Buttons -----------------------------------------------------------------------------------

void HeroTowerLayer::menuSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int i = item->tag();
    // The selection is dropped before the index is checked, so a picture with no tower behind it
    // leaves -1 and the enter button then does nothing.
    m_selectedTower = -1;
    for (int k = 0; k < 2; ++k)
        if (m_glows[k]) m_glows[k]->setVisible(false);
    if (stage::Node* glow = m_glows[i == kFirstTowerTag ? 0 : 1]) glow->setVisible(true);
    // With one tower in the list, index 1 stops here: its glow is lit, but nothing is selected.
    if (i < 0 || i >= static_cast<int>(m_towers.size())) return;
    m_selectedTower = i;
    const TowerInfo& tower = m_towers[static_cast<size_t>(i)];
    if (m_descriptionLabel) m_descriptionLabel->setString(tower.description);
    if (m_valueLabel) m_valueLabel->setString(std::to_string(tower.towerValue));
}

// The price question appears only when the tower asks for it and the price isn't 0; a free tower
// is entered at once even with askPrice 1. Entering directly sends 0 as the confirmed byte, while
// the question's handler sends 1.
void HeroTowerLayer::menuComeInTowerCallback(stage::Ref*) {
    if (!hasSelection()) return;
    const TowerInfo& tower = m_towers[static_cast<size_t>(m_selectedTower)];
    if (tower.askPrice == 1 && tower.entryPrice != 0) {
        const std::string question = SafeFormat(LoadString(kPriceQuestionText), {tower.entryPrice});
        showMessage(question.c_str(), kMessageBoxChoice, this,
                    stage::menuHandler(&HeroTowerLayer::msgComeInTowerCallback), nullptr);
        return;
    }
    sendComeInReq(0);
}

void HeroTowerLayer::msgComeInTowerCallback(stage::Ref*) { sendComeInReq(1); }

void HeroTowerLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

void HeroTowerLayer::sendHeroTowerReq() {
    auto* package = NewRequest(kTowersCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&HeroTowerLayer::httpResponseCallback));
}

// The selection is tested here again because the call may come from the message box, some time
// after menuComeInTowerCallback made its own test.
void HeroTowerLayer::sendComeInReq(int confirmed) {
    if (!hasSelection()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The size must equal what is written below: the session fields, the tower id and two single
    // bytes. A field added to the request has to be added to this sum as well.
    auto* package = NewRequest(
        kEnterCommand, SessionFieldsBytes() + sizeof m_towers[static_cast<size_t>(m_selectedTower)].towerId + 2);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_towers[static_cast<size_t>(m_selectedTower)].towerId);
    package->GetBuffer()->Write(static_cast<char>(confirmed));
    package->GetBuffer()->Write(static_cast<char>(0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&HeroTowerLayer::httpResponseCallback));
}

// The text is read first and tested afterwards, so a message that was cut short is not shown.
void HeroTowerLayer::showServerText(RecvPackage* package) {
    const std::string text = package->GetBuffer()->GetString();
    if (AnswerCutShort(package, this)) return;
    showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
}

// The overlay goes first, so no early return can leave it covering the screen. The error handler
// comes before any use of the package; when it returns true, the answer has been dealt with and
// nothing is read.
void HeroTowerLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    // For both commands the statuses 1 to 6 carry a text to show, and only 0 carries data for the
    // branches below.
    if (status >= 1 && status <= 6 && (command == kTowersAnswer || command == kEnterAnswer)) {
        showServerText(package);
    } else if (command == kTowersAnswer && status == 0) {
        // The list is read into a local vector, so a cut-short answer leaves the present towers
        // and selection untouched.
        std::vector<TowerInfo> read;
        ReadTowerList(*in, read);
        if (AnswerCutShort(package, this)) return;
        m_towers = std::move(read);
        // An empty list selects nothing, so entering does nothing.
        m_selectedTower = m_towers.empty() ? -1 : 0;
        // The rebuild must follow the two assignments above, as it takes the prices, description
        // and value from them.
        loadGameResource();
    } else if (command == kEnterAnswer && status == 0 && hasSelection()) {
        // These five reads follow the order of the answer: floor, three lines, number. All are
        // finished before the test for a cut-short answer, so no screen opens on half-read values.
        const int floor = in->GetInt();
        const std::string line1 = in->GetString();
        const std::string line2 = in->GetString();
        const std::string line3 = in->GetString();
        const int number = in->GetInt();
        if (AnswerCutShort(package, this)) return;
        {
            InTowerLayer* inside = InTowerLayer::create();
            if (inside) {
                // The tower id isn't among the values read, so it comes from the selected row;
                // that is why this branch requires a selection.
                inside->setParameter(m_towers[static_cast<size_t>(m_selectedTower)].towerId, floor, line1, line2, line3,
                                     number);
                Singleton<App>::getInstance()->replace(inside);
            }
        }
    }
    // An answer that no branch takes, such as one with status 7, changes nothing and just reaches
    // this log line.
    App::appLog("Response: kResponseCodeOk");
}
