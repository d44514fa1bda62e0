// Inside a hero tower: building, the floor fight, the reward and commands 251 .. 253.
#include "scenes/contests/InTowerLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/contests/ContestFight.h"
#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// An answer carries its command's number plus kGameAnswerOffset, so the request 251 comes back as
// 1251. httpResponseCallback tells the three answers apart by these values.
constexpr short kEnterAnswer = InTowerLayer::kEnterCommand + kGameAnswerOffset;
constexpr short kFightAnswer = InTowerLayer::kFightCommand + kGameAnswerOffset;
constexpr short kAwardAnswer = InTowerLayer::kAwardCommand + kGameAnswerOffset;

// Texts.
constexpr int kCaptions[] = {179, 202, 180, 181};
// One height for each entry of kCaptions, since the building loop runs over kCaptions and indexes
// both arrays. Each value label sits 40 below its caption: the caption at 660 belongs to the value
// at 620, and the last one at 420 to the value at 380.
constexpr float kCaptionY[] = {660, 580, 500, 420};
constexpr int kRulesText = 182;
constexpr int kHintText = 183;
constexpr int kFloorWonText = 197;
constexpr int kCollectQuestionText = 198;
constexpr int kFloorLostText = 199;
constexpr int kCollectedText = 200;

const char* const kFont = kGameFont;
constexpr float kFontSize = 24;
constexpr stage::Color3B kValueColor{255, 97, 0};


// With the default anchor, `at` is the middle of the text's left edge, so captions and values line
// up on x = 40. Returns null when the label can't be created, and the callers that keep the
// pointer have to allow for that.
stage::Label* addLabel(stage::Node* parent, const std::string& text, stage::Vec2 at, stage::Color3B color,
                       float size = kFontSize, stage::Size box = {}, stage::Vec2 anchor = {0, 0.5f}) {
    stage::Label* label = stage::Label::create(text, kFont, size, box);
    if (!label) return nullptr;
    label->setColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

InTowerLayer* InTowerLayer::create() { return stage::createObject<InTowerLayer>(); }

bool InTowerLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish,start in tower");
    return true;
}

InTowerLayer::~InTowerLayer() { App::appLog("end in tower"); }

// Works both before and after the screen is built. Before, the labels are still null and only the
// fields are stored, for loadGameResource to show later; afterwards, as on a refresh, the new
// values appear at once. The tower id picks pictures only while building, so passing a different
// one later would not change them.
void InTowerLayer::setParameter(int towerId, int floor, const std::string& line1, const std::string& line2,
                                const std::string& line3, int number) {
    m_towerId = towerId;
    m_floor = floor;
    m_infoLine1 = line1;
    m_infoLine2 = line2;
    m_infoLine3 = line3;
    m_infoNumber = number;
    showLabels();
}

// Coming back to the stage keeps the screen as it was. No request is sent here, because the values
// already came in through setParameter.
void InTowerLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
}

// ---- Building ----------------------------------------------------------------------------------

void InTowerLayer::loadGameResource() {
    // This also destroys the labels that the members point to, so all five pointers must be
    // assigned again below before showLabels uses them.
    removeAllChildren(true);
    const float W = winSize().width;
    addChild(ComClass::getBgSprite(1, false, "title_11.png"));
    for (size_t k = 0; k < std::size(kCaptions); ++k)
        addLabel(this, LoadText(kCaptions[k]), {40, kCaptionY[k]}, stage::colors::white);
    addLabel(this, LoadText(kRulesText), {40, 270}, stage::colors::white, kFontSize, stage::Size(430, 0));
    addLabel(this, LoadText(kHintText), {40, 180}, stage::colors::white);

    // Only id 2 gets the warlord pictures; id 1 and any other value get the hero tower's.
    const bool warlord = m_towerId == 2;
    addFrameSprite(this, warlord ? "warlordBg.png" : "HeroTowerBg.png", {415, 620});
    addFrameSprite(this, "C_levelBg.png", {415, 610});
    addFrameSprite(this, warlord ? "warlord.png" : "HeroTower.png", {276, 510});

    // The value labels start empty and are filled by the showLabels call below, so that building
    // and refreshing share one way of writing them.
    m_lineLabels[0] = addLabel(this, "", {40, 620}, kValueColor);
    m_lineLabels[1] = addLabel(this, "", {40, 540}, kValueColor);
    m_lineLabels[2] = addLabel(this, "", {40, 460}, kValueColor);
    m_numberLabel = addLabel(this, "", {40, 380}, kValueColor);
    m_floorLabel = addLabel(this, "", {415, 650}, kValueColor, 48, {}, {0.5f, 0.5f});
    showLabels();

    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    struct Button {
        const char* picture;
        float x;
        int tag;
        stage::MenuHandler handler;
    };
    const Button list[] = {
        {"makewar.png", 90, kFightTag, stage::menuHandler(&InTowerLayer::menuMakeWarCallback)},
        {"award.png", W / 2, kAwardTag, stage::menuHandler(&InTowerLayer::menuAwardCallback)},
        {"fanhui.png", W - 90, kBackTag, stage::menuHandler(&InTowerLayer::menubreakCallback)},
    };
    // A button whose item can't be created is left out, and the others are still added.
    for (const Button& b : list) {
        if (stage::MenuItemSprite* item = ComClass::getMenuItemSprite(1, b.picture, this, b.handler)) {
            item->setTag(b.tag);
            item->setPosition(b.x, 36);
            buttons->addItem(item);
        }
    }
    addChild(buttons);

    // ClassifyHelp::create takes no argument, so the topic is passed through GameData and has to
    // be set first.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpTower);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// Copies the stored fields into the labels. The null tests cover both a call before the screen is
// built and a label that could not be created.
void InTowerLayer::showLabels() {
    if (m_lineLabels[0]) m_lineLabels[0]->setString(m_infoLine1);
    if (m_lineLabels[1]) m_lineLabels[1]->setString(m_infoLine2);
    if (m_lineLabels[2]) m_lineLabels[2]->setString(m_infoLine3);
    if (m_numberLabel) m_numberLabel->setString(std::to_string(m_infoNumber));
    if (m_floorLabel) m_floorLabel->setString(std::to_string(m_floor));
}

// ---- Buttons -----------------------------------------------------------------------------------

void InTowerLayer::menuMakeWarCallback(stage::Ref*) {
    // One floor fight at a time: a second press before the answer sends nothing.
    if (m_fightPending) return;
    // Set before sending and cleared by httpResponseCallback for whatever comes back, so a failed
    // request does not block the button for good.
    m_fightPending = true;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The size is stated up front and must match what is written below: the session fields and
    // then the tower id.
    auto* package = NewRequest(kFightCommand, SessionFieldsBytes() + sizeof m_towerId);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_towerId);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&InTowerLayer::httpResponseCallback));
}

// Only the OK has a handler; declining the box sends nothing.
void InTowerLayer::menuAwardCallback(stage::Ref*) {
    showMessage(LoadText(kCollectQuestionText).c_str(), kMessageBoxChoice, this,
                stage::menuHandler(&InTowerLayer::msgAwardCallback), nullptr);
}

void InTowerLayer::msgAwardCallback(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    auto* package = NewRequest(kAwardCommand, SessionFieldsBytes() + sizeof m_towerId);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_towerId);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&InTowerLayer::httpResponseCallback));
}

// Ignores its sender, which is why message boxes can use it as their OK handler too. The selection
// screen is a new one, so it asks the server for its towers again.
void InTowerLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(HeroTowerLayer::create()); }

// ---- Commands ----------------------------------------------------------------------------------

void InTowerLayer::sendComeInReq() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // Two chars follow the tower id, hence the + 2. Both are written as 0, and the order of the
    // writes is the order of the fields in the request.
    auto* package = NewRequest(kEnterCommand, SessionFieldsBytes() + sizeof m_towerId + 2);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_towerId);
    package->GetBuffer()->Write(static_cast<char>(0));
    package->GetBuffer()->Write(static_cast<char>(0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&InTowerLayer::httpResponseCallback));
}

// Reads the text first and then checks that the answer held all of it, so a truncated text never
// reaches the message box.
void InTowerLayer::showServerText(RecvPackage* package) {
    const std::string text = package->GetBuffer()->GetString();
    if (AnswerCutShort(package, this)) return;
    showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
}

void InTowerLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // Any answer, or none, ends the wait for a floor fight.
    m_fightPending = false;
    // When this returns true the failure has been dealt with, so the package is read only below
    // this point.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    // Statuses 1 to 6 are handled alike for the three commands, with the server's own text. The
    // branches after this one deal with status 0 only, and a status such as 7 shows nothing.
    if (status >= 1 && status <= 6 && (command == kEnterAnswer || command == kFightAnswer || command == kAwardAnswer)) {
        showServerText(package);
    } else if (command == kEnterAnswer && status == 0) {
        // The reads must keep this order: floor, three lines, number. They go into locals so that
        // an answer cut short leaves the fields and labels as they were.
        const int floor = in->GetInt();
        const std::string line1 = in->GetString();
        const std::string line2 = in->GetString();
        const std::string line3 = in->GetString();
        const int number = in->GetInt();
        if (AnswerCutShort(package, this)) return;
        setParameter(m_towerId, floor, line1, line2, line3, number);
    } else if (command == kFightAnswer && status == 0) {
        // The outcome is taken from GameData only after the fight has started. If it could not
        // start, there is no message and no refresh.
        if (StartAnswerFight(this, in, kFightSourceTower)) {
            GameData* data = Singleton<GameData>::getInstance();
            // An upgrade is tested before the result, so its text takes the place of the won or
            // lost message, and the floor is then asked for again.
            if (data->getUpgrade()) {
                const std::string text = data->getUpgradeinfo();
                showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
                sendComeInReq();
            } else if (data->getFightingInfo().isLost != 0) {
                // A lost fight asks for nothing more: the OK leads out to the selection screen.
                showMessage(LoadText(kFloorLostText).c_str(), kMessageBoxSuccess, this,
                            stage::menuHandler(&InTowerLayer::menubreakCallback), nullptr);
            } else {
                showMessage(LoadText(kFloorWonText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
                // After a win the new floor and reward are not worked out here; the enter command
                // is sent again and its answer updates the labels.
                sendComeInReq();
            }
        }
    } else if (command == kAwardAnswer && status == 0) {
        // As after a loss, the screen is left through the OK, so the labels need no refresh.
        showMessage(LoadText(kCollectedText).c_str(), kMessageBoxSuccess, this,
                    stage::menuHandler(&InTowerLayer::menubreakCallback), nullptr);
    }
    App::appLog("Response: kResponseCodeOk");
}
