// A chat room: creation, building, the message list, polling and the answers. The buttons and
// the selection of a player are in ChatLayerMenu.cpp.
#include "scenes/social/ChatLayer.h"

#include "shell/widgets/GameStyle.h"

#include <algorithm>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/fight/FightAnswer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/social/ChatRequests.h"
#include "scenes/social/ChatRoomLayer.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// Numbers of the texts that LoadText fetches. The two "TextBase" values are not shown themselves:
// an answer's status is added to them, so a speak status 5 gives 317 + 5 = 322 and a kick status 3
// gives 325 + 3 = 328.
constexpr int kBusyText = 28;
constexpr int kHintText = 52;
constexpr int kTiredText = 161;
constexpr int kGoneText = 315;
constexpr int kRoomGoneText = 317;
constexpr int kSpeakTextBase = 317; // 320 .. 324 for statuses 3 .. 7
constexpr int kKickedText = 325;
constexpr int kKickTextBase = 325; // 327 .. 329 for statuses 2 .. 4
constexpr int kKickDoneText = 330;
constexpr int kPopulationText = 334;
constexpr int kChannelText = 335; // 335 .. 337 for channels 0 .. 2

constexpr float kFontSize = 24;
constexpr float kChannelWidth = 96;
constexpr float kNicknameWidth = 300;
// The widest nickname drawn in full when both the VIP mark and a badge follow it; a longer one
// scrolls in a window of this width.
constexpr float kBannerWidth = 200;
const char* const kFont = kGameFont;


// The colour of the channel word. The default only keeps the switch complete for other numbers,
// since channelWord gives those an empty word.
stage::Color3B channelColour(int channel) {
    switch (channel) {
    case 0: return {255, 0, 0};
    case 1: return {0, 255, 0};
    case 2: return {0, 0, 255};
    default: return {255, 255, 255};
    }
}

// The label in front of a message; a channel the game does not know has none.
std::string channelWord(int channel) { return channel >= 0 && channel <= 2 ? LoadText(kChannelText + channel) : ""; }

const char* sexIcon(int sex) { return sex == 1 ? "sex_men.png" : sex == 2 ? "sex_women.png" : "sex_other.png"; }

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

ChatLayer* ChatLayer::create() { return stage::createObject<ChatLayer>(); }

// The timer is set here, but its first tick comes only after kPollInterval; the first request is
// made by onEnter, so the room does not stay empty for 5 s.
bool ChatLayer::init() {
    if (!BaseLayer::init()) return false;
    schedulePoll();
    App::appLog("all init finish, start chat");
    return true;
}

ChatLayer::~ChatLayer() { App::appLog("end chat"); }

void ChatLayer::onEnter() {
    BaseLayer::onEnter();
    // The layer can enter the stage more than once. Without this guard a second entry would add
    // every button and label again under the same tags.
    if (m_built) return;
    m_built = true;
    PointTransportAtSupportServer();
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendGetMsgReq(kPollConstant);
}

void ChatLayer::onBackKey() {}

// Looked up by tag each time because printfChatInf replaces the table. Null while the current tab
// has no messages, as no table is made then.
stage::TableView* ChatLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// Null before the room is built, and also when the frame "nickname.png" is lacking, since the box
// is only made along with it; callers check.
stage::EditBox* ChatLayer::inputBox() const { return dynamic_cast<stage::EditBox*>(getChildByTag(kInputTag)); }

// ---- Building ----------------------------------------------------------------------------------

void ChatLayer::loadGameResource() {
    const stage::Size win = winSize();
    const float w = win.width, h = win.height;
    // The title picture is handed over through a static member, so it is set before create()
    // builds the background.
    BackGroundLayer::biaotiname = "title_liaotian.png";
    addChild(BackGroundLayer::create());
    // One handler serves all the buttons; ChatLayerMenu tells them apart by tag, so a new button
    // needs a tag of its own and a case there.
    const stage::MenuHandler menu = stage::menuHandler(&ChatLayer::ChatLayerMenu);
    addChild(
        BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.2f * w, 36}, this, menu, kBackTag, true, 1, 1));
    addChild(
        BackGroundLayer::m_addmenu("Bg_button1.png", "fasong.png", {0.8f * w, 36}, this, menu, kSendTag, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(stage::Rect(0.1f * w, 0.1f * h, 0.75f * w, 0.1f * h + 20), "kuangz.png"));
    addChild(BackGroundLayer::m_addmenu("kuang01.png", "chat_gongliao.png", {0.2f * w + 10, 0.3f * h}, this, menu,
                                        kPublicTabTag, false, 1, 1));
    addChild(BackGroundLayer::m_addmenu("kuang01.png", "chat_siliao.png", {0.5f * w - 25, 0.3f * h}, this, menu,
                                        kPrivateTabTag, false, 1, 1));
    addChild(BackGroundLayer::m_addmenu("chat_anniu.png", "chat_tiaozhan.png", {0.6f * w + 25, 0.3f * h + 2}, this,
                                        menu, kChallengeTag, false, 1, 1));
    addChild(BackGroundLayer::m_addmenu("chat_anniu.png", "chat_jiaoyou.png", {0.8f * w + 10, 0.3f * h + 2}, this, menu,
                                        kAddFriendTag, false, 1, 1));
    // Only the owner is offered the kick; the support server checks it again.
    if (!m_room.ownerId.empty() && m_room.ownerId == UserInfo::qelId) {
        addChild(BackGroundLayer::m_addmenu("chat_anniu02.png", "chat_tiren.png", {0.8f * w + 10, 0.25f * h - 10}, this,
                                            menu, kKickTag, false, 1, 1));
    }

    // The shade lies over the tab that is not chosen.
    stage::ColorLayer* shade = stage::ColorLayer::create({0, 0, 0, 100}, 100, 56);
    if (stage::Sprite* pattern = frameSpriteOrNull("huawenkuang02.png")) {
        // Half of the shade's 100 x 56, which puts the pattern in its middle.
        pattern->setScale(1.5f);
        pattern->setPosition(50, 28);
        shade->addChild(pattern);
    }
    addChild(shade, 1, kShadeTag);
    placeShade();

    // Starts with the head count the hall gave for the room. Each complete messages answer then
    // rewrites it, finding the label by kPopulationTag.
    if (stage::Label* population = stage::Label::create(
            LoadText(kPopulationText) + ":" + std::to_string(m_room.population), kFont, kFontSize)) {
        population->setAnchorPoint({0, 0.5f});
        population->setColor(kParchmentInk);
        population->setPosition(0.6f * w, 0.9f * h + 10);
        addChild(population, 1, kPopulationTag);
    }
    if (stage::Label* name = stage::Label::create(m_room.roomName, kFont, kFontSize)) {
        name->setAnchorPoint({0, 0.5f});
        name->setColor(kParchmentInk);
        name->setPosition(0.1f * w, 0.9f * h + 10);
        addChild(name, 1, kRoomNameTag);
    }
    // Draws one dividing line, stretched sideways by scaleX; without the frame the line is simply
    // left out.
    auto separator = [this](stage::Vec2 at, float scaleX) {
        if (stage::Sprite* line = frameSpriteOrNull("fengexian.png")) {
            line->setPosition(at);
            line->setScaleX(scaleX);
            addChild(line);
        }
    };
    separator({0.5f * w, 0.9f * h - 20}, 2.2f);
    separator({0.5f * w, 0.38f * h - 20}, 2.2f);
    separator({0.5f * w, 0.2f * h}, 2.0f);
    // Both pictures go to the same spot, so their order matters: the second is drawn over the
    // first.
    for (const char* frame : {"hengtiao01.png", "dangqianduixian.png"}) {
        if (stage::Sprite* s = frameSpriteOrNull(frame)) {
            s->setPosition(0.2f * w + 10, 0.25f * h - 10);
            addChild(s);
        }
    }
    // Blank until a player is picked; selectRow finds the label by its tag and writes the nickname
    // into it.
    if (stage::Label* selected = stage::Label::create(" ", kFont, kFontSize)) {
        selected->setAnchorPoint({0, 0.5f});
        selected->setColor(kParchmentInk);
        selected->setPosition(0.4f * w - 30, 0.25f * h - 10);
        addChild(selected, 1, kSelectedTag);
    }
    if (stage::Sprite* under = frameSpriteOrNull("nickname.png")) {
        under->setAnchorPoint({0, 0.5f});
        under->setScaleX(2);
        under->setPosition(0.1f * w + 10, 0.15f * h);
        addChild(under);
        // contentSize does not include the scale, so the width is doubled to match setScaleX(2)
        // above. A 180 x 40 frame gives a box of 360 x 32.
        const stage::Size size(under->contentSize().width * 2, under->contentSize().height * 0.8f);
        stage::EditBox* box = stage::EditBox::create(size, stage::Scale9Sprite::create("transparent.png"));
        box->setAnchorPoint({0, 0.5f});
        box->setPosition(0.1f * w + 10, 0.15f * h);
        box->setFontSize(kFontSize);
        box->setMaxLength(kMaxInputCharacters);
        box->setInputMode(stage::EditBoxInputMode::Any);
        box->setReturnType(stage::EditBoxReturnType::Done);
        // The hint is put in as real text. That is why editingDidBegin has to clear it and why the
        // send button treats text equal to it as empty.
        box->setText(LoadText(kHintText));
        box->setDelegate(this);
        addChild(box, 2, kInputTag);
    }
    // The help topic is stored in GameData before the help layer is created.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpChat);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// Lays the shade over the tab not chosen, going by m_tab; called once the shade is added and again
// on each tab switch.
void ChatLayer::placeShade() {
    stage::Node* shade = getChildByTag(kShadeTag);
    if (!shade) return;
    const stage::Size win = winSize();
    // By its lower-left corner: over the private tab while the public one is chosen, and the
    // same distance left of the public tab's centre the other way round.
    const float x = m_tab == kPublicTab ? 0.4f * win.width - 25 : 0.2f * win.width + 10 - 48;
    // The buttons' centres are at 0.3 of the height and the shade is 56 high, so 29 below that
    // covers them from -29 to +27. Across, in a 480 wide window, the shade starts at 167 for the
    // private tab (centre 215) and at 58 for the public one (centre 106), 48 left of the centre
    // both times.
    shade->setPosition(x, 0.3f * win.height - 29);
}

// m_tab is set first because both calls below read it. It is also the channel of the next message
// sent, so switching tabs changes where the player's text goes.
void ChatLayer::switchTab(int tab) {
    m_tab = tab;
    placeShade();
    printfChatInf();
}

void ChatLayer::editingDidBegin(stage::EditBox* box) {
    // Only the untouched hint is cleared; text the player has already typed stays when he comes
    // back to the box.
    if (box && box->text() == LoadText(kHintText)) box->setText("");
}

// ---- The message list --------------------------------------------------------------------------

void ChatLayer::printfChatInf() {
    // The old table goes before m_shown and m_heights change, as it takes its row count and sizes
    // from them.
    removeChildByTag(kTableTag, true);
    // A copy, so messages appended to the history later do not alter the rows on show until the
    // next rebuild. m_heights runs parallel to it, one height for each message.
    m_shown = m_tab == kPrivateTab ? m_history.privateOnes() : m_history.all();
    m_heights.clear();
    if (m_shown.empty()) return;

    std::vector<stage::Label*> texts;
    float content = 0;
    for (const ChatData& m : m_shown) {
        // The text is the server's: shown as it is, never as a format.
        stage::Label* text = stage::Label::create(m.text, kFont, kFontSize, {kTextWidth, 0});
        // A row is its wrapped text plus 36 above it for the line with channel, sex mark, name and
        // badges. A message whose label could not be made keeps its place with 36 alone, and texts
        // then holds null for it.
        const float height = (text ? text->contentSize().height : 0) + 36;
        texts.push_back(text);
        m_heights.push_back(height);
        content += height;
    }
    const stage::Size win = winSize();
    float viewHeight = kTableHeight, shortfall = 0;
    // A short list gets a table only as high as its rows, raised by the difference so that its top
    // edge stays put. Rows of 60 and 84 make 144: the view is 144 high and starts 246 higher, and
    // 144 + 246 = 390 again.
    if (content < kTableHeight) {
        shortfall = kTableHeight - content;
        viewHeight = content;
    }
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, viewHeight));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(0.1f * win.width, 0.37f * win.height + shortfall);
    table->setDelegate(this);
    if (shortfall > 0) table->setBouncing(false);
    addChild(table, 0, kTableTag);
    // The table asks cellCount and cellSizeAt for its rows, so m_shown and m_heights must be
    // complete by now.
    table->reloadData();

    // The visible contents are placed straight into the scroll container, not into the cells. The
    // cells stay blank and serve for touches, so positions here must add up to the same heights
    // that cellSizeAt reports.
    stage::Node* rows = table->container();
    // Heights count from the bottom, so y starts at the top and drops by one row each time. With
    // rows of 60 and 84 the first lies at 144 - 60 = 84 and the second at 0.
    float y = content;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const ChatData& m = m_shown[i];
        y -= m_heights[i];
        stage::Label* text = texts[i];
        const float textHeight = text ? text->contentSize().height : 0;
        // Even rows have the dark band; odd rows a lighter one, so that the light text stays
        // readable on the parchment.
        const stage::Color4B bandColour =
            i % 2 == 0 ? stage::Color4B{49, 37, 36, 255} : stage::Color4B{82, 66, 58, 255};
        stage::ColorLayer* band = stage::ColorLayer::create(bandColour, 390, m_heights[i]);
        // Each band is as high as its row and all are lowered by the same 5, so neighbours still
        // meet without a gap.
        band->setPosition(5, y - 5);
        rows->addChild(band, 0);
        if (text) {
            text->setAnchorPoint({0, 0});
            text->setPosition(25, y);
            if (m.vip) text->setColor({255, 0, 0});
            rows->addChild(text, 1);
        }
        // The text stands on the row's lower edge, and the line with the name starts where the
        // text ends. A row at 84 with text 24 high has it at 108, leaving the 36 up to 144.
        const float lineY = y + textHeight;
        float wordWidth = 0;
        if (stage::Label* channel =
                stage::Label::create(channelWord(m.channel), kFont, kFontSize, {kChannelWidth, 0})) {
            channel->setAnchorPoint({0, 0});
            channel->setColor(channelColour(m.channel));
            channel->setPosition(5, lineY);
            rows->addChild(channel, 1);
            // The width of the word itself, not of the 96 wide box it is laid out in; the sex mark
            // below is placed by it.
            wordWidth = channel->textSize().width;
        }
        // The sex mark ends the channel word; a long word pushes the name along.
        float x = 5 + kChannelWidth;
        if (stage::Sprite* sex = frameSpriteOrNull(sexIcon(m.sex))) {
            // With an icon 24 wide, a word of 50 gives max(67, 57) = 67, and the name keeps its
            // usual start at 101. A word of 80 gives max(67, 87) = 87, and the name moves to 87 +
            // 24 + 4 = 115.
            const float at = std::max(kChannelWidth - sex->contentSize().width - 5, 5 + wordWidth + 2);
            sex->setAnchorPoint({0, 0});
            sex->setPosition(at, lineY);
            rows->addChild(sex, 1);
            x = std::max(x, at + sex->contentSize().width + 4);
        }
        stage::Label* nickname = stage::Label::create(m.nickname, kFont, kFontSize);
        // Measured before setDimensions widens the label to 300, so that the marks follow the end
        // of the name and not the end of its box.
        float nicknameWidth = nickname ? nickname->textSize().width : 0;
        // All three conditions are needed: a name 260 wide scrolls for a VIP with a badge, but is
        // drawn as a plain label when either mark is missing. In the scrolling case this label has
        // only served for measuring.
        if (nickname && m.vip && m.badge > 0 && nicknameWidth > kBannerWidth) {
            // A long name beside the marks scrolls in a window of its own.
            stage::Node* strip = stage::Node::create();
            strip->setContentSize({380, 32});
            strip->setPosition(0, lineY);
            BroadcastMsg* banner = BroadcastMsg::create();
            banner->setdatas(m.nickname, 0.01f, {kBannerWidth, 32}, {x, 0}, {255, 215, 0});
            strip->addChild(banner);
            rows->addChild(strip, 1);
            // The marks now follow the window instead of the full name.
            nicknameWidth = kBannerWidth;
        } else if (nickname) {
            nickname->setDimensions({kNicknameWidth, 0});
            nickname->setAnchorPoint({0, 0});
            nickname->setColor({255, 215, 0});
            nickname->setPosition(x, lineY);
            rows->addChild(nickname, 1);
        }
        x += nicknameWidth;
        if (m.vip) {
            if (stage::Sprite* vip = frameSpriteOrNull("vip2.png")) {
                vip->setAnchorPoint({0, 0});
                vip->setScale(1.2f);
                vip->setPosition(x, lineY);
                rows->addChild(vip, 1);
                // contentSize leaves out the scale, hence the factor again: a picture 40 wide
                // takes 48 and a gap of 5.
                x += vip->contentSize().width * 1.2f + 5;
            }
        }
        // Does not depend on the VIP mark: a player without it has his badge directly after the
        // name. Badge 3 is the frame "qian003.png".
        if (m.badge > 0) {
            // A badge without its picture is left out.
            if (stage::Sprite* badge = frameSpriteOrNull(frameNameWithNumber("qian00%d.png", m.badge))) {
                badge->setAnchorPoint({0, 0});
                badge->setPosition(x, lineY);
                rows->addChild(badge, 1);
            }
        }
    }
}

unsigned ChatLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_shown.size()); }

stage::Size ChatLayer::cellSizeAt(stage::TableView*, unsigned idx) {
    // A row number beyond the heights gets height 0 instead of reading past the vector.
    return stage::Size(kTableWidth, idx < m_heights.size() ? m_heights[idx] : 0);
}

// Cells carry no contents, so any reused one will do and the row number is not needed.
stage::TableViewCell* ChatLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

// The cell's index is the message's index in m_shown; selectRow checks its range.
void ChatLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (cell) selectRow(static_cast<int>(cell->idx()));
}

// ---- Polling -----------------------------------------------------------------------------------

bool ChatLayer::polling() const { return isScheduled(stage::timerHandler(&ChatLayer::getMsgUpdata)); }

// Does nothing while the timer runs, so the answer branches can call it freely without adding a
// second timer or shifting the current one.
void ChatLayer::schedulePoll() {
    if (!polling()) schedule(stage::timerHandler(&ChatLayer::getMsgUpdata), kPollInterval);
}

// Both steps are needed: unscheduling stops the ticks, while the flag keeps the answer to a poll
// already sent from starting the timer again.
void ChatLayer::suspendPolling() {
    m_pollSuspended = true;
    unschedule(stage::timerHandler(&ChatLayer::getMsgUpdata));
}

void ChatLayer::resumePolling() {
    PointTransportAtSupportServer();
    m_pollSuspended = false;
    // Lets the player challenge again; until this is cleared, sendChallengeReq returns at once.
    m_fightPending = false;
    schedulePoll();
}

void ChatLayer::getMsgUpdata(float) {
    if (m_pollSuspended) return;
    // Takes down a waiting overlay that is still up, such as the one from onEnter; the poll itself
    // runs without one.
    hideWaiting();
    SendGetMsgReq(kPollConstant);
}

// ---- Commands ----------------------------------------------------------------------------------

void ChatLayer::SendGetMsgReq(int constant) {
    // The transport has a single address shared by all requests, and a challenge, friend request
    // or role sheet turns it to the game server. So each chat command sets it again just before
    // sending.
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(GetMessagesRequest(constant), this,
                                                httpResponseHandler(&ChatLayer::httpResponseCallback));
}

void ChatLayer::SendSpeekReq(int channel, const std::string& targetId, const std::string& text) {
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(SpeakRequest(channel, targetId, text), this,
                                                httpResponseHandler(&ChatLayer::httpResponseCallback));
}

void ChatLayer::SendOutRoomReq() {
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(NewChatRequest(kChatLeaveRoom), this,
                                                httpResponseHandler(&ChatLayer::httpResponseCallback));
}

void ChatLayer::SendTiRenReq(short roomId, const std::string& targetId) {
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(KickRequest(roomId, targetId), this,
                                                httpResponseHandler(&ChatLayer::httpResponseCallback));
}

void ChatLayer::sendChallengeReq() {
    // One fight at a time; without a selection there is nobody to fight (a rematch after a rebuild).
    if (m_fightPending || m_selectedId == "0") return;
    m_fightPending = true;
    // Polling stops before the address changes, since a poll tick would point the shared transport
    // back at the support server.
    suspendPolling();
    PointTransportAtGameServer();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    Singleton<HttpConnect>::getInstance()->send(ChallengeRequest(m_selectedId), this,
                                                httpResponseHandler(&ChatLayer::httpResponseCallback));
}

// Replaces the whole scene. The sender is not used, which lets the answer to leaving call this
// directly as well as a message box.
void ChatLayer::toHall(stage::Ref*) { Singleton<App>::getInstance()->replace(ChatRoomLayer::create()); }

void ChatLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Every command of the room is answered here. The error handler goes first, and when it takes
    // the answer the package is not read. An answer's command is the request's plus the offset, as
    // 306 is answered by 1306.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) {
        m_fightPending = false;
        return;
    }
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    auto fail = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); };

    if (command == kChatSpeak + kGameAnswerOffset) {
        if (status == 0) {
            if (stage::EditBox* box = inputBox()) box->setText("");
            hideWaiting();
            // Fetches the list at once, so that the player need not wait up to 5 s for the next
            // tick to see new messages.
            SendGetMsgReq(kPollConstant);
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kGoneText);
        } else if (status >= 3 && status <= 7) {
            fail(kSpeakTextBase + status);
        }
        // The send button had suspended polling; it starts again whatever the status was.
        m_pollSuspended = false;
        schedulePoll();
    } else if (command == kChatGetMessages + kGameAnswerOffset) {
        if (status == 0) {
            ChatMessagesAnswer answer;
            // The messages are read into a local first, so an answer that ends too early adds
            // nothing to the history.
            if (!ReadChatMessages(*package->GetBuffer(), answer)) {
                AnswerCutShort(package, this);
                return;
            }
            if (auto* population = dynamic_cast<stage::Label*>(getChildByTag(kPopulationTag)))
                population->setString(LoadText(kPopulationText) + ":" + std::to_string(answer.population));
            for (const ChatData& m : answer.messages) m_history.append(m);
            // Without new messages the table is left alone, so a quiet poll does not rebuild the
            // list the player is scrolling through.
            if (!answer.messages.empty()) printfChatInf();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2 || status == 3) {
            // Out of the room: no more polls; the box's OK leaves.
            suspendPolling();
            showMessage(LoadText(status == 2 ? kGoneText : kKickedText).c_str(), kMessageBoxFail, this,
                        stage::menuHandler(&ChatLayer::ChatQuit), nullptr);
            return;
        }
        // An answer that arrives while polling is held back does not start it again.
        if (!m_pollSuspended) schedulePoll();
    } else if (command == kChatKick + kGameAnswerOffset) {
        if (status == 0) {
            showMessage(LoadText(kKickDoneText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status >= 2 && status <= 4) {
            fail(kKickTextBase + status);
        }
        // Ends the suspension made by the kick button, for refused kicks too.
        m_pollSuspended = false;
        schedulePoll();
    } else if (command == kChatLeaveRoom + kGameAnswerOffset) {
        // Each status ends in the hall; a failure only shows its box first and goes there on OK.
        if (status == 1 || status == 2) {
            showMessage(LoadText(status == 1 ? kBusyText : kRoomGoneText).c_str(), kMessageBoxFail, this,
                        stage::menuHandler(&ChatLayer::toHall), nullptr);
        } else {
            toHall(this);
        }
    } else if (command == kChatChallenge + kGameAnswerOffset) {
        // Cleared for every status. On status 0 the branch returns without resumePolling, so
        // polling stays off while the fight lies over the room; the other statuses reach it at the
        // end.
        m_fightPending = false;
        if (status == 0) {
            if (!FightScriptCutShort(package, this, false)) startFight(package);
            return;
        }
        if (status == 1)
            fail(kBusyText);
        else if (status == 2)
            fail(kTiredText);
        resumePolling();
    }
}

void ChatLayer::startFight(RecvPackage* package) {
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(kFightSourceChat);
    // The fight's data travels through GameData: the source and the answer's buffer are stored
    // there before the fight layer is created.
    data->setFightInfo(package->GetBuffer());
    FightLayer* fight = FightLayer::create();
    if (!fight) {
        // Without a fight layer nothing would close later and start polling again, so it is done
        // here.
        resumePolling();
        return;
    }
    fight->startFight("0");
    addChild(fight, FightLayer::kOverlayZOrder);
}
