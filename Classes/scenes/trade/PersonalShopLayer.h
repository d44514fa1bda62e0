// The personal shop: a stall of places in which a player offers pieces from his storage for a
// price. The own shop is a pushed scene where the owner puts pieces up for sale (through the
// storage screen), takes them off, enlarges the stall and reads the sales record; another
// player's shop lies over his role sheet, and the visitor buys there.
#pragma once
#include <string>
#include <vector>

#include "scenes/trade/ArmoryRecords.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class ScrollView;
}

// The screen's actions; each is also the tag of the button that starts it.
enum PersonalShopMenuTag : int {
    kPerShopLeave = 0,
    kPerShopFunctions = 1,
    kPerShopPutUp = 2,
    kPerShopTakeOff = 3,
    kPerShopEnlarge = 4,
    kPerShopClosePopup = 5,
    kPerShopBuy = 6,
    kPerShopRecord = 7,
    kPerShopRecordBack = 8,
};

class PersonalShopLayer : public BaseLayer {
public:
    // Children.
    static constexpr int kContentTag = 999;
    static constexpr int kScrollTag = 1000;
    static constexpr int kDescribeTag = 1001;
    static constexpr int kFunctionLayerTag = 1002;
    static constexpr int kSelectionTag = 1003;
    static constexpr int kMaskTag = 1004;
    // Commands.
    static constexpr short kEnterCommand = 610;
    static constexpr short kTakeOffCommand = 612;
    static constexpr short kBuyCommand = 613;
    static constexpr short kRecordCommand = 614;
    static constexpr short kEnlargeCommand = 615;
    // A stall shows at least this many places.
    static constexpr int kShownPlaces = 15;

    static PersonalShopLayer* create();
    // The own shop (action 1) or a visit to `ownerId`'s shop (action 6).
    static PersonalShopLayer* createFor(int perFunction, const std::string& ownerId);
    // Owner: the own id; main button: the functions pop-up.
    bool init() override;
    ~PersonalShopLayer() override;
    // Builds the screen the first time; every time it enters the stage the shop is asked for
    // again (so that coming back from storage shows what was put up for sale).
    void onEnter() override;
    // Only logs.
    void onBackKey() override;

    // The main button's action: 1 the own shop's functions, 6 buy as a visitor.
    void setPerFunction(int action) { m_perFunction = action; }
    // Whose shop this is.
    void setOwnerId(const std::string& ownerId) { m_ownerId = ownerId; }
    bool isVisitor() const { return m_perFunction == kPerShopBuy; }

    // Background, buttons, separator, help.
    void loadGameResource();
    // Commands 610, 612, 613, 614, 615.
    void sendEntShopReq();
    void sendEqOffReq();
    void sendEqBuyReq();
    void sendBuyRecordReq();
    void sendOpenShopReq();
    // Answers 1610, 1612 to 1615.
    void httpResponseCallback(int code, RecvPackage* package);
    // The stall's places with the pieces; the first place selected.
    void printfShopInf();
    // The selected piece's description (empty past the list's end).
    void printfDescribeInf();
    // The sales record in place of the shop.
    void printfBuyRecordInf();
    // A place (tag: its index).
    void ShopInfMenu(stage::Ref* sender);
    // The own shop's pop-up of functions.
    void FunctionLayer();
    // Every button by its PersonalShopMenuTag.
    void PersonalShopLayerMenu(stage::Ref* sender);
    // The OK of every confirmation.
    void MessageOKMenu(stage::Ref* sender);
    // The OK of "level too low": leaves the shop.
    void LessLevelQuit(stage::Ref* sender);

    // A touch outside the open pop-up closes it (the touch still goes on to the screen).
    bool onTouchBegan(stage::Touch* touch) override;

    // ---- Inspection ----------------------------------------------------------------------------
    const std::string& ownerId() const { return m_ownerId; }
    int perFunction() const { return m_perFunction; }
    int capacity() const { return m_capacity; }
    int selectedIndex() const { return m_selected; }
    const std::vector<ArmoryStorageInf>& pieces() const { return m_list; }
    const std::vector<PerShopBuyInf>& record() const { return m_record; }
    stage::Node* content() const { return getChildByTag(kContentTag); }
    stage::ScrollView* scrollView() const;
    // Where place `index` and the selection frame on it lie in the stall's content.
    stage::Vec2 placePosition(int index) const;
    stage::Vec2 selectionPosition(int index) const;

private:
    bool hasSelectedPiece() const { return m_selected >= 0 && m_selected < static_cast<int>(m_list.size()); }
    void closeFunctions();
    void leave();
    void newContent();
    void reload();

    std::string m_ownerId;
    int m_perFunction = kPerShopFunctions;
    int m_capacity = 0;
    std::vector<ArmoryStorageInf> m_list;
    int m_selected = 0;
    int m_pending = -1;
    std::vector<PerShopBuyInf> m_record;
    bool m_built = false;
    bool m_drawn = false; // the shop was drawn at least once
};
