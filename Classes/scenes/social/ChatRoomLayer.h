// The chat hall: the rooms of the support server with how full they are (command 301); touching a
// room enters it (303) and the room screen takes over. The back button leaves the hall (302) for
// the hub. While the hall lives the transport points at the support server.
#pragma once
#include <vector>

#include "scenes/social/HallRoomInf.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class ChatRoomLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int kBackTag = 0;
    static constexpr int kTableTag = 1234;
    static constexpr float kRowWidth = 350, kRowHeight = 66;
    static constexpr float kTableWidth = 350, kTableHeight = 500;

    // Points the transport at the support server.
    static ChatRoomLayer* create();
    bool init() override;
    // Points the transport back at the game server.
    ~ChatRoomLayer() override;
    // The first time on the stage: builds the hall and enters it (301).
    void onEnter() override;
    // Nothing.
    void onBackKey() override;

    // Tag 0: leaves the hall (302).
    void ChatRoomLayerMenu(stage::Ref* sender);
    // Table data source: one row per room, 350 x 66; the rows' contents lie in the scroll content.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A room touched: it is remembered and entered (303).
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // Rebuilds the room list (tag 1234).
    void printfHallRoomInf();
    void loadGameResource();

    // 301 or 302.
    void SendIOHullReq(int command);
    void SendInRoomReq(short roomId);
    // Answers 1301, 1302 and 1303.
    void httpResponseCallback(int code, RecvPackage* package);

    // The word for a room's population: text 331 (1 or fewer), 332 (2 to 10) or 333 (11 or more).
    static int populationText(int population);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<HallRoomInf>& rooms() const { return m_rooms; }
    int chosenRoom() const { return m_chosen; }
    stage::TableView* tableView() const;

    // Box OK actions that change the scene once the player has read why.
    void toHub(stage::Ref* sender);

private:
    void enterChosenRoom();

    std::vector<HallRoomInf> m_rooms;
    int m_chosen = 0;
    bool m_built = false;
};
