// The server list screen.
#include "scenes/entry/ServerListLayer.h"

#include "shell/widgets/GameStyle.h"

#include <string>

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace {

constexpr int kTitleText = 419;
constexpr int kServerFullText = 287;
constexpr int kServerMaintenanceText = 288;
constexpr float kNameFontSize = 30;
constexpr float kNewFontSize = 20;
constexpr stage::Color3B kLastServerColor{0, 255, 0};
constexpr stage::Color3B kNewColor{255, 0, 0};

// The list frame, or a stand-in that stays touchable when the frame is missing.
stage::Sprite* rowPicture() {
    // The function returns a valid sprite even if the frame lookup gives null. serverButton()
    // needs that, because it takes the row's size from the finished button.
    stage::Sprite* sprite = frameSpriteOrPlaceholder("serverlistback.png");
    return sprite ? sprite : stage::Sprite::create();
}

} // namespace

ServerListLayer* ServerListLayer::create() { return stage::createObject<ServerListLayer>(); }

bool ServerListLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start server list");
    return true;
}

void ServerListLayer::onEnter() {
    // The layout waits until here because init() runs before a caller can hand the list to
    // setServerListInfo(); laid out there, the screen would see no entries. The list must be set
    // before the screen is entered.
    BaseLayer::onEnter();
    App::appLog("%d", static_cast<int>(m_servers.size()));
    loadGameResource();
}

// Builds the button for both the last-server entry and the scrolling rows. The tag must be the
// entry's index in m_servers, since ServerListCallback() finds the chosen server by it alone.
stage::MenuItemSprite* ServerListLayer::serverButton(const ServerListInfo& server, stage::Color3B nameColor, int tag) {
    stage::MenuItemSprite* button = stage::MenuItemSprite::create(
        rowPicture(), rowPicture(), this, stage::menuHandler(&ServerListLayer::ServerListCallback));
    button->setTag(tag);
    stage::Size size = button->contentSize();
    stage::Label* name = stage::Label::create(server.name, kGameFont, kNameFontSize);
    // Without a name label the button is still returned, so the entry can be chosen; the "NEW"
    // mark is left out too, as its place depends on the name's width.
    if (!name) return button;
    name->setColor(nameColor);
    name->setPosition(size.width / 2, size.height / 2);
    button->addChild(name);
    if (server.state == kServerStateNew) {
        if (stage::Label* mark = stage::Label::create("NEW", kGameFont, kNewFontSize)) {
            mark->setColor(kNewColor);
            mark->setAnchorPoint({0, 0.5f});
            // The name is centred, so its right end lies at half the button's width plus half its
            // own. With a button 300 wide and a name 100 wide the mark starts at x = 200.
            mark->setPosition((size.width + name->contentSize().width) / 2, size.height * 0.7f);
            button->addChild(mark);
        }
    }
    return button;
}

void ServerListLayer::loadGameResource() {
    stage::Size win = stage::Director::instance().winSize();
    if (stage::Sprite* background = stage::Sprite::create("serverback.jpg")) {
        background->setPosition(win.width / 2, win.height / 2);
        addChild(background);
    }

    float titleWidth = 0;
    if (stage::Label* title = stage::Label::create(LoadText(kTitleText), kGameFont, kNameFontSize)) {
        title->setAnchorPoint({0, 0.5f});
        title->setPosition(0.1f * win.width, 0.8f * win.height);
        addChild(title);
        titleWidth = title->contentSize().width;
    }

    const int n = static_cast<int>(m_servers.size());
    // An id of 0 in entry 0 means the account has no last server, and the button is left out.
    if (n > 0 && m_servers[0].id != 0) {
        stage::MenuItemSprite* last = serverButton(m_servers[0], kLastServerColor, 0);
        last->setAnchorPoint({0, 0.5f});
        // The button starts 40 points before the title's right end. titleWidth stays 0 if the
        // title could not be made.
        last->setPosition(0.1f * win.width + titleWidth - 40, 0.8f * win.height);
        stage::Menu* lastMenu = stage::Menu::create({last});
        lastMenu->setPosition(0, 0);
        addChild(lastMenu);
    }

    MyMenu* rows = MyMenu::create();
    rows->setPosition(0, 0);
    // Entry 0 has its own button above, so the rows start at 1 and each keeps its index as tag.
    for (int i = 1; i < n; ++i) {
        stage::MenuItemSprite* row = serverButton(m_servers[i], stage::colors::white, i);
        row->setAnchorPoint({0.5f, 1});
        // The anchor is the row's top edge, and y falls by kRowHeight per row. With n = 4 the tops
        // are at 262, 192 and 122, and 262 is also the container height set below, so the first
        // row touches the top.
        row->setPosition(153, kRowHeight * n + kLastRowHeight - kRowHeight * i);
        rows->addItem(row);
    }

    stage::Node* container = stage::Node::create();
    container->addChild(rows);
    m_scrollView = stage::ScrollView::create(stage::Size(kViewWidth, kViewHeight), container);
    m_scrollView->setDirection(stage::ScrollDirection::Vertical);
    m_scrollView->setPosition(kViewX, kViewY);
    m_scrollView->setContainerSize(stage::Size(kViewWidth, kRowHeight * (n - 1) + kLastRowHeight));
    // Opens the list scrolled to its top: 350 is kViewHeight + kRowHeight - kLastRowHeight (332 +
    // 70 - 52), which makes the offset the view height minus the container height. With n = 10 the
    // container is 682 high and the offset -350, so its top sits at 332. Changing any of those
    // constants means changing 350 as well.
    m_scrollView->setContentOffset(stage::Vec2(0, 350 - kRowHeight * n));
    addChild(m_scrollView);
    // Rows scrolled out of the window must not react.
    rows->setVisibleRect(stage::Vec2(kViewX, kViewY), stage::Size(kViewWidth, kViewHeight));
}

void ServerListLayer::ServerListCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // The sign is tested before the tag is cast to size_t, where a negative value would turn into
    // a huge index.
    if (!item || item->tag() < 0 || item->tag() >= static_cast<int>(m_servers.size())) return;
    const ServerListInfo& server = m_servers[static_cast<size_t>(item->tag())];
    switch (server.state) {
    case kServerStateNormal:
    case kServerStateNew: {
        std::string port = std::to_string(server.port);
        // The address is made from these fields: anything that would change its host or path
        // makes the server unavailable.
        if (!IsAcceptableServerAddress(server.ip, port)) {
            GameJavaBridge::ShowToastMessage(LoadText(kServerMaintenanceText));
            return;
        }
        // The choice is stored before the next screen is created, because that screen asks for
        // GameServerURL() in its init() and sends serverId in its first request.
        UserInfo::serverId = server.id;
        UserInfo::serverIP = server.ip;
        UserInfo::serverPost = port;
        Singleton<App>::getInstance()->replace(UserRegisterLayer::create());
        break;
    }
    case kServerStateFull: GameJavaBridge::ShowToastMessage(LoadText(kServerFullText)); break;
    case kServerStateMaintenance: GameJavaBridge::ShowToastMessage(LoadText(kServerMaintenanceText)); break;
    // A state outside ServerState leaves the screen as it is, without a toast.
    default: break;
    }
}
