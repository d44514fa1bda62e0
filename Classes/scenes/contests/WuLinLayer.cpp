// The martial tournament: building, the views, the player menu and commands 501 .. 505 and 114.
#include "scenes/contests/WuLinLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ContestFight.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/social/AddFriend.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

#include <algorithm>
#include <cstdio>

namespace {

// An answer's command is the request's command plus kGameAnswerOffset, so httpResponseCallback can
// compare against the request constants.
constexpr short kAnswer(short command) { return static_cast<short>(command + kGameAnswerOffset); }

// Texts.
constexpr int kGoldText = 25;
constexpr int kBusyText = 28;
constexpr int kPayText = 36;
constexpr int kTiredText = 161;
constexpr int kRecordTitleText = 185;
constexpr int kClosedText = 404;
constexpr int kSignedUpNowText = 405;
constexpr int kAlreadySignedText = 406;
constexpr int kSignUpQuestionText = 407;
constexpr int kNoRecordsText = 408;
constexpr int kSignedUpText = 409;
constexpr int kTitleText = 410;
constexpr int kWaitingText = 411;
constexpr int kPlayersText = 412;
constexpr int kRecordsTitleText = 413;
constexpr int kSignUpClosedText = 416;

const char* const kFont = kGameFont;
// The table's greatest extent; buildTable lowers the height when there is less to show.
constexpr float kTableWidth = 380, kTableHeight = 510;
// The record height sets both the table's cell size and the hand-placed record plates, so a
// touched cell matches the record drawn over it.
constexpr float kRecordWidth = 350, kRecordHeight = 120;
constexpr int kRoleZ = 2;
constexpr int kPopupZ = 20;
// A touch that begins outside this rectangle closes the player menu.
constexpr stage::Rect kPlayerMenuArea(163, 308, 196, 260);

stage::Label* label(const std::string& text, float size, stage::Size box = {}) {
    return stage::Label::create(text, kFont, size, box, stage::TextHAlign::Left, stage::TextVAlign::Top);
}

// A null node is skipped, so a label that could not be created leaves a gap instead of stopping
// the whole view from being built.
void place(stage::Node* parent, stage::Node* node, stage::Vec2 at, stage::Vec2 anchor = {0.5f, 0.5f}) {
    if (!node) return;
    node->setAnchorPoint(anchor);
    node->setPosition(at);
    parent->addChild(node);
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

WuLinLayer* WuLinLayer::create() { return stage::createObject<WuLinLayer>(); }

// Builds nothing yet: the screen size and the view mode are set here because loadGameResource and
// printfWuLinInf, which run later from onEnter and the answers, depend on them.
bool WuLinLayer::init() {
    if (!BaseLayer::init()) return false;
    m_screenSize = stage::Director::instance().winSize();
    m_viewMode = kMainView;
    App::appLog("all init finish,start wu lin layer...");
    return true;
}

WuLinLayer::~WuLinLayer() { App::appLog("end wu lin layer"); }

// m_built keeps a second entry onto the stage from adding the background again and repeating the
// request. The view itself appears only when the state answer arrives and calls printfWuLinInf.
void WuLinLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendInWuLinReq();
}

namespace {

// Rows of plates: 64 points apart from the first row down; the lowest row's centre stays this
// high, so that a plate keeps above the buttons at the bottom.
constexpr float kRowSpacing = 64;
constexpr float kLowestRowY = 88;
// A plate is 52 points high: closer rows keep a few points between their plates.
constexpr float kPlateRowHeight = 56;

// Keeps 64 points between rows while they fit and squeezes them otherwise. On a screen 800 high
// the room is 640 - 88 = 552: 8 players make 4 rows, 552 / 3 = 184, so 64 stays; 32 players make
// 16 rows, 552 / 15 = 36.8. The early return also avoids dividing by zero for a single row.
float rowSpacing(int count) {
    const int rows = (count + 1) / 2;
    if (rows <= 1) return kRowSpacing;
    const float room = 0.8f * stage::Director::instance().winSize().height - kLowestRowY;
    return std::min(kRowSpacing, room / static_cast<float>(rows - 1));
}

} // namespace

// Even indexes go to the left column at 0.3 of the width, odd ones to the right at 0.7, and two
// indexes share a row. With 8 players on a screen 800 high, index 5 lies at 0.7 of the width and
// 640 - 2 * 64 = 512. The plates and the selection frame both use this, and must pass the same
// count to stay aligned.
stage::Vec2 WuLinLayer::playerPosition(int i, int count) {
    const stage::Size win = stage::Director::instance().winSize();
    return {((i % 2) * 0.4f + 0.3f) * win.width, 0.8f * win.height - static_cast<float>(i / 2) * rowSpacing(count)};
}

// Shrinks plates once the rows are closer than 56 points: a spacing of 36.8 gives a scale of about
// 0.66, so a 52-point plate becomes about 34 high. The cap at 1 keeps plates from growing when the
// spacing is 64.
float WuLinLayer::plateScale(int count) { return std::min(1.0f, rowSpacing(count) / kPlateRowHeight); }

// ---- Building ----------------------------------------------------------------------------------

void WuLinLayer::loadGameResource() {
    // These nodes are added to the layer itself, not to the node tagged kViewTag, so they stay
    // when printfWuLinInf replaces the view.
    const float W = m_screenSize.width, H = m_screenSize.height;
    BackGroundLayer::biaotiname = "title_wulin.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * W, 36}, this,
                                        stage::menuHandler(&WuLinLayer::backMainMenu), 0, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(stage::Rect(0.1f * W, 0.16f * H, 0.75f * W, 0.6f * H)));
    addFrameSprite(this, "Bgpattern.png", {W / 2, H / 2});
}

// Content lower than 510 points gets a table of its own height, raised by the difference so that
// the top edge stays put. Two records take 240 points: the difference is 270, the table is 240
// high and starts 270 higher. Bouncing is on only when the content fills the full height. Outside
// the records view m_textSize must be set before the call; the second parameter is not used.
stage::TableView* WuLinLayer::buildTable(float x, float) {
    const float H = m_screenSize.height;
    const float rows = m_viewMode == kRecordsView ? m_records.size() * kRecordHeight : m_textSize.height;
    const float difference = rows < kTableHeight ? kTableHeight - rows : 0;
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight - difference));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setDelegate(this);
    table->setBouncing(difference == 0);
    table->setPosition(x, 0.18f * H + difference);
    return table;
}

// Redraws everything that depends on the mode and the last answers. The old view is removed whole,
// so callers just set the members and call this again. The player menu goes too, because it refers
// to a plate of the old view. A main view with a state outside 0 to 6 leaves the view node empty.
void WuLinLayer::printfWuLinInf() {
    removeChildByTag(kViewTag, true);
    removeChildByTag(kPlayerMenuTag, true);
    const float W = m_screenSize.width, H = m_screenSize.height;
    stage::Node* view = stage::Node::create();
    view->setTag(kViewTag);
    addChild(view);

    // The rules view shares this branch because it also shows m_infoText in a scrolling table. It
    // is tested without regard to m_state, so the rules can be shown during any stage of the
    // tournament.
    if ((m_state == 0 && m_viewMode == kMainView) || m_viewMode == kRulesView) {
        place(view, label(LoadText(kTitleText), 28), {0.5f * W, 0.88f * H});
        // The label is measured before the table is built: buildTable takes its height from
        // m_textSize, and cellSizeAt returns the same size for the single cell during reloadData.
        stage::Label* text = label(m_infoText, 24, stage::Size(361, 0));
        m_textSize = text ? text->contentSize() : stage::Size(361, 0);
        stage::TableView* table = buildTable(0.12f * W, kTableWidth);
        view->addChild(table);
        table->reloadData();
        // The text lies in the table's content so that a long one scrolls.
        if (text) place(table->container(), text, {kTableWidth / 2, 0}, {0.5f, 0});
        // The player count and the sign-up button belong to the main view alone; the rules view
        // ends with the text.
        if (m_viewMode == kMainView) {
            char count[160];
            std::snprintf(count, sizeof count, "%s%d", LoadText(kPlayersText).c_str(), m_shownCount);
            stage::Label* players = label(count, 24);
            // A player who has signed up sees a notice in place of the button, so he cannot ask to
            // sign up again from here.
            if (m_registered) {
                place(view, players, {0.7f * W, 0.12f * H});
                place(view, label(LoadText(kSignedUpText), 24), {0.3f * W, 0.12f * H});
            } else {
                place(view, players, {0.5f * W, 0.12f * H});
                view->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "wulinbaoming.png", {0.2f * W, 36}, this,
                                                          stage::menuHandler(&WuLinLayer::WuLinLayerMenu), kRegisterTag,
                                                          true, 1, 1));
            }
        }
    } else if (m_state == 1 && m_viewMode == kMainView) {
        place(view, label(LoadText(kWaitingText), 24, stage::Size(360, 0)), {0.5f * W, 0.8f * H - 8}, {0.5f, 0});
    } else if (m_state >= 2 && m_state <= 6 && m_viewMode == kMainView) {
        // The title picture counts down as the state rises: state 2 uses wulintop05.png and state
        // 6 uses wulintop01.png. The range test above keeps the number between 1 and 5.
        addFrameSprite(view, frameNameWithNumber("wulintop0%d.png", 7 - m_state).c_str(), {0.5f * W, 0.88f * H});
        stage::Menu* menu = stage::Menu::create();
        // With the menu at the origin, the items' positions are in the view's coordinates, the
        // same as those of the names and the selection frame added beside it.
        menu->setPosition(0, 0);
        const int count = static_cast<int>(m_players.size());
        const float scale = plateScale(count);
        for (size_t i = 0; i < m_players.size(); ++i) {
            stage::Sprite* plate = frameSpriteOrPlaceholder("wulintopbg.png");
            if (!plate) continue;
            const stage::Vec2 at = playerPosition(static_cast<int>(i), count);
            stage::MenuItemSprite* item =
                stage::MenuItemSprite::create(plate, nullptr, this, stage::menuHandler(&WuLinLayer::WuLinTopCaidan));
            // The tag is the index into m_players; WuLinTopCaidan reads it back to learn which
            // player was touched.
            item->setTag(static_cast<int>(i));
            item->setPosition(at);
            item->setScale(scale);
            menu->addItem(item);
            const stage::Size size = item->contentSize();
            stage::Label* name = label(m_players[i].second, 24);
            // Both widths are taken before scaling, so the comparison holds at whatever scale the
            // plates are drawn. A name that is too wide, or whose label could not be made, goes to
            // the strip below.
            if (name && name->contentSize().width < size.width) {
                // Names lie over the plates.
                name->setPosition(at);
                name->setScale(scale);
                view->addChild(name, 1);
            } else {
                // The strip runs in the plate's own size, drawn at the plate's scale.
                stage::Node* holder = stage::Node::create();
                // The holder sits at the plate's centre and the strip's area starts half a plate
                // to the left and below it, so scaling the holder shrinks the strip about the same
                // centre as the plate.
                holder->setPosition(at);
                holder->setScale(scale);
                BroadcastMsg* strip = BroadcastMsg::create();
                strip->setdatas(m_players[i].second, 0.01f, size, {-size.width / 2, -size.height / 2},
                                stage::colors::white);
                holder->addChild(strip);
                view->addChild(holder, 1);
            }
        }
        view->addChild(menu);
        // One picture and its mirror image, moved 3 points apart to the left and right, make up
        // the selection frame. The parent node lets WuLinTopCaidan move both halves at once.
        stage::Node* frame = stage::Node::create();
        frame->setTag(kSelectionTag);
        if (stage::Sprite* left = frameSpriteOrNull("YQselectkuang.png")) {
            left->setScaleX(0.92f);
            left->setPosition(-3, 0);
            frame->addChild(left);
        }
        if (stage::Sprite* right = frameSpriteOrNull("YQselectkuang.png")) {
            right->setScaleX(0.92f);
            right->setFlipX(true);
            right->setPosition(3, 0);
            frame->addChild(right);
        }
        // This is the position of player 0, so the frame starts on the first plate.
        frame->setPosition(0.3f * W, 0.8f * H);
        frame->setScale(scale);
        view->addChild(frame, 2);
        view->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "wulinluxiang.png", {0.2f * W - 8, 36}, this,
                                                  stage::menuHandler(&WuLinLayer::WuLinLayerMenu), kRecordsTag, true, 1,
                                                  1));
        view->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "wulinguize.png", {0.5f * W, 36}, this,
                                                  stage::menuHandler(&WuLinLayer::WuLinLayerMenu), kRulesTag, true, 1,
                                                  1));
    } else if (m_viewMode == kRecordsView) {
        place(view, label(LoadText(kRecordsTitleText), 28), {0.5f * W, 0.88f * H});
        stage::TableView* table = buildTable(0.1f * W, kTableWidth);
        view->addChild(table);
        table->reloadData();
        const int n = static_cast<int>(m_records.size());
        stage::Node* content = table->container();
        // The content's y axis runs upward while the records run downward, so the first record
        // gets the highest offset. With 3 records, record 0 has its top at 360 and record 2 at
        // 120, matching the table's top-down cells.
        for (int i = 0; i < n; ++i) {
            const float top = (n - i) * kRecordHeight;
            if (stage::Node* frame = BackGroundLayer::tankuangBG({22, top - 12}, stage::Size(340, 96)))
                content->addChild(frame);
            place(content, label(LoadText(kRecordTitleText), 24, stage::Size(340, 28)), {20, top - 36}, {0, 0});
            // The box is 96 high and anchored at its bottom, so its top lies at top - 44, just
            // under the title, whose lower edge is at top - 36.
            place(content, label(m_records[static_cast<size_t>(i)].second, 24, stage::Size(340, 96)), {20, top - 140},
                  {0, 0});
        }
    }
}

// The text views use one cell that covers the whole text, which makes the table scroll it as a
// single block.
unsigned WuLinLayer::cellCount(stage::TableView*) {
    return m_viewMode == kRecordsView ? static_cast<unsigned>(m_records.size()) : 1u;
}

stage::Size WuLinLayer::cellSizeAt(stage::TableView*, unsigned) {
    return m_viewMode == kRecordsView ? stage::Size(kRecordWidth, kRecordHeight) : m_textSize;
}

// Cells stay empty because the text and the record plates are drawn straight into the table's
// container. They supply only size and touch, so a reused cell needs no refilling.
stage::TableViewCell* WuLinLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

// The table also reports touches on the single text cell, so the view mode is checked before the
// index is used on m_records. The first half of a record pair is the id sent for the replay, the
// second the text shown.
void WuLinLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell) return;
    App::appLog("cell touched at index:%d", static_cast<int>(cell->idx()));
    if (m_viewMode != kRecordsView || cell->idx() >= m_records.size()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRecordDetailReq(m_records[cell->idx()].first);
}

// ---- Buttons and the player menu ---------------------------------------------------------------

void WuLinLayer::WuLinLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kRegisterTag: {
        char question[512];
        // The fee comes from the last state answer. Nothing is sent until the player confirms and
        // WuLinApplyOK runs.
        std::snprintf(question, sizeof question, "%s%d%s%s", LoadText(kPayText).c_str(), m_entryFee,
                      LoadText(kGoldText).c_str(), LoadText(kSignUpQuestionText).c_str());
        showMessage(question, kMessageBoxChoice, this, stage::menuHandler(&WuLinLayer::WuLinApplyOK), nullptr);
        break;
    }
    case kRecordsTag:
        // m_viewMode is left alone here and changes only when a usable answer arrives, so a failed
        // request keeps the present view on screen. The rules button works the same way.
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendRecordReq();
        break;
    case kRulesTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendRuleReq();
        break;
    default: break;
    }
}

void WuLinLayer::WuLinApplyOK(stage::Ref*) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendApplyReq();
}

// Remembers the touched player, moves the selection frame to his plate and opens the player menu.
// Any earlier menu is removed first, so there is one at a time and its choice applies to
// m_selectedPlayer.
void WuLinLayer::WuLinTopCaidan(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int i = item->tag();
    m_selectedPlayer = i;
    removeChildByTag(kPlayerMenuTag, true);
    if (stage::Node* view = getChildByTag(kViewTag)) {
        if (stage::Node* frame = view->getChildByTag(kSelectionTag))
            frame->setPosition(playerPosition(i, static_cast<int>(m_players.size())));
    }
    const float W = m_screenSize.width, H = m_screenSize.height;
    stage::Node* menu =
        BackGroundLayer::tankuangBG({0.37f * W, 0.7f * H}, stage::Size(170, 240),
                                    {"friends_tiaozhan.png", "shengli7.png", "friends_chakan.png", "shengli6.png"},
                                    this, stage::menuHandler(&WuLinLayer::WuLinTopCaidanMenu), kChallengeTag);
    if (menu) addChild(menu, kPopupZ, kPlayerMenuTag);
}

void WuLinLayer::WuLinTopCaidanMenu(stage::Ref* sender) {
    // The choice is read before its menu goes.
    auto* item = dynamic_cast<stage::Node*>(sender);
    const int choice = item ? item->tag() : -1;
    removeChildByTag(kPlayerMenuTag, true);
    // The selection is -1 after each new state answer, and an index from a longer list could pass
    // the end of the present one.
    if (m_selectedPlayer < 0 || m_selectedPlayer >= static_cast<int>(m_players.size())) return;
    const std::string userId = m_players[static_cast<size_t>(m_selectedPlayer)].first;
    switch (choice) {
    case kChallengeTag:
        // Tested here as well as in sendChallengeReq, so that m_opponentId keeps the opponent of
        // the unanswered request and no waiting overlay is shown for a request that would not be
        // sent.
        if (m_challengePending) return;
        m_opponentId = userId;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendChallengeReq();
        break;
    case kAddFriendTag: openAddFriend(userId); break;
    case kViewRoleTag:
        if (RoleLayer* role = RoleLayer::createOtherRole(userId, RoleLayer::kOtherRole)) addChild(role, kRoleZ);
        break;
    default: break;
    }
}

void WuLinLayer::openAddFriend(const std::string& userId) {
    if (AddFriend* popup = AddFriend::create(userId)) addChild(popup, 1);
}

// Returning false even after closing the menu means this layer does not claim the touch. The area
// is in fixed points, x from 163 to 359 and y from 308 to 568, and does not follow the screen size
// as the menu's own position does.
bool WuLinLayer::onTouchBegan(stage::Touch* touch) {
    if (getChildByTag(kPlayerMenuTag) && !kPlayerMenuArea.contains(touch->location))
        removeChildByTag(kPlayerMenuTag, true);
    return false;
}

// From the rules or the records one press returns to the main view, redrawn from the kept members
// without a new request. From the main view it leaves for the hub; the message about a closed
// tournament uses that path as well.
void WuLinLayer::backMainMenu(stage::Ref*) {
    if (m_viewMode != kMainView) {
        m_viewMode = kMainView;
        printfWuLinInf();
        return;
    }
    Singleton<App>::getInstance()->replace(createHubScreen());
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {

// A request that begins with the session fields, with room for `bodyBytes` more.
SendPackage* newRequest(short command, size_t bodyBytes = 0) {
    // The session fields come first in the buffer, and callers append their own fields after them.
    // bodyBytes has to cover what the caller writes afterwards.
    auto* package = NewRequest(command, SessionFieldsBytes() + bodyBytes);
    WriteSessionFields(package->GetBuffer());
    return package;
}

} // namespace

// All requests of this screen name the same callback, which tells the answers apart by command.
// The overlay is not shown here: callers do that before sending, and the callback hides it.
void WuLinLayer::sendInWuLinReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kStateCommand), this,
                                                httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

void WuLinLayer::sendRuleReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kRulesCommand), this,
                                                httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

void WuLinLayer::sendRecordReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kRecordsCommand), this,
                                                httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

// Carries just the session fields; the fee shown in the question is not part of the request.
void WuLinLayer::sendApplyReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kApplyCommand), this,
                                                httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

// The size reserved is computed from the same string that is then written, so the two lines must
// be changed together.
void WuLinLayer::sendRecordDetailReq(const std::string& recordId) {
    SendPackage* package = newRequest(kReplayCommand, StringFieldBytes(recordId));
    package->GetBuffer()->Write(recordId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

// Uses the opponent stored in m_opponentId, which has to be set before the call; with an empty id
// nothing is sent and the pending flag stays clear.
void WuLinLayer::sendChallengeReq() {
    // A second fight request while the first is unanswered would start two fights on one screen.
    if (m_challengePending || m_opponentId.empty()) return;
    m_challengePending = true;
    SendPackage* package = newRequest(kChallengeCommand, StringFieldBytes(m_opponentId));
    package->GetBuffer()->Write(m_opponentId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&WuLinLayer::httpResponseCallback));
}

// The package is first read after errorHandler has declined the answer, since a failure need not
// bring a usable one. The state, rules and records branches read into locals, check for a short
// answer and only then change members, so a broken answer leaves the screen as it was.
void WuLinLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // Any answer, or a failure, ends the wait for a fight.
    m_challengePending = false;
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    // Despite its name this shows any text in the given message style; the empty record list uses
    // it with the success type.
    auto fail = [this](int text, MessageBoxType type) {
        showMessage(LoadText(text).c_str(), type, nullptr, nullptr, nullptr);
    };
    if (command == kAnswer(kStateCommand)) {
        if (status == 0) {
            const int open = in->GetChar();
            // Checked before the flag is used, so that a missing byte is not taken for a closed
            // tournament. A second check follows once the remaining fields are read.
            if (AnswerCutShort(package, this)) return;
            if (open == 0) {
                showMessage(LoadText(kClosedText).c_str(), kMessageBoxSuccess, this,
                            stage::menuHandler(&WuLinLayer::backMainMenu), nullptr);
                return;
            }
            const int state = in->GetChar();
            std::string info = m_infoText;
            // The text is sent in state 0 alone. In other states the old one is kept and the next
            // byte is already the sign-up flag, so reading a string there would shift the fields
            // that follow.
            if (state == 0) info = in->GetString();
            const bool registered = in->GetChar() != 0;
            const int fee = in->GetInt();
            const int shown = in->GetInt();
            std::vector<WuLinTopData> players;
            // The player pairs follow only from state 2 on, the states in which plates are drawn;
            // in states 0 and 1 the list becomes empty.
            if (state > 1) ReadWuLinPairs(*in, players);
            if (AnswerCutShort(package, this)) return;
            m_state = state;
            m_infoText = info;
            m_registered = registered;
            m_entryFee = fee;
            m_shownCount = shown;
            m_players = std::move(players);
            // The old index refers to the previous list and could name another player now.
            m_selectedPlayer = -1;
            printfWuLinInf();
        } else if (status == 1) {
            fail(kBusyText, kMessageBoxFail);
        }
    } else if (command == kAnswer(kRulesCommand)) {
        if (status == 0) {
            const std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            // The rules replace the text of state 0, as both live in m_infoText; the next answer
            // in state 0 brings its own again.
            m_infoText = text;
            m_viewMode = kRulesView;
            printfWuLinInf();
        } else if (status == 1) {
            fail(kBusyText, kMessageBoxFail);
        }
    } else if (command == kAnswer(kRecordsCommand)) {
        if (status == 0) {
            std::vector<WuLinTopData> records;
            ReadWuLinPairs(*in, records);
            if (AnswerCutShort(package, this)) return;
            // With no records the message is shown and the function returns before m_records and
            // m_viewMode change, so the player stays in the view he was in.
            if (records.empty()) {
                fail(kNoRecordsText, kMessageBoxSuccess);
                return;
            }
            m_records = std::move(records);
            m_viewMode = kRecordsView;
            printfWuLinInf();
        } else if (status == 1) {
            fail(kBusyText, kMessageBoxFail);
        }
    } else if (command == kAnswer(kApplyCommand)) {
        switch (status) {
        case 0:
            // After a successful sign-up the state is asked for again, so that the sign-up flag
            // and the player count shown come from the server and are not worked out here. The
            // message appears while that request is under way.
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendInWuLinReq();
            fail(kSignedUpNowText, kMessageBoxFail);
            break;
        case 1: fail(kBusyText, kMessageBoxFail); break;
        case 2: fail(kAlreadySignedText, kMessageBoxFail); break;
        case 3: fail(kSignUpClosedText, kMessageBoxFail); break;
        default: break;
        }
    } else if (command == kAnswer(kReplayCommand)) {
        // A replay and a real challenge go through the same fight start and differ in the source
        // constant passed. A replay answer with another status shows no message from this branch.
        if (status == 0) StartAnswerFight(this, in, kFightSourceWuLinReplay);
    } else if (command == kAnswer(kChallengeCommand)) {
        switch (status) {
        case 0: StartAnswerFight(this, in, kFightSourceWuLin); break;
        case 1: fail(kBusyText, kMessageBoxFail); break;
        case 2: fail(kTiredText, kMessageBoxFail); break;
        default: break;
        }
    }
    // Also reached for a command that no branch above knows, but not by the paths that return
    // early, such as a short answer or a closed tournament.
    App::appLog("Response: kResponseCodeOk");
}
