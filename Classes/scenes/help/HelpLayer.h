// The help screen: every help line of the game in one scrolling list, the topics' titles as
// headings. Its back button and the Back key return to a new hub.
#pragma once
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class HelpLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // The first help text, and the text before which the list ends.
    static constexpr int kFirstText = 55;
    static constexpr int kEndText = 125;
    // The most lines the list counts.
    static constexpr int kMaxLines = 100;
    // Height of a row of the table (points).
    static constexpr float kRowHeight = 39;

    static HelpLayer* create();
    // Builds the screen the first time it enters the stage.
    void onEnter() override;
    // Back to a new hub.
    void onBackKey() override;

    // The back button (tag 0): back to a new hub.
    virtual void backMenu(stage::Ref* sender);
    // The background, the frame, the back button and the list.
    virtual void loadGameResource();

    // The number of help lines: texts 55 upwards, up to text 125, each present, at most 100.
    static unsigned helpLineCount();
    // True for the lines that open a topic (drawn as headings).
    static bool isHeading(unsigned line);

    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // Only logs the row.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    stage::TableView* table() const { return m_table; }

private:
    stage::Size m_size;
    stage::TableView* m_table = nullptr;
    unsigned m_lines = 0;
};
