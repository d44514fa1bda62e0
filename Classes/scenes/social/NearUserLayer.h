// The nearby players: the device's place asked from the host, sent (80), and the players near it
// (81) shown as cards; a card's floating pop-up fights the player (114), asks him to be a friend
// (46) or shows his role sheet. The list is kept in the session for 300 seconds.
#pragma once
#include <vector>

#include "data/SocialRecords.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class NearUserLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int kTableTag = 10001;
    static constexpr int kPopupTag = 10002;
    static constexpr int kFightTag = 50;
    static constexpr int kAddFriendTag = 51;
    static constexpr int kViewTag = 52;
    static constexpr int kCloseTag = 53;
    static constexpr int kRingTag = 7;
    static constexpr short kPlaceCommand = 80;
    static constexpr short kListCommand = 81;
    static constexpr short kFightCommand = 114;
    static constexpr short kAddFriendCommand = 46;
    static constexpr double kCacheSeconds = 300;
    static constexpr float kCardWidth = 380, kCardHeight = 125;
    static constexpr float kPopupHalfWidth = 85, kPopupDrop = 230;

    static NearUserLayer* create();
    bool init() override;
    ~NearUserLayer() override;
    void onEnter() override;
    void onBackKey() override;
    bool onTouchBegan(stage::Touch* touch) override;

    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    void scrollViewDidScroll(stage::ScrollView* view) override;

    void menubreakCallback(stage::Ref* sender);
    void menuMenuLayerCallback(stage::Ref* sender);
    void printfChallengeList();
    void loadGameResource();

    // Called back once the host stored the location texts: command 80.
    void sendGPSReq();
    void sendChallengeReq();
    void sendFightReq();
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<NearUserInfo>& players() const { return m_list; }
    int selected() const { return m_selected; }
    stage::Vec2 touchPoint() const { return m_point; }
    stage::TableView* tableView() const;
    stage::Node* popup() const { return getChildByTag(kPopupTag); }
    bool popupShown() const { return popup() && popup()->isVisible(); }

private:
    void fillCard(stage::TableViewCell* cell, unsigned idx);
    void sendWithTarget(short command);
    bool hasSelection() const { return m_selected >= 0 && m_selected < static_cast<int>(m_list.size()); }

    std::vector<NearUserInfo> m_list;
    int m_selected = -1;
    stage::Vec2 m_point{0, 0};
    bool m_built = false;
};
