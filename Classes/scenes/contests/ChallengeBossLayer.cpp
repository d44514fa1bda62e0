// The boss screen: the frame, the plaques and their bosses, the guide's steps here, and commands
// 3 and 111.
#include "scenes/contests/ChallengeBossLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/NewbieGuide/NewbieGuideLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightAnswer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/hub/HubDestinations.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// An answer's command is its request's command plus kGameAnswerOffset: request 3 comes back as
// 1003 and request 111 as 1111, and httpResponseCallback tells the two apart by these sums.
constexpr short kListAnswer = ChallengeBossLayer::kListCommand + kGameAnswerOffset;
constexpr short kFightAnswer = ChallengeBossLayer::kFightCommand + kGameAnswerOffset;

// Texts.
constexpr int kPlaceText = 417; // + 1 for the faction boss
constexpr int kChooseText = 281;
constexpr int kWarningText = 282;
constexpr int kTiredText = 161;
constexpr int kNoFightsLeftText = 275;

const char* const kFont = kGameFont;
constexpr int kBossZ = 1;

// The guide's rectangles on this screen (x, y, width, height).
constexpr stage::Rect kGuideFirstPlaque(40, 477, 123, 150);
// The plaque rectangles are fixed numbers that must match plaquePosition: plaque 1 is placed at
// (240, 550) and this one spans x 180 to 303 and y 477 to 627. Moving the plaques means moving the
// rectangles as well.
constexpr stage::Rect kGuideSecondPlaque(180, 477, 123, 150);
constexpr stage::Rect kGuideChallenge(37, 6, 125, 59);


stage::Label* inkLabel(const std::string& text, float size, stage::Size box = {}) {
    stage::Label* label = stage::Label::create(text, kFont, size, box, stage::TextHAlign::Center);
    if (label) label->setColor(kParchmentInk);
    return label;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

ChallengeBossLayer* ChallengeBossLayer::create() { return stage::createObject<ChallengeBossLayer>(); }

bool ChallengeBossLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start challenge boss");
    return true;
}

ChallengeBossLayer::~ChallengeBossLayer() { App::appLog("end challenge boss"); }

// Has to run before the screen first enters the stage, because onEnter builds the place text and
// sends the request from these two members. Without this call the defaults hold: faction boss,
// place 0.
void ChallengeBossLayer::setCopyID(int placeId) {
    m_placeId = placeId;
    m_factionBoss = false;
}

void ChallengeBossLayer::onEnter() {
    BaseLayer::onEnter();
    // A screen that enters the stage again keeps its bosses and its selection; without this guard
    // it would rebuild the frame and ask the server a second time.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendChallengeBossReq();
}

// Three plaques to a row, 140 apart, and the second row 220 lower: plaque 4 has column 1 and row
// 1, which gives (240, 330).
stage::Vec2 ChallengeBossLayer::plaquePosition(int i) {
    return {static_cast<float>((i % 3) * 140 + 100), static_cast<float>(550 - (i / 3) * 220)};
}

// ---- Building ----------------------------------------------------------------------------------

void ChallengeBossLayer::loadGameResource() {
    removeAllChildren(true);
    const float W = winSize().width;
    addChild(ComClass::getBgSprite(2, true, "title_05.png"));
    // These plaques are plain pictures that stand on the screen until the list arrives;
    // printfBossInf later lays touchable ones on the same positions.
    for (int i = 0; i < kPlaques; ++i) addFrameSprite(this, "Bossmupai.png", plaquePosition(i));

    if (stage::Label* place = inkLabel(LoadText(kPlaceText + (m_factionBoss ? 1 : 0)), 28, stage::Size(380, 0))) {
        place->setPosition(W / 2, 200);
        addChild(place);
    }
    if (stage::Label* choose = inkLabel(LoadText(kChooseText), W / 20)) {
        choose->setPosition(W / 2 - 80, 140);
        addChild(choose);
    }
    if (stage::Label* warning = stage::Label::create(LoadText(kWarningText), kFont, W / 20)) {
        warning->setColor({255, 0, 0});
        warning->setPosition(W - 100, 140);
        addChild(warning);
    }
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    if (stage::MenuItemSprite* back = ComClass::getMenuItemSprite(
            1, "fanhui.png", this, stage::menuHandler(&ChallengeBossLayer::menubreakCallback))) {
        back->setPosition(W - 100, 36);
        menu->addItem(back);
    }
    addChild(menu);
}

// Everything that depends on the list hangs under one node with kBossesTag, so a later answer
// replaces it by removing that node and leaves the frame from loadGameResource alone.
void ChallengeBossLayer::printfBossInf() {
    removeChildByTag(kBossesTag, true);
    stage::Node* drawn = stage::Node::create();
    drawn->setTag(kBossesTag);

    stage::Menu* plaques = stage::Menu::create();
    plaques->setPosition(0, 0);
    for (int i = 0; i < kPlaques; ++i) {
        stage::Sprite* normal = frameSpriteOrPlaceholder("Bossmupai.png");
        if (!normal) continue;
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(
            normal, nullptr, this, stage::menuHandler(&ChallengeBossLayer::menuSelectCallback));
        // A plaque becomes a button even when it has no boss; the tag carries the plaque index
        // that menuSelectCallback reads back.
        item->setTag(i);
        item->setPosition(plaquePosition(i));
        plaques->addItem(item);
    }
    drawn->addChild(plaques);

    // Only the bosses read are drawn, and never more than the plaques.
    for (int i = 0; i < bossCount() && i < kPlaques; ++i) {
        const BossInfo& boss = m_bosses[static_cast<size_t>(i)];
        const stage::Vec2 at = plaquePosition(i);
        if (stage::Sprite* head = frameSpriteOrNull(frameNameWithNumber("touxiang%02d.png", boss.headPic))) {
            head->setPosition(at.x, at.y + 20);
            drawn->addChild(head, kBossZ);
        }
        if (stage::Label* name = stage::Label::create(boss.bossName, kFont, 25)) {
            name->setColor({0, 0, 0});
            name->setPosition(at.x, at.y - 40);
            drawn->addChild(name, kBossZ);
        }
        if (stage::Label* level = stage::Label::create("LV" + std::to_string(boss.level), kFont, 20,
                                                       stage::Size(100, 0), stage::TextHAlign::Center)) {
            level->setColor({0, 0, 0});
            level->setPosition(at.x + 5, at.y + 55);
            drawn->addChild(level, kBossZ);
        }
    }
    // A new list always starts on its first boss (or on none).
    m_selectedBoss = m_bosses.empty() ? -1 : 0;
    // The frame stands on plaque 0 even when the list is empty, since menuSelectCallback moves
    // this one frame rather than making a new one; m_selectedBoss alone decides whether a fight
    // can be asked for.
    if (stage::Sprite* frame = frameSpriteOrNull("BossSelect.png")) {
        frame->setPosition(plaquePosition(0));
        frame->setTag(kSelectionTag);
        drawn->addChild(frame, kBossZ);
    }
    stage::Menu* challenge = stage::Menu::create();
    challenge->setPosition(0, 0);
    if (stage::MenuItemSprite* button = ComClass::getMenuItemSprite(
            1, "ChallengeMenu.png", this, stage::menuHandler(&ChallengeBossLayer::menuChallengeBossCallback))) {
        button->setPosition(100, 36);
        challenge->addItem(button);
    }
    drawn->addChild(challenge);
    addChild(drawn);

    if (NewbieGuideRunning()) {
        const int step = NewbieGuideLayer::newGuideStep;
        // The guide comes last, once the plaques it points at exist: step 4 marks plaque 0 and
        // step 18 marks plaque 1.
        if (step == 4 || step == 18) {
            const bool first = step == 4;
            AddNewbieGuideLayer(this, first ? kGuideFirstPlaque : kGuideSecondPlaque, false, 0, this,
                                stage::menuHandler(&ChallengeBossLayer::menuSelectCallback), first ? 0 : 1);
        }
    }
}

// ---- Buttons -----------------------------------------------------------------------------------

void ChallengeBossLayer::menuSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int i = item->tag();
    if (i < 0 || i >= kPlaques) return;
    // Cleared first, so a plaque without a boss leaves nothing selected: with three bosses,
    // touching plaque 4 gives -1 and the challenge button then does nothing, though the frame
    // still moves there.
    m_selectedBoss = -1;
    if (i < bossCount()) {
        App::appLog("%d", i);
        m_selectedBoss = i;
    }
    if (stage::Node* drawn = getChildByTag(kBossesTag)) {
        if (stage::Node* frame = drawn->getChildByTag(kSelectionTag)) frame->setPosition(plaquePosition(i));
    }
    if (NewbieGuideRunning()) {
        const int step = NewbieGuideLayer::newGuideStep;
        // Steps 5, 9 and 19 send the player on from the plaque to the challenge button, with the
        // same callback that the button has.
        if (step == 5 || step == 9 || step == 19)
            AddNewbieGuideLayer(this, kGuideChallenge, false, 0, this,
                                stage::menuHandler(&ChallengeBossLayer::menuChallengeBossCallback), 0);
    }
}

void ChallengeBossLayer::menuChallengeBossCallback(stage::Ref*) {
    // Guards the index into m_bosses used twice below; an empty list or a touched plaque without a
    // boss leaves -1 here.
    if (!hasValidSelection()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The size asked for must match the writes that follow: session fields, boss id and one byte
    // for the faction flag.
    auto* package =
        NewRequest(kFightCommand,
                   SessionFieldsBytes() + StringFieldBytes(m_bosses[static_cast<size_t>(m_selectedBoss)].bossId) + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_bosses[static_cast<size_t>(m_selectedBoss)].bossId.c_str());
    package->GetBuffer()->Write(static_cast<char>(m_factionBoss ? 1 : 0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ChallengeBossLayer::httpResponseCallback));
}

// Reloads the list; when a complete one arrives, printfBossInf puts the selection back on boss 0
// or on none.
void ChallengeBossLayer::menuChallengedCallback(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendChallengeBossReq();
}

void ChallengeBossLayer::menubreakCallback(stage::Ref*) {
    stage::Layer* next = m_factionBoss ? createHubDestination(HubDestination::FactionEntry) : createHubScreen();
    Singleton<App>::getInstance()->replace(next);
}

// ---- Commands ----------------------------------------------------------------------------------

void ChallengeBossLayer::sendChallengeBossReq() {
    // The place goes as one char and the faction flag as an int, whereas command 111 sends that
    // flag as one char; size and writes have to change together.
    auto* package = NewRequest(kListCommand, SessionFieldsBytes() + 1 + sizeof(int));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(static_cast<char>(m_placeId));
    package->GetBuffer()->Write(static_cast<int>(m_factionBoss ? 1 : 0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ChallengeBossLayer::httpResponseCallback));
}

void ChallengeBossLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The overlay goes first, so it is gone on each path out of here, errors included.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status == 0) {
            // The bosses are read into a local list and moved over only once the answer proves
            // complete, so a cut answer leaves the shown bosses and the selection as they were.
            std::vector<BossInfo> bosses;
            ReadBossList(*package->GetBuffer(), bosses);
            if (AnswerCutShort(package, this)) return;
            m_bosses = std::move(bosses);
            printfBossInf();
        }
    } else if (command == kFightAnswer) {
        switch (status) {
        case 0: startFight(package); break;
        case 2: showMessage(LoadString(kTiredText), kMessageBoxSuccess, nullptr, nullptr, nullptr); break;
        case 3: showMessage(LoadString(kNoFightsLeftText), kMessageBoxSuccess, nullptr, nullptr, nullptr); break;
        default: break;
        }
    }
    App::appLog("Response: kResponseCodeOk");
}

void ChallengeBossLayer::startFight(RecvPackage* package) {
    // Checked before GameData is written, so an incomplete script leaves the shared fight record
    // untouched.
    if (FightScriptCutShort(package, this, true)) return;
    GameData* data = Singleton<GameData>::getInstance();
    // The script reaches the fight through the shared GameData and not as an argument, so these
    // three calls stay ahead of FightLayer::create.
    data->setSource(kFightSourceBoss);
    data->setFightInfo(package->GetBuffer());
    data->setIsGang(m_factionBoss);
    FightLayer* fight = FightLayer::create();
    if (!fight) return;
    fight->startFight("0");
    // The fight lies over this screen as a child, so the bosses and the selection are still here
    // underneath it.
    addChild(fight, FightLayer::kOverlayZOrder);
}
