// The inbox: building, the cards and command 61.
#include "scenes/social/InboxLayer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/social/LeaveMessageLayer.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// Fetches the player's letters once, on first entering the stage, and draws them as a scrolling
// column of cards. The answer is read into a local list, moved into m_messages and drawn by
// printfInboxInf, which builds a new table each time. The table's cells are blank and serve for
// scrolling and touches, while the visible cards lie beside them in the table's container. A
// touched cell's index leads back to m_messages and from there to the answer form, which gets its
// addressee through a static. As long as that form is a child here, card touches and the Back key
// do nothing.
constexpr short kInboxAnswer = InboxLayer::kInboxCommand + kGameAnswerOffset;
constexpr int kBusyText = 28;
constexpr int kCannotAnswerText = 54;
const char* const kNetworkError = "net work error!";
const char* const kFont = kGameFont;


} // namespace

InboxLayer* InboxLayer::create() { return stage::createObject<InboxLayer>(); }

bool InboxLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start inbox");
    return true;
}

InboxLayer::~InboxLayer() { App::appLog("end inbox"); }

void InboxLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again neither builds the screen twice nor sends a second request.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendInboxReq(UserInfo::qelId);
}

stage::TableView* InboxLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

void InboxLayer::loadGameResource() {
    BackGroundLayer::biaotiname = "title_02.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * winSize().width, 36}, this,
                                        stage::menuHandler(&InboxLayer::inboxLayerMenu), kBackTag, true, 1, 1));
}

// ---- Cards -------------------------------------------------------------------------------------

void InboxLayer::printfInboxInf() {
    // The old table goes before the empty check, so an empty inbox leaves no earlier cards
    // standing.
    removeChildByTag(kTableTag, true);
    if (m_messages.empty()) return;
    const stage::Size win = winSize();
    const int n = static_cast<int>(m_messages.size());
    const float content = n * kCardHeight;
    float height = kTableHeight, shortfall = 0;
    // Few cards get a table just as high as they are, raised by the missing height so that its top
    // edge stays put. Three letters make 360 of 630: height 360, shortfall 270. Six make 720, so
    // the height stays 630 and the rest is scrolled.
    if (content < kTableHeight) {
        shortfall = kTableHeight - content;
        height = content;
    }
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, height));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(0.08f * win.width, 0.12f * win.height + shortfall);
    table->setDelegate(this);
    if (shortfall > 0) table->setBouncing(false);
    addChild(table, 0, kTableTag);
    table->reloadData();

    stage::Node* cards = table->container();
    for (int i = 0; i < n; ++i) {
        const MessageInf& m = m_messages[static_cast<size_t>(i)];
        // Heights count upwards from the container's bottom. With three letters the first card's
        // top is at 360 and the last one's at 120, in step with the top-down cells that take the
        // touches.
        const float top = (n - i) * kCardHeight;
        cards->addChild(BackGroundLayer::tankuangBG({15, top - 12}, {375, 96}));
        // The heading and the text are the server's: shown as they are, never as a format.
        if (stage::Label* heading = stage::Label::create(m.headText + " " + m.tailText, kFont, 20, {380, 24})) {
            heading->setAnchorPoint({0, 0});
            heading->setColor({255, 215, 0});
            heading->setPosition(0.05f * win.width, top - 40);
            cards->addChild(heading, 1);
        }
        if (stage::Label* body = stage::Label::create(m.content, kFont, 20, {372, 0})) {
            // Hung by its top left corner from the line the heading stands on, so a longer text
            // grows downwards and not into the heading.
            body->setAnchorPoint({0, 1});
            body->setPosition(0.05f * win.width, top - 40);
            cards->addChild(body, 1);
        }
    }
}

unsigned InboxLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_messages.size()); }

stage::Size InboxLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kCardWidth, kCardHeight); }

// A reused cell needs no refilling, because nothing of a letter is ever put into it.
stage::TableViewCell* InboxLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void InboxLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell || cell->idx() >= m_messages.size() || hasForm()) return;
    // Cards and rows are both counted from the top here (the table fills top-down).
    const MessageInf& m = m_messages[cell->idx()];
    if (m.senderId == "0") {
        showMessage(LoadText(kCannotAnswerText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    // Must be set before addChild: the form copies it when it enters the stage.
    LeaveMessageLayer::otherUserID = m.senderId;
    if (LeaveMessageLayer* form = LeaveMessageLayer::create()) addChild(form, kFormZ);
}

// Looks through the children instead of keeping a pointer, since the form removes itself without
// telling this screen.
bool InboxLayer::hasForm() const {
    for (stage::Node* child : children())
        if (dynamic_cast<LeaveMessageLayer*>(child)) return true;
    return false;
}

// ---- Keys and buttons --------------------------------------------------------------------------

void InboxLayer::inboxLayerMenu(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

void InboxLayer::onBackKey() {
    if (hasForm()) return;
    Singleton<App>::getInstance()->replace(createHubScreen());
}

// ---- Command 61 --------------------------------------------------------------------------------

void InboxLayer::sendInboxReq(const std::string& ownId) {
    // The byte count covers the same two strings that are written next; a further field has to be
    // added in both places.
    auto* package = NewRequest(kInboxCommand, StringFieldBytes(ownId) + StringFieldBytes(UserInfo::token));
    package->GetBuffer()->Write(ownId.c_str());
    package->GetBuffer()->Write(UserInfo::token.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&InboxLayer::httpResponseCallback));
}

void InboxLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before any return below, so a failed answer ends the waiting display too.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    if (package->GetCommand() != kInboxAnswer) return;
    switch (package->GetStatus()) {
    case 0: {
        // A cut answer leaves m_messages and the cards as they were.
        std::vector<MessageInf> letters;
        if (!ReadInbox(*package->GetBuffer(), letters)) {
            AnswerCutShort(package, this);
            return;
        }
        m_messages = std::move(letters);
        printfInboxInf();
        break;
    }
    case 1: showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
    default: showMessage(kNetworkError, kMessageBoxFail, nullptr, nullptr, nullptr); break;
    }
}
