// The friends screen: building, the list and its pop-up, and commands 2, 12, 110 and 112.
#include "scenes/social/FriendsLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <algorithm>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightAnswer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/social/FriendsInf.h"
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

namespace {

// Lists the player's friends and lets one be challenged, taken as a student, viewed or removed.
// The list comes from the cache in GameData or, when that is empty, from the server; m_friends is
// the copy on screen, and both are changed together when an answer arrives. Touching a row selects
// it and opens the pop-up, whose buttons act on m_selected. Requests are answered in
// httpResponseCallback, which redraws the list, shows a message or lays a fight over the screen.
// m_state records whether the pop-up or a role view is open and decides what the back key does.
constexpr short kListAnswer = FriendsLayer::kListCommand + kGameAnswerOffset;
constexpr short kRemoveAnswer = FriendsLayer::kRemoveCommand + kGameAnswerOffset;
constexpr short kChallengeAnswer = FriendsLayer::kChallengeCommand + kGameAnswerOffset;
constexpr short kStudentAnswer = FriendsLayer::kStudentCommand + kGameAnswerOffset;

constexpr int kFooterText = 312;
constexpr int kBusyText = 28;
constexpr int kRemovedText = 159;
constexpr int kTiredText = 161;
constexpr int kInFightText = 164;
// The status is added to this for refusals without a text of their own: status 3 shows text 215.
constexpr int kStudentRefusedBase = 212;
constexpr int kNotAvailableText = 214;
constexpr int kNoChallengesText = 219;
constexpr int kStudentWonText = 277;
constexpr int kStudentLostText = 278;

// The modes travel as the last byte of a request; sendWithFriend takes a negative mode to mean
// that no such byte is sent.
constexpr int kChallengeMode = 0;
constexpr int kStudentMode = 1;

// The pop-up's panel and the area that belongs to it (design points, from the window size).
constexpr float kPopupWidth = 170, kPopupHeight = 240;

const char* const kFont = kGameFont;


stage::Label* label(const std::string& text, float size, stage::Size box = {}) {
    stage::Label* l = stage::Label::create(text, kFont, size, box);
    return l;
}

void addSprite(stage::Node* parent, const char* frame, stage::Vec2 at, float scaleX, float scaleY = 1) {
    // A picture that cannot be found is left out and the rest of the screen is still built.
    if (stage::Sprite* s = frameSpriteOrNull(frame)) {
        s->setPosition(at);
        s->setScaleX(scaleX);
        s->setScaleY(scaleY);
        parent->addChild(s);
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

FriendsLayer* FriendsLayer::create() { return stage::createObject<FriendsLayer>(); }

bool FriendsLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start friends");
    return true;
}

FriendsLayer::~FriendsLayer() { App::appLog("end friends"); }

void FriendsLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again must neither build the widgets a second time nor ask for the list
    // again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    GameData* data = Singleton<GameData>::getInstance();
    // A filled cache is shown at once without a request, so its challenged marks are as old as the
    // last list answer. An empty cache always leads to a request, even for a player who has no
    // friends.
    if (!data->m_friends.empty()) {
        m_friends = data->m_friends;
        printfFriendsInf();
        return;
    }
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendFriendsReq(0, kFirstCount);
}

stage::TableView* FriendsLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// ---- Building ----------------------------------------------------------------------------------

void FriendsLayer::loadGameResource() {
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "title_haoyou.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&FriendsLayer::FriendsLayerMenu), kBackTag, true, 1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "caidan.png", {0.2f * win.width, 36}, this,
                                        stage::menuHandler(&FriendsLayer::FriendsLayerMenu), kMenuTag, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.08f * win.width, 0.11f * win.height - 10, 0.8f * win.width, 0.8f * win.height - 20)));
    const float headerY = 0.88f * win.height;
    addSprite(this, "title_haoyou.png", {0.25f * win.width, headerY}, 1.0f, 1.0f);
    addSprite(this, "dengji.png", {0.25f * win.width + 180, headerY}, 1.1f, 1.1f);
    addSprite(this, "friends_tiaozhan01.png", {0.25f * win.width + 270, headerY}, 1.2f, 1.2f);
    // The vertical scale is left at 1, so the divider is stretched in width only.
    addSprite(this, "fengexian.png", {0.5f * win.width, 0.85f * win.height}, 2.2f);
    addSprite(this, "fengexian.png", {0.5f * win.width, 0.13f * win.height}, 2.2f);
    if (stage::Label* footer = label(LoadText(kFooterText), 24)) {
        footer->setColor({0, 0, 0});
        footer->setPosition(0.5f * win.width, 25);
        addChild(footer);
    }
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFriends);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// ---- The list ----------------------------------------------------------------------------------

void FriendsLayer::printfFriendsInf() {
    // Row labels, icons and the highlight bar live in the table's container and go with it, so
    // nothing is left over when the list is drawn again.
    removeChildByTag(kTableTag, true);
    // Each rebuild moves the selection back to the first row, since an old index could point past
    // a list that has become shorter; -1 stands for an empty list.
    m_selected = m_friends.empty() ? -1 : 0;
    if (m_friends.empty()) return;
    const stage::Size win = winSize();
    const int n = static_cast<int>(m_friends.size());
    const float content = n * kRowHeight;
    float height = kTableHeight;
    float shortfall = 0;
    // When the rows do not fill the table, its height shrinks to theirs and it moves up by the
    // difference, which keeps the first row at the same place. Bouncing is switched off further
    // down because there is nothing to scroll.
    if (content < kTableHeight) {
        shortfall = kTableHeight - content;
        height = content;
    }
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, height));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(0.1f * win.width, 0.15f * win.height + shortfall);
    table->setDelegate(this);
    if (shortfall > 0) table->setBouncing(false);
    addChild(table, 0, kTableTag);
    table->reloadData();

    stage::Node* rows = table->container();
    for (int i = 0; i < n; ++i) {
        const FriendsInf& f = m_friends[static_cast<size_t>(i)];
        // This is the row's lower edge, counted from the bottom of the container: with three
        // friends, row 0 lies two row heights up and row 2 lies at 0.
        const float y = (n - 1 - i) * kRowHeight; // row i from the top
        if (stage::Label* name = label(f.friendName, 20, {260, 24})) {
            name->setAnchorPoint({0, 0});
            name->setPosition(5, y + 4);
            // The row number is part of the tag, which is how moveHighlight finds this label again
            // to recolour it.
            rows->addChild(name, 1, kRowNameTag + i);
        }
        if (stage::Label* level = label(std::to_string(f.level), 20, {64, 24})) {
            level->setAnchorPoint({0, 0});
            level->setPosition(0.6f * win.width - 40, y + 4);
            rows->addChild(level, 1, kRowLevelTag + i);
        }
        if (stage::Sprite* icon = frameSpriteOrNull(f.challenged ? "yitiaozhan.png" : "weitiaozhan.png")) {
            icon->setAnchorPoint({0, 0.5f});
            icon->setScale(0.8f);
            icon->setPosition(0.6f * win.width + 20, y + kRowHeight / 2);
            rows->addChild(icon, 1);
        }
    }
    if (stage::Sprite* bar = frameSpriteOrNull("hengtiao01.png")) {
        bar->setScaleX(4.5f);
        bar->setTag(kHighlightTag);
        // Order 0 puts the bar beneath the labels and icons, which are added at 1.
        rows->addChild(bar, 0);
    }
    // Has to come last, as it looks up the bar and the labels by tag and they must already be in
    // the container.
    moveHighlight();
}

void FriendsLayer::moveHighlight() {
    stage::TableView* table = tableView();
    // Without a table or a selection there is no row to mark, so the call is harmless on an empty
    // list.
    if (!table || !hasSelection()) return;
    stage::Node* bar = table->container()->getChildByTag(kHighlightTag);
    if (!bar) return;
    const int n = static_cast<int>(m_friends.size());
    // The bar is placed by its centre, hence the extra half row. With three friends and the first
    // selected it is two and a half row heights above the container's bottom.
    bar->setPosition(kRowWidth / 2, (n - 1 - m_selected) * kRowHeight + kRowHeight / 2);
    // Dark ink on the parchment, light on the dark bar.
    for (int i = 0; i < n; ++i) {
        const stage::Color3B colour = i == m_selected ? stage::Color3B{255, 255, 255} : kParchmentInk;
        // All rows are recoloured, not just the new one, so that the previously selected row gets
        // its dark ink back. Labels that were never made are skipped.
        for (int tag : {kRowNameTag + i, kRowLevelTag + i})
            if (stage::Node* l = table->container()->getChildByTag(tag)) l->setColor(colour);
    }
}

unsigned FriendsLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_friends.size()); }

stage::Size FriendsLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

// The cells carry no content: printfFriendsInf draws the rows into the container, so a recycled
// cell can be returned as it is.
stage::TableViewCell* FriendsLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void FriendsLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell || cell->idx() >= m_friends.size()) return;
    // The selection is set before the pop-up opens, because the pop-up's buttons take their friend
    // from m_selected.
    m_selected = static_cast<int>(cell->idx());
    moveHighlight();
    caidanlayer();
}

// ---- The row pop-up ----------------------------------------------------------------------------

void FriendsLayer::caidanlayer() {
    // Closes a pop-up that is still open, so that two never lie on top of each other under the
    // same tag.
    removePopup();
    const stage::Size win = winSize();
    stage::Layer* layer = stage::Layer::create();
    layer->addChild(BackGroundLayer::tankuangBG(
        {0.35f * win.width, 0.7f * win.height}, {kPopupWidth, kPopupHeight},
        {"friends_tiaozhan.png", "shoutu.png", "friends_chakan.png", "friends_shanchu.png", "shengli6.png"}, this,
        stage::menuHandler(&FriendsLayer::caidanlayer_menu), kChallengeTag));
    addChild(layer, kPopupZ, kPopupTag);
    m_state = kStatePopup;
}

void FriendsLayer::removePopup() {
    // Does nothing when no pop-up is open, which lets callers use it without checking first.
    if (!popup()) return;
    // The button that closes it is still running: the pop-up lives to the end of the frame.
    stage::Node* p = popup();
    p->retain();
    p->autorelease();
    removeChild(p, true);
    // Only the pop-up's own state is reset; another state, such as an open role view, is left
    // alone.
    if (m_state == kStatePopup) m_state = kStateNormal;
}

bool FriendsLayer::onTouchBegan(stage::Touch* touch) {
    // With no pop-up open the touch is not claimed, so it stays available to others.
    if (!popup()) return false;
    const stage::Size win = winSize();
    // The panel's area with a margin of 10 to the left, right and top. In a window of 480 by 800
    // it runs from 158 to 348 across and from 320 to 570 upwards.
    const stage::Rect area(0.35f * win.width - 10, 0.7f * win.height - kPopupHeight, kPopupWidth + 20,
                           kPopupHeight + 10);
    if (area.contains(touch->location)) return true; // the pop-up's own area
    // A touch outside closes the pop-up and is still claimed, so it does not count as a touch on
    // what lies behind.
    removePopup();
    m_state = kStateNormal;
    return true;
}

void FriendsLayer::caidanlayer_menu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // A sender that is not a node is treated like the close button: the pop-up goes away and no
    // request is sent.
    const int tag = item ? item->tag() : kCloseTag;
    removePopup();
    if (!hasSelection()) return;
    // Taken as a copy, so the id stays valid whatever later happens to m_friends.
    const std::string id = m_friends[static_cast<size_t>(m_selected)].friendId;
    switch (tag) {
    case kChallengeTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendChallengeReq(id);
        break;
    case kStudentTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendTudiReq(id, kStudentMode);
        break;
    case kViewTag:
        // The state changes only if the role view could be made; otherwise the list stays in its
        // normal state.
        if (RoleLayer* role = RoleLayer::createOtherRole(id, RoleLayer::kOtherRole)) {
            addChild(role, kRoleZ);
            m_state = kStateRole;
        }
        break;
    case kRemoveTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendDelFriendsReq(id);
        break;
    default: break;
    }
}

// ---- Buttons and keys --------------------------------------------------------------------------

void FriendsLayer::FriendsLayerMenu(stage::Ref* sender) {
    // Closing the pop-up first also returns its state to normal. One press of the back button
    // therefore leaves for the hub even with the pop-up open, whereas the back key would only
    // close the pop-up.
    removePopup();
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kBackTag)
        onBackKey();
    else if (item->tag() == kMenuTag && !m_friends.empty())
        caidanlayer();
}

// What a press does depends on the state: the normal state leaves for the hub, an open pop-up is
// closed. In the role state neither happens and only the state returns to normal.
void FriendsLayer::onBackKey() {
    if (m_state == kStateNormal)
        Singleton<App>::getInstance()->replace(createHubScreen());
    else if (m_state == kStatePopup)
        removePopup();
    m_state = kStateNormal;
}

// ---- Commands ----------------------------------------------------------------------------------

void FriendsLayer::sendFriendsReq(int offset, int count) {
    m_offset = offset;
    // The size must match what is written below: the session fields, the offset as an int and one
    // byte for the count.
    auto* package = NewRequest(kListCommand, SessionFieldsBytes() + sizeof offset + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(offset);
    // The count is a byte on the wire: a count above 255 keeps only its low 8 bits.
    package->GetBuffer()->Write(static_cast<char>(count & 0xFF));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FriendsLayer::httpResponseCallback));
}

void FriendsLayer::sendWithFriend(short command, const std::string& id, int mode) {
    // The extra byte is counted under the same test that later writes it; the two must be changed
    // together, or the packet's size and content no longer agree.
    auto* package = NewRequest(command, SessionFieldsBytes() + StringFieldBytes(id) + (mode >= 0 ? 1 : 0));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(id.c_str());
    if (mode >= 0) package->GetBuffer()->Write(static_cast<char>(mode));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FriendsLayer::httpResponseCallback));
}

void FriendsLayer::sendDelFriendsReq(const std::string& id) {
    // Kept until the answer arrives, because the success branch takes the friend to drop from here
    // and not from the package.
    m_removing = id;
    sendWithFriend(kRemoveCommand, id, -1);
}

void FriendsLayer::sendChallengeReq(const std::string& id) { sendWithFriend(kChallengeCommand, id, kChallengeMode); }

void FriendsLayer::sendTudiReq(const std::string& id, int mode) { sendWithFriend(kStudentCommand, id, mode); }

void FriendsLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // A true result means the answer was already handled, so the package must not be read after
    // it.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    auto fail = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); };
    auto failWithServerText = [this, in, package] {
        // The text is read before the check, since it is this read that can run past the end; a
        // message cut off in the middle is then not shown.
        const std::string text = in->GetString();
        if (!AnswerCutShort(package, this)) showMessage(text.c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
    };

    if (command == kListAnswer) {
        if (status == 0) {
            const int total = in->GetInt();
            if (AnswerCutShort(package, this)) return;
            // The answer starts with the total. If it is larger than the count asked for, the
            // whole list is requested again and this answer's records are ignored. With 10 wanted
            // and a total of 25, 25 are asked for; the next total of 25 is no longer larger, so
            // the records are read.
            if (total > m_countWanted) {
                m_countWanted = total;
                showWaiting(kRequestTimeout, nullptr, nullptr);
                sendFriendsReq(0, m_countWanted);
                return;
            }
            std::vector<FriendsInf> friends;
            // The records go into a local list, so a truncated answer changes neither the screen
            // nor the cache.
            if (!ReadFriendsList(*in, friends)) {
                AnswerCutShort(package, this);
                return;
            }
            m_friends = friends;
            // The cache is renewed along with the screen's list, because the next visit to this
            // screen starts from it.
            Singleton<GameData>::getInstance()->m_friends = friends;
            // An empty answer leaves no list behind it.
            printfFriendsInf();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kNotAvailableText);
        } else {
            failWithServerText();
        }
    } else if (command == kRemoveAnswer) {
        if (status == 0) {
            // The removed friend leaves the screen and the cache at once.
            auto gone = [this](const FriendsInf& f) { return f.friendId == m_removing; };
            // Matching goes by id, so it does not matter whether the selection has moved since the
            // request. An id that is not in a list leaves that list unchanged.
            m_friends.erase(std::remove_if(m_friends.begin(), m_friends.end(), gone), m_friends.end());
            std::vector<FriendsInf>& cache = Singleton<GameData>::getInstance()->m_friends;
            cache.erase(std::remove_if(cache.begin(), cache.end(), gone), cache.end());
            printfFriendsInf();
            showMessage(LoadText(kRemovedText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 1) {
            fail(kBusyText);
        } else {
            failWithServerText();
        }
    } else if (command == kChallengeAnswer) {
        switch (status) {
        case 0:
            // The fight script is checked before startFight passes the buffer to GameData; a
            // cut-off script ends here and no fight begins.
            if (FightScriptCutShort(package, this, false)) return;
            startFight(package, kFightSourceFriendChallenge);
            // The outdated rows are taken away now, and the answer to the list request below draws
            // them anew.
            removeChildByTag(kTableTag, true);
            hideWaiting();
            // Asked again so that the challenged marks are fresh.
            sendFriendsReq(0, m_countWanted);
            break;
        case 1: fail(kBusyText); break;
        case 2: fail(kTiredText); break;
        case 3: fail(kNoChallengesText); break;
        default: break;
        }
    } else if (command == kStudentAnswer) {
        if (status == 0) {
            if (FightScriptCutShort(package, this, false)) return;
            GameData* data = Singleton<GameData>::getInstance();
            // The source and the script go into GameData before anything else, because the result
            // read next comes from that script.
            data->setSource(kFightSourceFriend);
            data->setFightInfo(in);
            const bool lost = data->getFightingInfo().isLost != 0;
            // The box tells how the fight ended before the fight layer is made, so the result
            // appears even when that layer cannot be created. A lost fight uses the same kind of
            // box as a won one, with text 278 instead of 277.
            showMessage(LoadText(lost ? kStudentLostText : kStudentWonText).c_str(), kMessageBoxSuccess, nullptr,
                        nullptr, nullptr);
            if (FightLayer* fight = FightLayer::create()) {
                fight->startFight("0");
                addChild(fight, FightLayer::kOverlayZOrder);
            }
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kTiredText);
        } else if (status == 9) {
            // Status 9 has its own text and must be tested before the sum below, which would turn
            // it into 221.
            fail(kInFightText);
        } else {
            fail(kStudentRefusedBase + status);
        }
    }
}

// Stores the source and the script in GameData, then creates the fight layer and starts it. If the
// layer cannot be made, the stored data remains but no fight is shown, and the caller still goes
// on to refresh the list.
void FriendsLayer::startFight(RecvPackage* package, FightSource source) {
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(source);
    data->setFightInfo(package->GetBuffer());
    FightLayer* fight = FightLayer::create();
    if (!fight) return;
    fight->startFight("0");
    addChild(fight, FightLayer::kOverlayZOrder);
}
