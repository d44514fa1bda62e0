// The challenge screen: building, the list and its rows, the pop-up, touches and commands 44, 114
// and 46.
#include "scenes/contests/ChallengeLayer.h"

#include <algorithm>

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <cstdio>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightAnswer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightScript.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace {

constexpr short kListAnswer = ChallengeLayer::kListCommand + kGameAnswerOffset;
constexpr short kFightAnswer = ChallengeLayer::kFightCommand + kGameAnswerOffset;
constexpr short kAddFriendAnswer = ChallengeLayer::kAddFriendCommand + kGameAnswerOffset;

// Texts.
constexpr int kWinRateText = 20;
constexpr int kAttrAText = 14, kAttrBText = 17, kAttrCText = 18, kAttrDText = 19;
constexpr int kBusyText = 28;
constexpr int kTiredText = 161;
constexpr int kNoChallengesText = 219;
constexpr int kFriendRequestSentText = 261;

// The pop-up opens beside the finger: it reaches this far left and right of the touch point and
// this far below it, and its centre lies this far below the point.
constexpr float kPopupHalfWidth = 85;
constexpr float kPopupDepth = 230;
// Half of kPopupDepth, which puts the pop-up's centre in the middle of its touch area: for a point
// at y 500 the centre lies at 385 and the area runs from 270 to 500.
constexpr float kPopupDrop = 115;
// Touches on the list (design points).
constexpr float kListMinX = 50, kListMaxX = 430, kListMinY = 140, kListMaxY = 675;
// The list's framed panel starts this high (share of the screen height); the button bar lies
// below it, and the pop-up of a low row keeps above that edge.
constexpr float kPanelBottom = 0.12f;

const char* const kFont = kGameFont;
// The row's texts lie on the light row frame and are drawn dark; the level sits in its dark box.

float rowFontSize() { return winSize().width / 30; }

std::string percentText(long long percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld%%", percent);
    return text;
}

// A row piece: z keeps the drawing order of the row when a piece is replaced.
void addPiece(stage::Node* row, stage::Node* piece, stage::Vec2 at, int z, int tag = stage::Node::kInvalidTag) {
    // A missing picture or label arrives here as null and is left out, which lets buildRow and
    // fillRow pass on results without testing them.
    if (!piece) return;
    piece->setPosition(at);
    row->addChild(piece, z, tag);
}

// The anchor decides how a text grows: captions stay centred on their point, while values use {0,
// 0.5f} and run to the right from a fixed left edge, so a longer number does not slide under its
// caption.
stage::Label* rowLabel(const std::string& text, stage::Vec2 anchor = {0.5f, 0.5f}, bool ink = true) {
    stage::Label* label = stage::Label::create(text, kFont, rowFontSize());
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    if (ink) label->setColor(kParchmentInk);
    return label;
}

void setLabelText(stage::Node* row, int tag, const std::string& text) {
    if (auto* label = dynamic_cast<stage::Label*>(row->getChildByTag(tag))) label->setString(text);
}

// Drawing order of a row's pieces.
enum RowZ { kHeadBgZ, kSelectZ, kHeadZ, kLevelFrameZ, kLabelZ, kRowFrameZ };

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

ChallengeLayer* ChallengeLayer::create() { return stage::createObject<ChallengeLayer>(); }

bool ChallengeLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start challenge");
    return true;
}

ChallengeLayer::~ChallengeLayer() { App::appLog("end challenge"); }

void ChallengeLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendChallengeReq();
}

// Found by tag at each call because printfChanllegeList throws the old table away when a new list
// comes; null until the first list has been drawn.
stage::TableView* ChallengeLayer::tableView() const {
    return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag));
}

stage::Node* ChallengeLayer::popup() const { return getChildByTag(kPopupTag); }

// ---- Building ----------------------------------------------------------------------------------

void ChallengeLayer::loadGameResource() {
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "title_06.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&ChallengeLayer::menubreakCallback), 0, true, 1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "refresh.png", {0.2f * win.width, 36}, this,
                                        stage::menuHandler(&ChallengeLayer::menurefreshCallback), 1, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.08f * win.width, 0.12f * win.height, 0.8f * win.width, 0.72f * win.height)));
}

// ---- The list ----------------------------------------------------------------------------------

void ChallengeLayer::printfChanllegeList() {
    // The old table and pop-up go together with the selection, because m_selected is an index into
    // the previous list and could name a different opponent in the new one.
    removeChildByTag(kTableTag, true);
    removeChildByTag(kPopupTag, true);
    m_selected = -1;
    m_touchedRow.reset();

    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(kTableX, kTableY);
    table->setTag(kTableTag);
    // Source and delegate have to be in place before reloadData, which asks this class for the row
    // count, sizes and cells.
    table->setDataSource(this);
    table->setDelegate(this);
    addChild(table);
    table->reloadData();

    buildPopup();
}

// Builds the pop-up hidden and around its own point (0, 0), so moving the node to a touch point
// carries frame and buttons along. cellTouched shows it later and hidePopup hides it.
void ChallengeLayer::buildPopup() {
    stage::Node* popup = stage::Node::create();
    popup->setVisible(false);
    if (stage::Sprite* upper = frameSpriteOrNull("Bg_menu.png")) {
        upper->setAnchorPoint({0.5f, 0});
        upper->setPosition(0, 0);
        popup->addChild(upper);
    }
    if (stage::Sprite* lower = frameSpriteOrNull("Bg_menu.png")) {
        // The lower half is the same picture turned upside down and hung from y 0.5; it overlaps
        // the upper half, which stands on 0, by half a point so that no gap shows between them.
        lower->setFlipY(true);
        lower->setAnchorPoint({0.5f, 1});
        lower->setPosition(0, 0.5f);
        popup->addChild(lower);
    }
    struct Choice {
        const char* normal;
        const char* selected;
        float y;
        int tag;
    };
    const Choice choices[] = {
        {"tiaozhan.png", "tiaozhan.png", 75, kFightTag},
        {"menuaddfriend.png", "shengli7.png", 25, kAddFriendTag},
        {"chakan.png", "chakan.png", -25, kViewRoleTag},
        {"fanhui01.png", "fanhui01.png", -75, kCloseTag},
    };
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    for (const Choice& c : choices) {
        stage::MenuItemImage* item = stage::MenuItemImage::createWithFrameNames(
            c.normal, c.selected, "", this, stage::menuHandler(&ChallengeLayer::menuMenuLayerCallback));
        if (!item) continue;
        item->setTag(c.tag);
        item->setPosition(0, c.y);
        menu->addItem(item);
    }
    popup->addChild(menu);
    addChild(popup, kPopupZ, kPopupTag);
}

// m_rowCount is set together with m_list in httpResponseCallback; cellAt still checks against
// m_list itself, so a larger count would give null cells rather than a read past the end.
unsigned ChallengeLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_rowCount); }

stage::Size ChallengeLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

stage::TableViewCell* ChallengeLayer::cellAt(stage::TableView* table, unsigned idx) {
    if (idx >= m_list.size()) return nullptr;
    // Cells that scrolled away are used again: the fixed pieces are built once per cell, and
    // fillRow then overwrites whatever differs between opponents.
    stage::TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = stage::TableViewCell::create();
        stage::Node* container = stage::Node::create();
        container->setTag(kRowContainerTag);
        cell->addChild(container);
        buildRow(container);
    }
    // The mark is set from the index for a reused cell as well, since it may still carry the mark
    // of the row it showed before.
    if (stage::Node* container = cell->getChildByTag(kRowContainerTag))
        fillRow(container, m_list[idx], static_cast<int>(idx) == m_selected);
    return cell;
}

// Pieces that fillRow has to find again get a tag; captions and frames go without. A new value
// therefore needs a tag here and a line in fillRow.
void ChallengeLayer::buildRow(stage::Node* row) {
    addPiece(row, frameSpriteOrNull("HeadBg.png"), {40, 75}, kHeadBgZ);
    addPiece(row, frameSpriteOrNull("selectHead.png"), {40, 75}, kSelectZ, kSelectMarkTag);
    addPiece(row, frameSpriteOrNull("levelKuang.png"), {91, 75}, kLevelFrameZ);
    addPiece(row, rowLabel("LV", {0.5f, 0.5f}, false), {91, 90}, kLabelZ);
    addPiece(row, rowLabel("", {0.5f, 0.5f}, false), {91, 60}, kLabelZ, kLevelTag);
    addPiece(row, rowLabel("", {0, 0.5f}), {115, 90}, kLabelZ, kNameTag);
    addPiece(row, rowLabel(LoadText(kWinRateText)), {155, 60}, kLabelZ);
    addPiece(row, rowLabel("", {0, 0.5f}), {180, 60}, kLabelZ, kWinRateTag);
    addPiece(row, rowLabel(LoadText(kAttrAText)), {260, 60}, kLabelZ);
    addPiece(row, rowLabel("", {0, 0.5f}), {285, 60}, kLabelZ, kAttrATag);
    addPiece(row, rowLabel(LoadText(kAttrBText)), {50, 30}, kLabelZ);
    addPiece(row, rowLabel("", {0, 0.5f}), {75, 30}, kLabelZ, kAttrBTag);
    addPiece(row, rowLabel(LoadText(kAttrCText)), {155, 30}, kLabelZ);
    addPiece(row, rowLabel("", {0, 0.5f}), {180, 30}, kLabelZ, kAttrCTag);
    addPiece(row, rowLabel(LoadText(kAttrDText)), {260, 30}, kLabelZ);
    addPiece(row, rowLabel("", {0, 0.5f}), {285, 30}, kLabelZ, kAttrDTag);
    if (stage::Sprite* frame = frameSpriteOrNull("it_weap048.png")) {
        frame->setAnchorPoint({0, 0});
        addPiece(row, frame, {0, 0}, kRowFrameZ);
    }
}

void ChallengeLayer::fillRow(stage::Node* row, const ChallengedInfo& info, bool selected) {
    // A head number without a picture leaves the head out rather than showing the last row's.
    row->removeChildByTag(kHeadTag, true);
    // The head is a picture and not a text, so it is taken out and added again; kHeadZ puts it
    // back between selection mark and level frame although it was added last.
    addPiece(row, frameSpriteOrNull(frameNameWithNumber("touxiang%02d.png", info.headPic)), {40, 75}, kHeadZ, kHeadTag);
    if (stage::Node* mark = row->getChildByTag(kSelectMarkTag)) mark->setVisible(selected);
    setLabelText(row, kLevelTag, std::to_string(info.level));
    setLabelText(row, kNameTag, info.name);
    setLabelText(row, kWinRateTag, percentText(WinRatePercent(info.wins, info.fights)));
    setLabelText(row, kAttrATag, std::to_string(info.attrA));
    setLabelText(row, kAttrBTag, std::to_string(info.attrB));
    setLabelText(row, kAttrCTag, std::to_string(info.attrC));
    setLabelText(row, kAttrDTag, std::to_string(info.attrD));
}

// Moves the selection by changing the marks of the two cells directly, without reloading the
// table. The place for the pop-up comes from m_touchPoint, which onTouchBegan stored for a touch
// on the list.
void ChallengeLayer::cellTouched(stage::TableView* table, stage::TableViewCell* cell) {
    if (!cell || cell->idx() >= m_list.size()) return;
    if (m_selected >= 0) {
        // When no cell comes back for the earlier row, nothing is lost: fillRow sets the mark from
        // m_selected when that row is drawn again.
        if (stage::TableViewCell* previous = table->cellAtIndex(static_cast<unsigned>(m_selected))) {
            if (stage::Node* row = previous->getChildByTag(kRowContainerTag)) {
                if (stage::Node* mark = row->getChildByTag(kSelectMarkTag)) mark->setVisible(false);
            }
        }
    }
    App::appLog("cell touched at index: %i", static_cast<int>(cell->idx()));
    m_selected = static_cast<int>(cell->idx());
    if (stage::Node* menu = popup()) {
        // A stored point of (240, 500) puts the centre at (240, 385), so the pop-up hangs below
        // the finger and matches the area that onTouchBegan tests.
        menu->setPosition(m_touchPoint.x, m_touchPoint.y - kPopupDrop);
        menu->setVisible(true);
    }
    stage::Node* row = cell->getChildByTag(kRowContainerTag);
    m_touchedRow.reset(row);
    if (row) {
        if (stage::Node* mark = row->getChildByTag(kSelectMarkTag)) mark->setVisible(true);
    }
}

void ChallengeLayer::scrollViewDidScroll(stage::ScrollView*) {
    // The pop-up belongs to a place on the list; once the rows move it would stand beside the
    // wrong one.
    hidePopup();
    m_touchPoint = stage::Vec2(0, 0);
}

// Gives the lowest touch point at which the pop-up still clears the panel's bottom edge. With a
// screen 800 high and a lower frame reaching 99.5 below the centre, that is 96 + 115 + 99.5 =
// 310.5.
float ChallengeLayer::lowestPopupPoint() const {
    // How far the pop-up's frame reaches below its centre, from the frame as drawn.
    float reach = 0;
    if (stage::Node* menu = popup()) {
        for (stage::Node* piece : menu->children())
            if (dynamic_cast<stage::Sprite*>(piece)) reach = std::max(reach, -piece->boundingBox().minY());
    }
    return kPanelBottom * winSize().height + kPopupDrop + reach;
}

void ChallengeLayer::hidePopup() {
    // Hides without touching m_selected, which lets menuMenuLayerCallback close the pop-up first
    // and still act on the chosen opponent.
    if (stage::Node* menu = popup()) menu->setVisible(false);
}

// ---- Touches -----------------------------------------------------------------------------------

bool ChallengeLayer::onTouchBegan(stage::Touch* touch) {
    // A touch on the open pop-up is kept from the table, one on the list stores where the pop-up
    // will open, and one elsewhere closes it. The pop-up is tested first because it lies over the
    // list.
    const stage::Vec2 p = touch->location;
    stage::Node* menu = popup();
    if (menu && menu->isVisible() && p.x >= m_touchPoint.x - kPopupHalfWidth &&
        p.x <= m_touchPoint.x + kPopupHalfWidth && p.y >= m_touchPoint.y - kPopupDepth && p.y <= m_touchPoint.y) {
        // The pop-up's own area: the list beneath must not scroll or select.
        if (stage::TableView* table = tableView()) table->setTouchEnabled(false);
        return true;
    }
    if (p.x >= kListMinX && p.x <= kListMaxX && p.y >= kListMinY && p.y <= kListMaxY) {
        const float w = winSize().width;
        float x = p.x, y = p.y;
        // Pulls the point in so that the pop-up stays on the screen: with a width of 480, x 460
        // becomes 395 and x 60 becomes 85. A low y is raised in the same way, to the larger of
        // kPopupDepth and lowestPopupPoint.
        if (x > w - kPopupHalfWidth) x = w - kPopupHalfWidth;
        if (x < kPopupHalfWidth) x = kPopupHalfWidth;
        if (y < kPopupDepth) y = kPopupDepth;
        if (y < lowestPopupPoint()) y = lowestPopupPoint();
        m_touchPoint = stage::Vec2(x, y);
        return false;
    }
    hidePopup();
    return false;
}

void ChallengeLayer::onTouchEnded(stage::Touch*) {
    if (stage::TableView* table = tableView()) table->setTouchEnabled(true);
}

// A cancelled touch has to do the same, or the list would stay switched off after a touch that
// began on the pop-up.
void ChallengeLayer::onTouchCancelled(stage::Touch* touch) { onTouchEnded(touch); }

// ---- Buttons -----------------------------------------------------------------------------------

void ChallengeLayer::menurefreshCallback(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendChallengeReq();
}

void ChallengeLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

void ChallengeLayer::menuMenuLayerCallback(stage::Ref* sender) {
    hidePopup();
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kFightTag: sendFightReq(); break;
    case kAddFriendTag:
        // Tested before the index is used; the fight needs no test here because sendFightReq makes
        // its own.
        if (!hasValidSelection()) return;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        // The pointer into m_list has to hold just for this call: sendWithTarget writes the id
        // into the package before it returns.
        sendWithTarget(kAddFriendCommand, &m_list[static_cast<size_t>(m_selected)].userId);
        break;
    case kViewRoleTag:
        if (!hasValidSelection()) return;
        if (RoleLayer* role = RoleLayer::createOtherRole(m_list[static_cast<size_t>(m_selected)].userId))
            addChild(role, kRoleZ);
        break;
    case kCloseTag:
    default: break;
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void ChallengeLayer::sendWithTarget(short command, const std::string* userId) {
    // Null stands for a command without a target, as for the list. The size counts the id under
    // the same condition as the write below, so the two must change together.
    auto* package = NewRequest(command, SessionFieldsBytes() + (userId ? StringFieldBytes(*userId) : 0));
    WriteSessionFields(package->GetBuffer());
    if (userId) package->GetBuffer()->Write(userId->c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ChallengeLayer::httpResponseCallback));
}

void ChallengeLayer::sendChallengeReq() { sendWithTarget(kListCommand, nullptr); }

void ChallengeLayer::sendFightReq() {
    // After a rebuild nothing is selected: a rematch then has no opponent to send.
    if (!hasValidSelection()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendWithTarget(kFightCommand, &m_list[static_cast<size_t>(m_selected)].userId);
}

void ChallengeLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    if (command == kListAnswer) {
        // Any other status keeps the list as it is.
        if (status == 0) {
            std::vector<ChallengedInfo> list;
            const int rows = ReadChallengedList(*in, list);
            if (AnswerCutShort(package, this)) return;
            // Moved in only after the cut-short test, so a broken answer keeps the old rows. Both
            // members must be set before printfChanllegeList, whose reloadData reads them through
            // cellCount and cellAt.
            m_list = std::move(list);
            m_rowCount = rows;
            printfChanllegeList();
        }
    } else if (command == kFightAnswer) {
        // A refused fight, status 1 to 3, gives a message and keeps the selection, so the same
        // opponent is still chosen afterwards.
        switch (status) {
        case 0: startFight(package); break;
        case 1: showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 2: showMessage(LoadText(kTiredText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 3: showMessage(LoadText(kNoChallengesText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        default: break;
        }
    } else if (command == kAddFriendAnswer) {
        // This answer is judged by a char in its body and not by the status: 0 is followed by a
        // text from the server, any other value shows the local text 261.
        if (in->GetChar() == 0) {
            const std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else {
            showMessage(LoadText(kFriendRequestSentText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    }
    App::appLog("Response: kResponseCodeOk");
}

void ChallengeLayer::startFight(RecvPackage* package) {
    // A fight script cut short starts no fight and changes no fight record.
    if (FightScriptCutShort(package, this, false)) return;
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(kFightSourceChallenge);
    data->setFightInfo(package->GetBuffer());
    FightLayer* fight = FightLayer::create();
    if (!fight) return;
    fight->startFight("0");
    // Laid over the list, which keeps m_selected; sendFightReq can therefore challenge the same
    // opponent again while the list has not been rebuilt.
    addChild(fight, FightLayer::kOverlayZOrder);
}
