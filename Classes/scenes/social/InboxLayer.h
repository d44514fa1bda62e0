// The inbox: the letters left for the player (command 61) drawn as cards; touching a card opens
// the message form to answer its sender, unless the letter cannot be answered.
#pragma once
#include <vector>

#include "scenes/social/MessageInf.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class InboxLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    static constexpr int kBackTag = 0;
    static constexpr int kTableTag = 1234;
    static constexpr int kFormZ = 10;
    static constexpr short kInboxCommand = 61;
    static constexpr float kCardWidth = 420, kCardHeight = 120;
    static constexpr float kTableWidth = 410, kTableHeight = 630;

    static InboxLayer* create();
    bool init() override;
    ~InboxLayer() override;
    // The first time on the stage: builds the screen and asks for the inbox.
    void onEnter() override;
    // The hub, unless a message form lies over the inbox (it takes the key itself).
    void onBackKey() override;

    // The back button: the hub.
    void inboxLayerMenu(stage::Ref* sender);
    // Table data source: one card per letter, 420 x 120; the cards' contents lie in the scroll content.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A card touched: text 54 for a letter from "0", else the form to answer its sender.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // Rebuilds the cards (tag 1234).
    void printfInboxInf();
    // Background with title and the back button.
    void loadGameResource();

    void sendInboxReq(const std::string& ownId);
    // Answer 1061.
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<MessageInf>& messages() const { return m_messages; }
    stage::TableView* tableView() const;

private:
    bool hasForm() const;

    std::vector<MessageInf> m_messages;
    bool m_built = false;
};
