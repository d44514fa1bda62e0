// A chat room: polls the support server every 5 s for new messages (306), shows them in a public
// and a private tab, sends what the player types (305), and acts on a player picked from the
// list: a challenge fight (500, on the game server), a friend request (the add-friend popup, on
// the game server), his role sheet (a second touch), or, for the room's owner, sending him out
// (307). Leaving (304) always ends in the hall.
//
// Polling: it stops while a send, challenge, friend request, kick or role sheet is under way and
// starts again when that is over. A poll answer that arrives meanwhile does not start it again.
#pragma once
#include <string>
#include <vector>

#include "scenes/social/ChatData.h"
#include "scenes/social/HallRoomInf.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/TableView.h"

class RecvPackage;

namespace stage {
class Label;
}

class ChatLayer : public BaseLayer,
                  public stage::EditBoxDelegate,
                  public stage::TableViewDataSource,
                  public stage::TableViewDelegate {
public:
    // Buttons (ChatLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kSendTag = 3;
    static constexpr int kPublicTabTag = 4;
    static constexpr int kPrivateTabTag = 5;
    static constexpr int kChallengeTag = 6;
    static constexpr int kAddFriendTag = 7;
    static constexpr int kKickTag = 9;
    // Children.
    static constexpr int kTableTag = 1234;
    static constexpr int kPopulationTag = 1235;
    static constexpr int kSelectedTag = 1236;
    static constexpr int kInputTag = 1237;
    static constexpr int kShadeTag = 1238;
    static constexpr int kRoomNameTag = 1239;
    static constexpr int kAddFriendZ = 1;
    static constexpr int kRoleZ = 2;
    // Tabs: also the channel of what the player sends.
    static constexpr int kPublicTab = 1;
    static constexpr int kPrivateTab = 2;
    static constexpr float kPollInterval = 5.0f;
    static constexpr int kPollConstant = 10;
    static constexpr int kMaxInputCharacters = 30;
    static constexpr float kTableWidth = 380, kTableHeight = 390;
    static constexpr float kTextWidth = 356;

    // Schedules the 5-second poll.
    static ChatLayer* create();
    bool init() override;
    ~ChatLayer() override;
    // The first time on the stage: points the transport at the support server, builds the room
    // and asks for the messages.
    void onEnter() override;
    // Nothing.
    void onBackKey() override;

    // Buttons by tag (see the tags above).
    void ChatLayerMenu(stage::Ref* sender);
    // Stops polling and leaves the room (304).
    void ChatQuit(stage::Ref* sender);
    // Rebuilds the message list for the current tab.
    void printfChatInf();
    // The 5-second poll: hides the waiting overlay and asks for the messages.
    void getMsgUpdata(float dt);
    void setRoomInf(const HallRoomInf& room) { m_room = room; }
    HallRoomInf getRoomInf() const { return m_room; }
    void loadGameResource();

    // Polling starts again after a role sheet or a fight shown over the room closed; the
    // transport points at the support server again.
    void resumePolling();

    // Edit box: the hint goes when editing begins.
    void editingDidBegin(stage::EditBox* box) override;
    // Table: rows of 380 x their height; the rows' contents lie in the scroll content.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A row touched: its sender is selected; touching the selected one again opens his role sheet.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // The same by row number (as cellTouched does).
    void selectRow(int row);

    // Commands.
    void SendGetMsgReq(int constant);
    void SendSpeekReq(int channel, const std::string& targetId, const std::string& text);
    void SendOutRoomReq();
    void SendTiRenReq(short roomId, const std::string& targetId);
    // The challenge of the selected player (also the settlement's fight-again).
    void sendChallengeReq();
    // Answers 1304 .. 1307 and 1500.
    void httpResponseCallback(int code, RecvPackage* package);
    // The OK of a failure box before the hall replaces the room.
    void toHall(stage::Ref* sender);

    // ---- Inspection ----------------------------------------------------------------------------
    const ChatHistory& history() const { return m_history; }
    const std::vector<ChatData>& shown() const { return m_shown; }
    int tab() const { return m_tab; }
    int selectedRow() const { return m_selectedRow; }
    const std::string& selectedId() const { return m_selectedId; }
    bool pollSuspended() const { return m_pollSuspended; }
    bool polling() const;
    stage::TableView* tableView() const;
    stage::EditBox* inputBox() const;

private:
    void suspendPolling();
    void schedulePoll();
    void switchTab(int tab);
    void placeShade();
    void startFight(RecvPackage* package);
    bool hasSelection() const { return m_selectedRow >= 0; }

    HallRoomInf m_room;
    ChatHistory m_history;
    std::vector<ChatData> m_shown;
    std::vector<float> m_heights;
    int m_tab = kPublicTab;
    int m_selectedRow = -1;
    std::string m_selectedId = "0";
    bool m_pollSuspended = false;
    bool m_fightPending = false;
    bool m_built = false;
};
