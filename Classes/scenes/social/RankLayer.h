// The rankings: players by level (kind 1), players by wins (kind 2) and factions (kind 3), one tab
// each, twenty rows a page (command 47). Pages received are kept, on the screen and in the
// session's caches, and shown again without a request. A row's pop-up challenges the player or
// the faction's leader (114), asks him to be a friend, or shows his role sheet or the faction's hall.
#pragma once
#include <string>
#include <vector>

#include "data/SocialRecords.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;
namespace stage {
class Label;
}

class RankLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Buttons of the screen (RankLayerMenu).
    static constexpr int kMenuTag = 0;
    static constexpr int kBackTag = 1;
    static constexpr int kLevelTabTag = 2;
    static constexpr int kWinsTabTag = 3;
    static constexpr int kFactionTabTag = 4;
    static constexpr int kPreviousTag = 5;
    static constexpr int kNextTag = 6;
    // Buttons of the row pop-up (caidanmenu).
    static constexpr int kChallengeTag = 0;
    static constexpr int kAddFriendTag = 1;
    static constexpr int kViewTag = 2;
    static constexpr int kCloseTag = 3;
    // Children of the screen.
    static constexpr int kTableTag = 1000;
    static constexpr int kPopupTag = 1001;
    static constexpr int kHighlightTag = 1002;
    static constexpr int kPageLabelTag = 1003;
    static constexpr int kNameHeaderTag = 1004;
    static constexpr int kValueHeaderTag = 1005;
    static constexpr int kShadeTag = 1006; // and 1007
    static constexpr int kPopupZ = 10;
    static constexpr int kOverlayZ = 20;
    // Screen states.
    static constexpr int kStateNormal = 0;
    static constexpr int kStateOverlay = 1;
    static constexpr int kStatePopup = 2;
    // Kinds.
    static constexpr int kKindLevel = 1;
    static constexpr int kKindWins = 2;
    static constexpr int kKindFaction = 3;
    // Commands.
    static constexpr short kRankCommand = 47;
    static constexpr short kChallengeCommand = 114;
    static constexpr int kPageSize = 20;
    static constexpr float kRowWidth = 390, kRowHeight = 32;
    static constexpr float kTableWidth = 380, kTableHeight = 550;

    static RankLayer* create();
    bool init() override;
    ~RankLayer() override;
    // The first time on the stage: builds the screen and shows kind 1, from the caches when they
    // hold rows, else asks for its first page.
    void onEnter() override;
    // State 0: the hub; state 2: the pop-up goes; state 1: nothing. The state becomes 0.
    void onBackKey() override;
    // While the pop-up is shown, a touch outside its area closes it.
    bool onTouchBegan(stage::Touch* touch) override;

    // Tags 0 (pop-up), 1 (back), 2 .. 4 (tabs), 5 and 6 (pages).
    void RankLayerMenu(stage::Ref* sender);
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    // A row touched: the highlight moves onto it and the pop-up opens.
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // Draws the current page of `list`.
    void printfRankInf(const std::vector<RankInf>& list);
    // The row pop-up (tag 1001) and its buttons (tags 0 .. 3) on the selected row.
    void caidan_layer();
    void caidanmenu(stage::Ref* sender);
    void loadGameResource();

    // Command 47 for (kind, page), remembered until its answer; command 114 for the remembered target.
    void sendRankReq(const std::string& id, int kind, int page);
    void sendChallengeReq();
    // Answers 1047 and 1114.
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<RankInf>& rows(int kind) const { return m_lists[kind - 1]; }
    int kind() const { return m_kind; }
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int state() const { return m_state; }
    // The selected row's index in the current kind's list, or -1.
    int selectedRow() const { return m_selectedRow; }
    const std::string& challengeTarget() const { return m_target; }
    stage::TableView* tableView() const;
    stage::Node* popup() const { return getChildByTag(kPopupTag); }
    std::string pageLabel() const;

private:
    std::vector<RankInf>& list() { return m_lists[m_kind - 1]; }
    int firstRowOfPage() const { return (m_page - 1) * kPageSize; }
    int cellsOfPage() const;
    void showKind(int kind);
    void showHeaders();
    void ask(int kind, int page);
    void removePopup();
    void moveHighlight();
    void acceptPage(RecvPackage* package);

    std::vector<RankInf> m_lists[3];
    int m_kind = kKindLevel;
    int m_page = 1;
    int m_pageCount = 1;
    int m_selectedRow = -1;
    int m_state = kStateNormal;
    int m_askedKind = kKindLevel; // the (kind, page) of the latest 47
    int m_askedPage = 1;
    std::string m_target;
    bool m_built = false;
};
