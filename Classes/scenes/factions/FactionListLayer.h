// The factions of the server, ten to a page (command 20); a touched row opens that faction's hall
// as an outsider, and the search button opens the form in search mode. Pages once received are
// kept, so paging back and forth asks the server only for pages not seen yet.
#pragma once
#include "scenes/factions/FactionListInfo.h"
#include "scenes/factions/FactionPages.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class FactionListLayer : public BaseLayer {
public:
    static constexpr int kPreviousTag = 20;
    static constexpr int kNextTag = 21;
    static constexpr int kSearchTag = 22;
    // Row labels: name, level, members.
    static constexpr int kNameTag = 100;
    static constexpr int kLevelTag = 1000;
    static constexpr int kMembersTag = 2000;
    static constexpr short kListCommand = 20;

    static FactionListLayer* create();
    bool init() override;
    ~FactionListLayer() override;
    // The first time on the stage: the layout, the waiting overlay and the first page.
    void onEnter() override;

    // Back: the faction entry.
    virtual void menubreakCallback(stage::Ref* sender);
    // 20 previous page, 21 next page, 22 search.
    virtual void menuCallback(stage::Ref* sender);
    virtual void loadGameResource();

    // Command 20 for the page awaited.
    void sendCreateFactionReq();
    // The ten rows and the page label.
    void resetData();
    // Answer 1020.
    void httpResponseCallback(int code, RecvPackage* package);
    // A touch on a row of the page opens its hall.
    bool onTouchBegan(stage::Touch* touch) override;

    const FactionPages<FactionListInfo>& pages() const { return m_pages; }

private:
    FactionPages<FactionListInfo> m_pages{FactionPages<FactionListInfo>::PageCount::RoundedUp};
    bool m_built = false;
};
