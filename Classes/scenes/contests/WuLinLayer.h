// The martial tournament: the state the server runs it in (command 501) drawn as the sign-up
// text with its button, a waiting notice, or the stage picture with the pairs still in; touching
// a player opens a small menu to challenge him (114), add him as a friend or view his role. The
// rules (502) and the player's own tournament fights (503, each replayed with 505) are two more
// views.
#pragma once
#include <string>
#include <vector>

#include "scenes/contests/WuLinTopData.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class WuLinLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int kViewTag = 1500;
    static constexpr int kPlayerMenuTag = 1501;
    static constexpr int kSelectionTag = 1502;
    // Buttons (WuLinLayerMenu) and the player menu's choices (WuLinTopCaidanMenu).
    static constexpr int kRegisterTag = 0;
    static constexpr int kRecordsTag = 1;
    static constexpr int kRulesTag = 2;
    static constexpr int kChallengeTag = 3;
    static constexpr int kAddFriendTag = 4;
    static constexpr int kViewRoleTag = 5;
    static constexpr int kCloseTag = 6;
    // View modes.
    static constexpr int kMainView = 0;
    static constexpr int kRulesView = 1502;
    static constexpr int kRecordsView = 1503;
    // Commands.
    static constexpr short kStateCommand = 501;
    static constexpr short kRulesCommand = 502;
    static constexpr short kRecordsCommand = 503;
    static constexpr short kApplyCommand = 504;
    static constexpr short kReplayCommand = 505;
    static constexpr short kChallengeCommand = 114;

    static WuLinLayer* create();
    // Stores the window size, the main view, and logs "all init finish,start wu lin layer...".
    bool init() override;
    ~WuLinLayer() override;
    // The first time on the stage: builds the frame, shows the waiting overlay, asks for the state.
    void onEnter() override;
    // The Back key does nothing on this screen.
    void onBackKey() override {}

    void loadGameResource();
    // Requests.
    void sendInWuLinReq();
    void sendRuleReq();
    void sendRecordReq();
    void sendApplyReq();
    void sendRecordDetailReq(const std::string& recordId);
    // Command 114 against opponentId; also the settlement's fight again (without an overlay). Only
    // one at a time: nothing is sent while one is unanswered.
    void sendChallengeReq();
    // Buttons by tag: 0 sign up (after a confirmation), 1 records, 2 rules.
    void WuLinLayerMenu(stage::Ref* sender);
    // OK of the sign-up question: command 504.
    void WuLinApplyOK(stage::Ref* sender);
    // A player touched (tag = index): the selection frame moves there and the player menu opens.
    void WuLinTopCaidan(stage::Ref* sender);
    // The player menu: 3 challenge, 4 add friend, 5 role, 6 close.
    void WuLinTopCaidanMenu(stage::Ref* sender);
    // Back: from the rules or records to the main view, from the main view to the hub.
    void backMainMenu(stage::Ref* sender);
    // Builds the current view.
    void printfWuLinInf();
    void httpResponseCallback(int code, RecvPackage* package);
    // A touch outside the player menu's rectangle closes it (the touch is not taken).
    bool onTouchBegan(stage::Touch* touch) override;

    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    int tournamentState() const { return m_state; }
    int viewMode() const { return m_viewMode; }
    bool registered() const { return m_registered; }
    const std::vector<WuLinTopData>& players() const { return m_players; }
    const std::vector<WuLinTopData>& records() const { return m_records; }
    int selectedPlayer() const { return m_selectedPlayer; }
    // Where player `i` of `count` sits in the stage view: rows 64 points apart, drawn closer when
    // that many rows would run into the button bar.
    static stage::Vec2 playerPosition(int i, int count);
    // The scale of the plates, names and selection frame for `count` players (1 when the rows
    // keep their full spacing).
    static float plateScale(int count);

private:
    // The add-friend popup for the player: the one place that knows how it is opened.
    void openAddFriend(const std::string& userId);
    stage::TableView* buildTable(float x, float width);

    stage::Size m_screenSize;
    int m_state = 0;
    std::string m_infoText;
    bool m_registered = false;
    int m_entryFee = 0;
    int m_shownCount = 0;
    std::vector<WuLinTopData> m_players;
    std::vector<WuLinTopData> m_records;
    int m_viewMode = kMainView;
    int m_selectedPlayer = -1;
    std::string m_opponentId;
    stage::Size m_textSize;
    bool m_challengePending = false;
    bool m_built = false;
};
