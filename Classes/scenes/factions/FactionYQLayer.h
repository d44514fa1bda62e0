// The faction's members (command 28), ten to a page. A touched row opens a pop-up: fight the member
// (114), ask him to be a friend, look at his role sheet, and for the leader only expel him (27).
#pragma once
#include <string>

#include "scenes/factions/FactionPages.h"
#include "scenes/factions/FactionYQInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class FactionYQLayer : public BaseLayer {
public:
    static constexpr int kPreviousTag = 20;
    static constexpr int kNextTag = 21;
    // Pop-up items.
    static constexpr int kFightTag = 50;
    static constexpr int kAddFriendTag = 51;
    static constexpr int kViewTag = 52;
    static constexpr int kCloseTag = 53;
    static constexpr int kExpelTag = 54;
    // Row labels: name, level, power.
    static constexpr int kNameTag = 100;
    static constexpr int kLevelTag = 1000;
    static constexpr int kValueTag = 2000;
    static constexpr int kHighlightTag = 10006;
    static constexpr int kPopupTag = 10007;
    static constexpr int kPopupZ = 1;
    static constexpr int kRoleZ = 2;
    // Commands.
    static constexpr short kListCommand = 28;
    static constexpr short kExpelCommand = 27;
    static constexpr short kFightCommand = 114;

    static FactionYQLayer* create();
    bool init() override;
    ~FactionYQLayer() override;
    // The faction, and whether the viewer leads it (the hall says so).
    void setFactionID(int factionId, bool leader);
    void onEnter() override;

    // Back: the faction entry (which leads back into the hall).
    virtual void menubreakCallback(stage::Ref* sender);
    // 20 previous page, 21 next page.
    virtual void menuCallback(stage::Ref* sender);
    // A pop-up item: the pop-up goes, then the item acts on the selected member.
    virtual void menuMenuLayerCallback(stage::Ref* sender);
    // The OK of the expel confirmation: command 27.
    virtual void msgTiRenCallback(stage::Ref* sender);
    virtual void loadGameResource();

    // Command 28 for the page awaited.
    void sendCreateFactionReq();
    void resetData();
    // Answers 1028, 1027 and 1114 (the add-friend popup takes its own answer).
    void httpResponseCallback(int code, RecvPackage* package);
    bool onTouchBegan(stage::Touch* touch) override;

    const FactionPages<FactionYQInfo>& pages() const { return m_pages; }
    int selected() const { return m_selected; }
    bool leader() const { return m_leader; }
    stage::Node* popup() const { return getChildByTag(kPopupTag); }

private:
    const FactionYQInfo* selectedRow() const;
    // Asks for the member to become a friend: the add-friend popup over this screen.
    void requestFriendship(const std::string& userId);
    void sendWithMember(short command, const std::string& userId);
    void startFight(RecvPackage* package);

    FactionPages<FactionYQInfo> m_pages{FactionPages<FactionYQInfo>::PageCount::OneMore};
    int m_factionId = 0;
    bool m_leader = false;
    int m_selected = -1;
    bool m_built = false;
};
