// The server list: the server the account used last, then every server in a scrolling list.
// Choosing a usable one stores its address and opens the registration and character screen.
// The list comes with the login or registration answer; this screen sends nothing.
#pragma once
#include <vector>

#include "scenes/entry/ServerListInfo.h"
#include "shell/layers/BaseLayer.h"

namespace stage {
class MenuItemSprite;
class ScrollView;
} // namespace stage
class MyMenu;

class ServerListLayer : public BaseLayer {
public:
    // Height of one row of the list and of a row's button area, in points.
    static constexpr float kRowHeight = 70;
    static constexpr float kLastRowHeight = 52;
    // The list's window on the screen.
    static constexpr float kViewX = 87, kViewY = 180, kViewWidth = 306, kViewHeight = 332;

    static ServerListLayer* create();
    // Logs that the screen is made.
    bool init() override;
    // Logs the number of entries and lays out the screen.
    void onEnter() override;

    // Copies the list in: entry 0 the last-used server (id 0: none), then every server.
    void setServerListInfo(const std::vector<ServerListInfo>& list) { m_servers = list; }
    const std::vector<ServerListInfo>& serverListInfo() const { return m_servers; }

    // The entry whose index is the sender's tag: a usable server opens the character screen,
    // another one shows why it cannot be chosen.
    virtual void ServerListCallback(stage::Ref* sender);
    // Background, title, the last-server button and the scrolling list.
    virtual void loadGameResource();

    // The scrolling list (null before the layout).
    stage::ScrollView* scrollView() const { return m_scrollView; }

private:
    // A row's button: the list frame with the entry's name (and "NEW" for a new server).
    stage::MenuItemSprite* serverButton(const ServerListInfo& server, stage::Color3B nameColor, int tag);

    std::vector<ServerListInfo> m_servers;
    stage::ScrollView* m_scrollView = nullptr;
};
