// The chat hall: building, the room list and commands 301, 302 and 303.
#include "scenes/social/ChatRoomLayer.h"

#include "shell/widgets/GameStyle.h"

#include <algorithm>

#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/social/ChatLayer.h"
#include "scenes/social/ChatRequests.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// Shows the hall's rooms and takes the player from there into a room or back to the hub. Entering
// the stage builds the screen and sends 301; its answer fills m_rooms, from which
// printfHallRoomInf draws the list. A touched row is kept in m_chosen while 303 is under way, and
// the answer opens that room. Answers arrive in httpResponseCallback, where ErrorLayer looks at
// them first. The transport's address is shared state, so both send methods set it again before
// sending.
constexpr int kBusyText = 28;
constexpr int kGoneText = 315;
constexpr int kHallClosedText = 316;
constexpr int kRoomTextBase = 315; // 317, 318, 319 for statuses 2, 3, 4
constexpr int kQuietText = 331, kLivelyText = 332, kCrowdedText = 333;
const char* const kFont = kGameFont;
// The right edge of a room's panel in the list (its frame runs from 15, 320 wide), less a margin.
constexpr float kPanelRight = 15 + 320 - 8;


} // namespace

ChatRoomLayer* ChatRoomLayer::create() {
    ChatRoomLayer* layer = stage::createObject<ChatRoomLayer>();
    // When no layer could be made the transport keeps its address, since no destructor of this
    // class would follow to point it back.
    if (layer) PointTransportAtSupportServer();
    return layer;
}

bool ChatRoomLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start chatRoom");
    return true;
}

ChatRoomLayer::~ChatRoomLayer() {
    // Every screen that follows sets its own address as it sends, so this changes nobody's request.
    PointTransportAtGameServer();
    App::appLog("end chatRoom");
}

void ChatRoomLayer::onEnter() {
    BaseLayer::onEnter();
    // A node can enter the stage more than once; without this flag a second entry would add the
    // widgets twice and send 301 again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendIOHullReq(kChatEnterHall);
}

// The key does nothing here; the way out is the back button, which sends 302 before the hub is
// shown.
void ChatRoomLayer::onBackKey() {}

// Null while there is no list, as with an empty hall, so callers must check it.
stage::TableView* ChatRoomLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// The returned text number also picks the word's colour in printfHallRoomInf, so a new level needs
// a colour there too.
int ChatRoomLayer::populationText(int population) {
    if (population <= 1) return kQuietText;
    if (population <= 10) return kLivelyText;
    return kCrowdedText;
}

// ---- Building ----------------------------------------------------------------------------------

void ChatRoomLayer::loadGameResource() {
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "title_liaotian.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&ChatRoomLayer::ChatRoomLayerMenu), kBackTag, true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.1f * win.width, 0.15f * win.height, 0.8f * win.width - 20, 0.65f * win.height)));
}

void ChatRoomLayer::printfHallRoomInf() {
    // The panels and labels are children of the table's container, so removing the table clears
    // the old rows with it.
    removeChildByTag(kTableTag, true);
    m_chosen = 0;
    if (m_rooms.empty()) return;
    const stage::Size win = winSize();
    const int n = static_cast<int>(m_rooms.size());
    const float content = n * kRowHeight;
    float height = kTableHeight, shortfall = 0;
    // A short list gets a table just as high as its rows, raised by what is missing so that its
    // top edge stays put. Three rooms give 3 * 66 = 198, so the table is 198 high and sits 302
    // higher; eight rooms give 528, which keeps the full 500 and scrolls.
    if (content < kTableHeight) {
        shortfall = kTableHeight - content;
        height = content;
    }
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, height));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(0.1f * win.width + 20, 0.2f * win.height + shortfall);
    table->setDelegate(this);
    if (shortfall > 0) table->setBouncing(false);
    addChild(table, 0, kTableTag);
    // The table asks this layer for its row count and sizes, so m_rooms must hold the new rooms
    // before this point.
    table->reloadData();

    stage::Node* rows = table->container();
    for (int i = 0; i < n; ++i) {
        const HallRoomInf& room = m_rooms[static_cast<size_t>(i)];
        // The container's y axis points up, so the first room has the highest edge: with three
        // rooms the tops are 198, 132 and 66.
        const float top = (n - i) * kRowHeight;
        // The dark panel: the room's coloured words must read on it (white, green, red, yellow).
        rows->addChild(BackGroundLayer::tankuangBG({15, top - 12}, {320, 42}));
        if (stage::Label* name = stage::Label::create(room.roomName, kFont, 24, {320, 29})) {
            name->setAnchorPoint({0, 0});
            name->setColor({255, 255, 0});
            name->setPosition(0.05f * win.width, top - 45);
            rows->addChild(name, 1);
        }
        const int word = populationText(room.population);
        if (stage::Label* busy = stage::Label::create(LoadText(word), kFont, 24)) {
            // From 0.6 of the width when it fits, else ending at the panel's right edge.
            busy->setAnchorPoint({1, 0});
            busy->setColor(word == kQuietText    ? stage::Color3B{255, 255, 255}
                           : word == kLivelyText ? stage::Color3B{0, 255, 0}
                                                 : stage::Color3B{255, 0, 0});
            // The anchor is the right edge, so the word's width is added to its wanted start. In a
            // window 480 wide the start is 288: a word 30 wide ends at 318, while one 60 wide
            // would end at 348 and is held at 327.
            busy->setPosition(std::min(0.6f * win.width + busy->contentSize().width, kPanelRight), top - 45);
            rows->addChild(busy, 1);
        }
    }
}

unsigned ChatRoomLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_rooms.size()); }

stage::Size ChatRoomLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

// Cells stay empty because the rows are drawn straight into the container; a reused cell therefore
// needs no refilling, and its index is what cellTouched works with.
stage::TableViewCell* ChatRoomLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void ChatRoomLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell || cell->idx() >= m_rooms.size()) return;
    // The handling of answer 1303 reads no room from the package, so the choice has to be
    // remembered before the request goes out.
    m_chosen = static_cast<int>(cell->idx());
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendInRoomReq(m_rooms[cell->idx()].roomId);
}

// ---- Buttons -----------------------------------------------------------------------------------

void ChatRoomLayer::ChatRoomLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item || item->tag() != kBackTag) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendIOHullReq(kChatLeaveHall);
}

void ChatRoomLayer::toHub(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

void ChatRoomLayer::SendIOHullReq(int command) {
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(NewChatRequest(static_cast<short>(command)), this,
                                                httpResponseHandler(&ChatRoomLayer::httpResponseCallback));
}

void ChatRoomLayer::SendInRoomReq(short roomId) {
    PointTransportAtSupportServer();
    Singleton<HttpConnect>::getInstance()->send(EnterRoomRequest(roomId), this,
                                                httpResponseHandler(&ChatRoomLayer::httpResponseCallback));
}

void ChatRoomLayer::enterChosenRoom() {
    // The index is checked again because m_chosen is 0 even when the list is empty. On a bad
    // index, or when no room screen can be made, the hall simply stays.
    if (m_chosen < 0 || m_chosen >= static_cast<int>(m_rooms.size())) return;
    ChatLayer* room = ChatLayer::create();
    if (!room) return;
    // The room's data is handed over before the scene change, so the new screen has it when it
    // comes on stage.
    room->setRoomInf(m_rooms[static_cast<size_t>(m_chosen)]);
    Singleton<App>::getInstance()->replace(room);
}

void ChatRoomLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // This must come before the package is read: a true result means the answer has been dealt
    // with and nothing below may run.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    // A box shown before a scene change is read first: its OK changes the scene.
    auto failThenHub = [this](int text) {
        showMessage(LoadText(text).c_str(), kMessageBoxFail, this, stage::menuHandler(&ChatRoomLayer::toHub), nullptr);
    };
    if (command == kChatEnterHall + kGameAnswerOffset) {
        switch (status) {
        case 0: {
            // Read into a local list first, so an answer that ends too early leaves m_rooms and
            // the rows on screen as they were.
            std::vector<HallRoomInf> rooms;
            if (!ReadHallRooms(*package->GetBuffer(), rooms)) {
                AnswerCutShort(package, this);
                return;
            }
            m_rooms = std::move(rooms);
            printfHallRoomInf();
            break;
        }
        case 1: failThenHub(kBusyText); break;
        case 2: failThenHub(kGoneText); break;
        case 3: failThenHub(kHallClosedText); break;
        // An unlisted status leaves for the hub without a message, as there would be no list to
        // show.
        default: toHub(this); break;
        }
    } else if (command == kChatLeaveHall + kGameAnswerOffset) {
        // Both ways end in the hub; status 1 merely shows its text first.
        if (status == 1)
            failThenHub(kBusyText);
        else
            toHub(this);
    } else if (command == kChatEnterRoom + kGameAnswerOffset) {
        switch (status) {
        case 0: enterChosenRoom(); break;
        // With no target or handler, OK just closes the box and the player can pick another room.
        case 1: showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        // Status 2 gives text 317 and then the hub, whereas 3 and 4 give 318 and 319 and keep the
        // player in the hall.
        case 2: failThenHub(kRoomTextBase + status); break;
        case 3:
        case 4:
            showMessage(LoadText(kRoomTextBase + status).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
            break;
        default: break;
        }
    }
}
