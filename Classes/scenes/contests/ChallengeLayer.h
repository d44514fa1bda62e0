// The challenge screen: a list of opponents chosen by the server (command 44); touching a row
// opens a small pop-up beside the finger to fight him (114), ask him to be a friend (46), look at
// his role sheet, or close. The settlement's fight-again button calls sendFightReq again.
#pragma once
#include <string>
#include <vector>

#include "scenes/contests/ChallengedInfo.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class ChallengeLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Children of the screen.
    static constexpr int kTableTag = 10001;
    static constexpr int kPopupTag = 10002;
    static constexpr int kPopupZ = 10;
    static constexpr int kRoleZ = 2;
    // Pop-up choices.
    static constexpr int kFightTag = 50;
    static constexpr int kAddFriendTag = 51;
    static constexpr int kViewRoleTag = 52;
    static constexpr int kCloseTag = 53;
    // A row: the container of its pieces and the pieces that change from row to row.
    static constexpr int kRowContainerTag = 111;
    static constexpr int kSelectMarkTag = 149;
    static constexpr int kHeadTag = 150;
    static constexpr int kLevelTag = 151;
    static constexpr int kNameTag = 152;
    static constexpr int kWinRateTag = 153;
    static constexpr int kAttrATag = 154;
    static constexpr int kAttrBTag = 155;
    static constexpr int kAttrCTag = 156;
    static constexpr int kAttrDTag = 157;
    // Commands.
    static constexpr short kListCommand = 44;
    static constexpr short kFightCommand = 114;
    static constexpr short kAddFriendCommand = 46;
    // Row and table sizes, and where the table lies (design points).
    static constexpr float kRowWidth = 380, kRowHeight = 125;
    static constexpr float kTableWidth = 380, kTableHeight = 580;
    static constexpr float kTableX = 55, kTableY = 120;

    static ChallengeLayer* create();
    // Logs that the screen is made.
    bool init() override;
    // Logs that the screen goes.
    ~ChallengeLayer() override;
    // The first time on the stage: builds the screen, shows the waiting overlay and asks for the list.
    void onEnter() override;

    // Background with title, the back and refresh buttons and the framed panel.
    void loadGameResource();
    // Command 44: the opponent list.
    void sendChallengeReq();
    // Waiting overlay and command 114 against the selected row; nothing without a valid selection.
    void sendFightReq();
    // Refresh button: waiting overlay and a new list.
    void menurefreshCallback(stage::Ref* sender);
    // Back button: the main hub replaces this screen.
    void menubreakCallback(stage::Ref* sender);
    // The pop-up's choices by tag (50 fight, 51 friend, 52 role, 53 close); each hides the pop-up first.
    void menuMenuLayerCallback(stage::Ref* sender);
    // Rebuilds the table (tag 10001) and the hidden pop-up (tag 10002) with no row selected.
    void printfChanllegeList();
    // Answers 1044, 1114 and 1046.
    void httpResponseCallback(int code, RecvPackage* package);

    // Touches on the screen itself: the pop-up's area is claimed (the table is deaf meanwhile),
    // a touch on the list is remembered as where the pop-up opens, any other touch hides it.
    bool onTouchBegan(stage::Touch* touch) override;
    void onTouchEnded(stage::Touch* touch) override;
    void onTouchCancelled(stage::Touch* touch) override;

    // Table data source: one row per opponent read, 380 × 125 points, built or reused.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A row was tapped: it is selected and the pop-up opens at the remembered touch point.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // Scrolling hides the pop-up and forgets the touch point.
    void scrollViewDidScroll(stage::ScrollView* view) override;

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<ChallengedInfo>& challengedList() const { return m_list; }
    int rowCount() const { return m_rowCount; }
    int selectedRow() const { return m_selected; }
    stage::Vec2 touchPoint() const { return m_touchPoint; }
    stage::TableView* tableView() const;
    stage::Node* popup() const;

private:
    void sendWithTarget(short command, const std::string* userId);
    void hidePopup();
    // The lowest touch point whose pop-up still lies above the button bar.
    float lowestPopupPoint() const;
    void buildPopup();
    void buildRow(stage::Node* container);
    void fillRow(stage::Node* container, const ChallengedInfo& info, bool selected);
    void startFight(RecvPackage* package);
    bool hasValidSelection() const { return m_selected >= 0 && m_selected < static_cast<int>(m_list.size()); }

    std::vector<ChallengedInfo> m_list;
    int m_rowCount = 0;
    int m_selected = -1;
    stage::WeakRef<stage::Node> m_touchedRow; // the container of the row touched last
    stage::Vec2 m_touchPoint;
    bool m_built = false;
};
