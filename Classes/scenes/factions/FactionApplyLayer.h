// The leader's list of the players who asked to join (command 23), ten to a page; a touched row
// opens a pop-up to accept (24 with 1), refuse (24 with 0) or look at the player's role sheet.
#pragma once
#include "scenes/factions/FactionApplyInfo.h"
#include "scenes/factions/FactionPages.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class FactionApplyLayer : public BaseLayer {
public:
    static constexpr int kPreviousTag = 20;
    static constexpr int kNextTag = 21;
    // Pop-up items.
    static constexpr int kAcceptTag = 50;
    static constexpr int kRefuseTag = 51;
    static constexpr int kViewTag = 52;
    static constexpr int kCloseTag = 53;
    // Row labels: name, level, note.
    static constexpr int kNameTag = 100;
    static constexpr int kLevelTag = 2000;
    static constexpr int kNoteTag = 3000;
    static constexpr int kHighlightTag = 10006;
    static constexpr int kPopupTag = 10007;
    static constexpr int kPopupZ = 1;
    static constexpr int kRoleZ = 2;
    static constexpr short kListCommand = 23;
    static constexpr short kDecideCommand = 24;

    static FactionApplyLayer* create();
    bool init() override;
    ~FactionApplyLayer() override;
    void onEnter() override;

    // Back: the faction entry (which leads back into the hall).
    virtual void menubreakCallback(stage::Ref* sender);
    // 20 previous page, 21 next page.
    virtual void menuCallback(stage::Ref* sender);
    // A pop-up item: the pop-up goes, then the item acts on the selected application.
    virtual void menuMenuLayerCallback(stage::Ref* sender);
    virtual void loadGameResource();

    // Command 23 for the page awaited.
    void sendCreateFactionReq();
    void resetData();
    // Answers 1023 and 1024.
    void httpResponseCallback(int code, RecvPackage* package);
    // A touch on a row of the page selects it and opens the pop-up.
    bool onTouchBegan(stage::Touch* touch) override;

    const FactionPages<FactionApplyInfo>& pages() const { return m_pages; }
    int selected() const { return m_selected; }
    stage::Node* popup() const { return getChildByTag(kPopupTag); }

private:
    const FactionApplyInfo* selectedRow() const;
    void decide(bool accept);

    FactionPages<FactionApplyInfo> m_pages{FactionPages<FactionApplyInfo>::PageCount::OneMore};
    int m_selected = -1;
    bool m_built = false;
};
