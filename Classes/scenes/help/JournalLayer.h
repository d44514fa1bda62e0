// The journal: the player's recent events in the order the server sends them, each with its kind
// title, time and text; touching a fight entry replays that fight over the journal (command 43).
#pragma once
#include <vector>

#include "scenes/help/JournalInf.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class JournalLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int kTableTag = 10001;
    static constexpr int kBackTag = 0;
    // Commands.
    static constexpr short kJournalCommand = 42;
    static constexpr short kReplayCommand = 43;
    // The table and its rows (design points).
    static constexpr float kTableWidth = 410, kTableHeight = 630;
    static constexpr float kRowWidth = 400, kRowHeight = 120;

    static JournalLayer* create();
    bool init() override;
    ~JournalLayer() override;
    // The first time on the stage: builds the frame, shows the waiting overlay, asks for the journal.
    void onEnter() override;
    // The Back key: a new hub replaces this screen.
    void onBackKey() override;

    // The background with its title and the back button.
    void loadGameResource();
    // Command 42.
    void sendJournalReq();
    // Command 43 for the entry with this id.
    void sendOPTReq(const std::string& entryId);
    // The back button (tag 0): the hub.
    void JournalLayerMenu(stage::Ref* sender);
    // The table of the last list with the entries drawn over its rows, entry 0 at the top.
    void printfJournalInf();
    // Answers 1042 and 1043.
    void httpResponseCallback(int code, RecvPackage* package);

    // Table data source: one empty 400 × 120 row per entry.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // Row r (counted from the bottom) shows entry n − 1 − r: a fight entry is replayed.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    const std::vector<JournalInf>& entries() const { return m_entries; }
    stage::TableView* tableView() const;

private:
    std::vector<JournalInf> m_entries;
    bool m_built = false;
};
