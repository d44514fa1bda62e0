// The podium: the awards the server holds for the player (prizes of contests and rankings), one
// framed entry each in a table; touching an entry claims that award (command 201), and after a
// successful claim the list is asked for again (200).
#pragma once
#include <string>
#include <vector>

#include "scenes/contests/AwardListInf.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class PodiumLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Children of the screen.
    static constexpr int kTableTag = 10001;
    static constexpr int kBackTag = 0;
    // Commands.
    static constexpr short kListCommand = 200;
    static constexpr short kClaimCommand = 201;
    // The table and its rows (design points).
    static constexpr float kTableWidth = 410, kTableHeight = 630;
    static constexpr float kRowWidth = 420, kRowHeight = 120;

    static PodiumLayer* create();
    // Logs "all init finish,start PodiumLayer".
    bool init() override;
    ~PodiumLayer() override;
    // The first time on the stage: builds the frame, shows the waiting overlay, asks for the list.
    void onEnter() override;
    // The Back key: a new hub replaces this screen.
    void onBackKey() override;

    // The background with its title and the back button.
    void loadGameResource();
    // Command 200.
    void sendAwardListReq();
    // Command 201 for the award with this id.
    void sendRecAwardReq(const std::string& awardId);
    // Back button (tag 0): the hub.
    void podiumLayerMenu(stage::Ref* sender);
    // OK of the claim's message: the table goes and the list is asked for again.
    void messageMenu(stage::Ref* sender);
    // The table of the last list, its entries drawn over the rows.
    void printfAwardList();
    // Answers 1200 and 1201.
    void httpResponseCallback(int code, RecvPackage* package);

    // Table data source: one empty 420 × 120 row per award, filled from the bottom.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // Row r shows award n − 1 − r: that award is claimed.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    const std::vector<AwardListInf>& awards() const { return m_awards; }
    stage::TableView* tableView() const;
    int touchedAward() const { return m_touched; }

private:
    std::vector<AwardListInf> m_awards;
    int m_touched = -1;
    bool m_built = false;
};
