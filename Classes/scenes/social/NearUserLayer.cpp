// The nearby players screen: the location round trip, the cards, the floating pop-up, and
// commands 80, 81, 114 and 46.
#include "scenes/social/NearUserLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <algorithm>

#include "data/FightData.h"
#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/social/NearUserInfo.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/base/WallClock.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// An answer comes back under its request's number plus kGameAnswerOffset: list command 81 is
// answered by 1081. httpResponseCallback tells the answers apart by these values.
constexpr short kPlaceAnswer = NearUserLayer::kPlaceCommand + kGameAnswerOffset;
constexpr short kListAnswer = NearUserLayer::kListCommand + kGameAnswerOffset;
constexpr short kFightAnswer = NearUserLayer::kFightCommand + kGameAnswerOffset;
constexpr short kAddFriendAnswer = NearUserLayer::kAddFriendCommand + kGameAnswerOffset;

// LoadText numbers for the answer boxes: the first three belong to fight statuses 1, 2 and 3, the
// last to a friend request with a non-zero result.
constexpr int kBusyText = 28;
constexpr int kTiredText = 161;
constexpr int kNoChallengesText = 219;
constexpr int kFriendSentText = 261;

const char* const kFont = kGameFont;
const stage::Color3B kFactionBlue{16, 162, 255};


// The list area: touches there move the pop-up's anchor.
const stage::Rect kListArea(50, 140, 380, 535);

// With `left` set, the text starts at `at` and grows to the right, which suits values of unknown
// length. The result can be null, so callers that recolour the label check it first.
stage::Label* cardLabel(stage::Node* card, const std::string& text, stage::Vec2 at, bool left) {
    stage::Label* l = stage::Label::create(text, kFont, winSize().width / 30);
    if (!l) return nullptr;
    if (left) l->setAnchorPoint({0, 0.5f});
    l->setColor(kParchmentInk);
    l->setPosition(at);
    card->addChild(l);
    return l;
}

// A missing picture is skipped and the rest of the card is still drawn. The default tag of -1
// leaves the sprite's tag alone.
void cardSprite(stage::Node* card, const std::string& frame, stage::Vec2 at, int tag = -1) {
    if (stage::Sprite* s = frameSpriteOrNull(frame)) {
        s->setPosition(at);
        if (tag >= 0) s->setTag(tag);
        card->addChild(s);
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

NearUserLayer* NearUserLayer::create() { return stage::createObject<NearUserLayer>(); }

// Creates no nodes: the background, cards and requests wait for onEnter.
bool NearUserLayer::init() {
    if (!BaseLayer::init()) return false;
    m_selected = -1;
    App::appLog("all init finish, start nearby players");
    return true;
}

NearUserLayer::~NearUserLayer() {
    // A late answer from the host must call nothing on a screen that is gone.
    Singleton<GameData>::getInstance()->clearLocationCallback(this);
    App::appLog("end nearby players");
}

// Takes one of two paths. With a fresh cache the cards are drawn at once from GameData. Otherwise
// a chain starts: the host's location calls sendGPSReq, the answer to command 80 triggers
// sendChallengeReq, and the answer to 81 fills m_list and draws the cards.
void NearUserLayer::onEnter() {
    BaseLayer::onEnter();
    // The screen can enter the stage more than once; without this flag a second background and
    // back button would be added and the requests could be repeated.
    if (m_built) return;
    m_built = true;
    GameData* data = Singleton<GameData>::getInstance();
    const double age = stage::wallClockSeconds() - data->m_nearFetchTime;
    // A clock set back (a negative age) counts as expired too.
    if (age >= kCacheSeconds || age < 0) {
        loadGameResource();
        showWaiting(kRequestTimeout, nullptr, nullptr);
        GameJavaBridge::getGPSLocation(this, &NearUserLayer::sendGPSReq);
        data->m_nearFetchTime = stage::wallClockSeconds();
        return;
    }
    m_list = data->m_nearUsers;
    loadGameResource();
    printfChallengeList();
}

stage::TableView* NearUserLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

void NearUserLayer::loadGameResource() {
    const stage::Size win = winSize();
    // The title picture is passed through a static member, so it is set ahead of create().
    BackGroundLayer::biaotiname = "title_12.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&NearUserLayer::menubreakCallback), 0, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.08f * win.width, 0.12f * win.height, 0.8f * win.width, 0.72f * win.height)));
}

// ---- The cards ---------------------------------------------------------------------------------

void NearUserLayer::printfChallengeList() {
    // Runs again for each new list, so the old table and pop-up go first. The selection is an
    // index into the previous list and would point at the wrong player, so it is cleared too.
    // m_list must already hold the new players.
    removeChildByTag(kTableTag, true);
    removeChildByTag(kPopupTag, true);
    m_selected = -1;
    stage::TableView* table = stage::TableView::create(this, stage::Size(380, 580));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(55, 120);
    table->setDelegate(this);
    addChild(table, 0, kTableTag);
    // Comes after the set-up, since reloading makes the table ask cellCount, cellSizeAt and cellAt
    // for its cards.
    table->reloadData();

    stage::Node* pop = stage::Node::create();
    // One picture makes both halves of the pop-up: this copy stands on the node's origin, and the
    // flipped copy below hangs from it, so the two mirror each other at the middle.
    if (stage::Sprite* lower = frameSpriteOrNull("Bg_menu.png")) {
        lower->setAnchorPoint({0.5f, 0});
        pop->addChild(lower);
    }
    if (stage::Sprite* upper = frameSpriteOrNull("Bg_menu.png")) {
        upper->setFlipY(true);
        upper->setAnchorPoint({0.5f, 1});
        pop->addChild(upper);
    }
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    // The order matters: button i gets the tag kFightTag + i, and menuMenuLayerCallback chooses
    // the action by that tag. Moving a picture here would give it another button's action.
    const char* frames[4] = {"tiaozhan.png", "shengli7.png", "chakan.png", "fanhui01.png"};
    for (int i = 0; i < 4; ++i) {
        stage::Sprite* normal = frameSpriteOrNull(frames[i]);
        stage::Sprite* pressed = frameSpriteOrNull(frames[i]);
        // Only the button without a picture is left out. Tag and position both come from i, so the
        // others keep theirs.
        if (!normal || !pressed) continue;
        pressed->setScale(1.1f);
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(
            normal, pressed, this, stage::menuHandler(&NearUserLayer::menuMenuLayerCallback));
        item->setTag(kFightTag + i);
        // Gives heights 75, 25, -25 and -75, a column centred on the pop-up's origin.
        item->setPosition(0, 75 - 50 * i);
        menu->addChild(item);
    }
    pop->addChild(menu);
    pop->setVisible(false);
    // Order 10 keeps the pop-up above the table at 0. It stays hidden until cellTouched places it.
    addChild(pop, 10, kPopupTag);
}

unsigned NearUserLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_list.size()); }

stage::Size NearUserLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kCardWidth, kCardHeight); }

stage::TableViewCell* NearUserLayer::cellAt(stage::TableView* table, unsigned idx) {
    // Reuses a card that has scrolled out of view when there is one; fillCard then replaces its
    // whole content.
    stage::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = stage::TableViewCell::create();
    fillCard(cell, idx);
    return cell;
}

void NearUserLayer::fillCard(stage::TableViewCell* cell, unsigned idx) {
    // A recycled card is filled again for its new index.
    cell->removeAllChildren();
    if (idx >= m_list.size()) return;
    const NearUserInfo& u = m_list[idx];
    cardSprite(cell, "HeadBg.png", {40, 75});
    cardSprite(cell, "selectHead.png", {40, 75}, kRingTag);
    // Every card gets a ring, and only the selected index shows it. As visibility follows the
    // index and not the cell object, a recycled card cannot carry a ring over to another player.
    if (stage::Node* ring = cell->getChildByTag(kRingTag)) ring->setVisible(static_cast<int>(idx) == m_selected);
    // A head number outside the pictures shows no head.
    cardSprite(cell, frameNameWithNumber("touxiang%02d.png", u.head), {40, 75});
    cardSprite(cell, "levelKuang.png", {91, 75});
    // Light on the dark level box.
    for (stage::Label* l :
         {cardLabel(cell, "LV", {91, 90}, false), cardLabel(cell, std::to_string(u.level), {91, 60}, false)})
        if (l) l->setColor({255, 255, 255});
    cardLabel(cell, u.name, {115, 90}, true);
    // From here captions and values come in pairs: the caption sits at x and its value starts 25
    // further right, as 155 and 180 here, or 260 and 285 below.
    cardLabel(cell, LoadText(20), {155, 60}, false);
    cardLabel(cell, std::to_string(NearUserPercent(u)) + "%", {180, 60}, true);
    cardLabel(cell, LoadText(14), {260, 60}, false);
    cardLabel(cell, std::to_string(u.attribute1), {285, 60}, true);
    cardLabel(cell, LoadText(17), {50, 30}, false);
    cardLabel(cell, std::to_string(u.attribute4), {75, 30}, true);
    cardLabel(cell, LoadText(18), {155, 30}, false);
    cardLabel(cell, std::to_string(u.attribute5), {180, 30}, true);
    cardLabel(cell, LoadText(19), {260, 30}, false);
    cardLabel(cell, std::to_string(u.attribute6), {285, 30}, true);
    if (stage::Label* faction = cardLabel(cell, u.factionName, {244, 90}, true)) faction->setColor(kFactionBlue);
    // Added last, so it is drawn over the rest of the card; anchored by its corner to the card's
    // own origin.
    if (stage::Sprite* frame = frameSpriteOrNull("it_weap048.png")) {
        frame->setAnchorPoint({0, 0});
        cell->addChild(frame);
    }
}

void NearUserLayer::cellTouched(stage::TableView* table, stage::TableViewCell* cell) {
    if (!cell || cell->idx() >= m_list.size()) return;
    // The previously selected card may have scrolled away, and then there is no cell to change:
    // fillCard sets its ring when it returns. Hiding the old ring before showing the new one also
    // keeps the ring on when the same card is touched twice.
    if (stage::TableViewCell* old = m_selected >= 0 ? table->cellAtIndex(static_cast<unsigned>(m_selected)) : nullptr)
        if (stage::Node* ring = old->getChildByTag(kRingTag)) ring->setVisible(false);
    m_selected = static_cast<int>(cell->idx());
    if (stage::Node* ring = cell->getChildByTag(kRingTag)) ring->setVisible(true);
    if (stage::Node* pop = popup()) {
        // m_point was stored by onTouchBegan before the table handled this touch. The node's
        // origin is its middle, so it goes 115 below that point: an anchor at y 400 puts it at
        // 285.
        pop->setPosition(m_point.x, m_point.y - 115);
        pop->setVisible(true);
    }
}

void NearUserLayer::scrollViewDidScroll(stage::ScrollView*) {
    // With the pop-up hidden, a scroll must leave m_point alone, because it may hold the anchor of
    // the touch now in progress. The selection and its ring survive scrolling either way.
    if (!popupShown()) return;
    popup()->setVisible(false);
    m_point = {0, 0};
}

// ---- Touches -----------------------------------------------------------------------------------

bool NearUserLayer::onTouchBegan(stage::Touch* touch) {
    const stage::Vec2 p = touch->location;
    // Tested before the list area, because the pop-up lies over the cards. The region reaches
    // kPopupHalfWidth to each side of the anchor and kPopupDrop down from it; claiming the touch
    // keeps it from selecting a card underneath.
    if (popupShown() && std::abs(p.x - m_point.x) <= kPopupHalfWidth && p.y <= m_point.y &&
        p.y >= m_point.y - kPopupDrop)
        return true; // the pop-up's own
    if (kListArea.contains(p)) {
        const float width = winSize().width;
        // Keeps the whole pop-up on the screen. If the half width were 90, a touch at x 60 would
        // be anchored at 90, and a touch lower than kPopupDrop is raised to that height.
        m_point = {std::clamp(p.x, kPopupHalfWidth, width - kPopupHalfWidth), std::max(p.y, kPopupDrop)};
        return false; // on to the table
    }
    // A touch outside both areas closes the pop-up but is not claimed, so other buttons still
    // receive it.
    if (stage::Node* pop = popup()) pop->setVisible(false);
    return false;
}

// ---- Buttons -----------------------------------------------------------------------------------

void NearUserLayer::menubreakCallback(stage::Ref*) { onBackKey(); }

void NearUserLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

void NearUserLayer::menuMenuLayerCallback(stage::Ref* sender) {
    // Closed first, so a button with no case in the switch below simply dismisses the pop-up.
    if (stage::Node* pop = popup()) pop->setVisible(false);
    auto* item = dynamic_cast<stage::Node*>(sender);
    // sendWithTarget and the view case index m_list with m_selected unchecked, so this test has to
    // come before them.
    if (!item || !hasSelection()) return;
    switch (item->tag()) {
    case kFightTag: sendFightReq(); break;
    case kAddFriendTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendWithTarget(kAddFriendCommand);
        break;
    case kViewTag:
        if (RoleLayer* role =
                RoleLayer::createOtherRole(m_list[static_cast<size_t>(m_selected)].userId, RoleLayer::kOtherRole))
            addChild(role, 20);
        break;
    default: break;
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void NearUserLayer::sendGPSReq() {
    GameData* data = Singleton<GameData>::getInstance();
    // The size adds up the same fields that are written below, in the same order; a field added to
    // one must be added to the other.
    auto* package = NewRequest(kPlaceCommand, SessionFieldsBytes() + StringFieldBytes(data->m_locationFirst) +
                                                  StringFieldBytes(data->m_locationSecond));
    WriteSessionFields(package->GetBuffer());
    // The location texts are personal: sent as they came, never logged.
    package->GetBuffer()->Write(data->m_locationFirst.c_str());
    package->GetBuffer()->Write(data->m_locationSecond.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&NearUserLayer::httpResponseCallback));
}

// Carries the session fields alone: the location went out earlier with command 80, whose answer
// triggers this request.
void NearUserLayer::sendChallengeReq() {
    auto* package = NewRequest(kListCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&NearUserLayer::httpResponseCallback));
}

void NearUserLayer::sendFightReq() {
    if (!hasSelection()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendWithTarget(kFightCommand);
}

// Shared by the fight and friend commands, which differ only in their number. The caller must have
// made sure that a player is selected.
void NearUserLayer::sendWithTarget(short command) {
    auto* package =
        NewRequest(command, SessionFieldsBytes() + StringFieldBytes(m_list[static_cast<size_t>(m_selected)].userId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_list[static_cast<size_t>(m_selected)].userId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&NearUserLayer::httpResponseCallback));
}

void NearUserLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before every return, so no answer or error leaves the waiting cover up.
    hideWaiting();
    // True means the error has been dealt with; the package is read only after this test.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    auto box = [this](const std::string& text, MessageBoxType type) {
        showMessage(text.c_str(), type, nullptr, nullptr, nullptr);
    };
    if (command == kPlaceAnswer) {
        // The wait for the location was just closed above, so a new one covers the list request.
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendChallengeReq();
    } else if (command == kListAnswer) {
        if (status != 0) return;
        std::optional<std::vector<NearUserInfo>> list = ReadAnswer(package, this, ReadNearUsers);
        // Without a complete list, m_list, the cached copy and the cards all stay as they were.
        if (!list) return;
        m_list = *list;
        // This copy outlives the screen and lets onEnter draw the cards without a request while it
        // is fresh.
        Singleton<GameData>::getInstance()->m_nearUsers = m_list;
        printfChallengeList();
    } else if (command == kFightAnswer) {
        switch (status) {
        case 0: {
            GameData* data = Singleton<GameData>::getInstance();
            data->setSource(kFightSourceNearUser);
            data->setFightInfo(package->GetBuffer());
            // Checked after setFightInfo because a short answer shows only once its fields have
            // been read; the fight layer is not created in that case.
            if (AnswerCutShort(package, this)) return;
            if (FightLayer* fight = FightLayer::create()) {
                fight->startFight("0");
                addChild(fight, FightLayer::kOverlayZOrder);
            }
            break;
        }
        case 1: box(LoadText(kBusyText), kMessageBoxFail); break;
        case 2: box(LoadText(kTiredText), kMessageBoxFail); break;
        case 3: box(LoadText(kNoChallengesText), kMessageBoxFail); break;
        default: break;
        }
    } else if (command == kAddFriendAnswer) {
        ReadBuffer* in = package->GetBuffer();
        const int result = in->GetChar();
        // The reason text is read only for result 0. For other results the box uses the local text
        // instead.
        const std::string why = result == 0 ? in->GetString() : std::string();
        if (AnswerCutShort(package, this)) return;
        box(result != 0 ? LoadText(kFriendSentText) : why, kMessageBoxSuccess);
    }
}
