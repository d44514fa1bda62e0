// The friends screen: the player's friends with their level and whether they were challenged
// (command 2, asked again with the server's total when it is larger than the count wanted), and
// for the selected friend a pop-up to fight him (110), take him as a student by a fight (112),
// look at his role sheet, or remove him (12). The list is kept in the session's friend cache, so
// coming back shows it without asking the server.
#pragma once
#include <string>
#include <vector>

#include "data/FightData.h"
#include "data/SocialRecords.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class FriendsLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Buttons of the screen (FriendsLayerMenu) and of the row pop-up (caidanlayer_menu).
    static constexpr int kBackTag = 0;
    static constexpr int kMenuTag = 1;
    static constexpr int kChallengeTag = 2;
    static constexpr int kStudentTag = 3;
    static constexpr int kViewTag = 4;
    static constexpr int kRemoveTag = 5;
    static constexpr int kCloseTag = 6;
    // Children of the screen.
    static constexpr int kTableTag = 1234;
    static constexpr int kPopupTag = 1235;
    static constexpr int kHighlightTag = 1236;
    // A row's name and level in the scroll content: these plus the row number.
    static constexpr int kRowNameTag = 2000;
    static constexpr int kRowLevelTag = 3000;
    static constexpr int kPopupZ = 10;
    static constexpr int kRoleZ = 20;
    // Screen states.
    static constexpr int kStateNormal = 0;
    static constexpr int kStateRole = 1;
    static constexpr int kStatePopup = 2;
    // Commands.
    static constexpr short kListCommand = 2;
    static constexpr short kRemoveCommand = 12;
    static constexpr short kChallengeCommand = 110;
    static constexpr short kStudentCommand = 112;
    // Rows and the table (design points).
    static constexpr float kRowWidth = 380, kRowHeight = 32;
    static constexpr float kTableWidth = 380, kTableHeight = 550;
    // The count of friends asked for at first.
    static constexpr int kFirstCount = 127;

    static FriendsLayer* create();
    bool init() override;
    ~FriendsLayer() override;
    // The first time on the stage: builds the screen; draws the friend cache when it holds
    // friends, else asks for the list.
    void onEnter() override;
    // State 0: the hub; state 2: the pop-up goes; state 1: nothing. The state becomes 0.
    void onBackKey() override;
    // While the pop-up is shown, a touch outside its area closes it.
    bool onTouchBegan(stage::Touch* touch) override;

    // Tag 0 acts as the Back key, tag 1 opens the row pop-up when there are friends.
    void FriendsLayerMenu(stage::Ref* sender);
    // Table data source: one row per friend, 380 x 32; the rows' contents lie in the scroll content.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A row touched: its friend is selected and the pop-up opens.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // The row pop-up with its five buttons (tags 2 .. 6).
    void caidanlayer();
    // The pop-up's buttons on the selected friend; the pop-up goes after any of them.
    void caidanlayer_menu(stage::Ref* sender);
    // Rebuilds the list (tag 1234) with the highlight on the top row and friend 0 selected.
    void printfFriendsInf();
    // Background, title, buttons, frame, column headers, separators, footer and help.
    void loadGameResource();

    // Commands 2, 12, 110 and 112.
    void sendFriendsReq(int offset, int count);
    void sendDelFriendsReq(const std::string& id);
    void sendChallengeReq(const std::string& id);
    void sendTudiReq(const std::string& id, int mode);
    // Answers 1002, 1012, 1110 and 1112.
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<FriendsInf>& friends() const { return m_friends; }
    int selectedFriend() const { return m_selected; }
    int countWanted() const { return m_countWanted; }
    int state() const { return m_state; }
    stage::TableView* tableView() const;
    stage::Node* popup() const { return getChildByTag(kPopupTag); }

private:
    void sendWithFriend(short command, const std::string& id, int mode);
    void removePopup();
    void moveHighlight();
    void startFight(RecvPackage* package, FightSource source);
    bool hasSelection() const { return m_selected >= 0 && m_selected < static_cast<int>(m_friends.size()); }

    std::vector<FriendsInf> m_friends;
    int m_selected = 0;
    int m_countWanted = kFirstCount;
    int m_offset = 0;
    int m_state = kStateNormal;
    std::string m_removing; // the friend whose removal was asked for
    bool m_built = false;
};
