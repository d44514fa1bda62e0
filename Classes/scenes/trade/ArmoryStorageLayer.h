// Storage: the pieces a fighter keeps, in a grid whose usable size is the storage capacity; the
// chosen piece's description and a pop-up of functions on it: wear, repair, melt, put up for sale
// in the personal shop (with a price typed into a box), enlarge the storage. Opened from the
// armory (its back button returns there) or pushed by the personal shop (back pops to it).
#pragma once
#include <string>
#include <vector>

#include "scenes/trade/ArmoryRecords.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/TableView.h"

class RecvPackage;

class ArmoryStorageLayer : public BaseLayer,
                           public stage::TableViewDataSource,
                           public stage::TableViewDelegate,
                           public stage::EditBoxDelegate {
public:
    // Buttons and pop-up entries (ArmoryStorageLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kFunctionsTag = 1;
    static constexpr int kWearTag = 2;
    static constexpr int kRepairTag = 3;
    static constexpr int kMeltTag = 4;
    static constexpr int kSaleTag = 5;
    static constexpr int kEnlargeTag = 6;
    static constexpr int kCloseTag = 7;
    static constexpr int kPersonalShopTag = 8;
    // The price dialog's buttons (sellPriceMenu).
    static constexpr int kPriceCancelTag = 0;
    static constexpr int kPriceOkTag = 1;
    // Children.
    static constexpr int kPriceDialogTag = 1000;
    static constexpr int kTableTag = 1431;
    static constexpr int kDescribeLayerTag = 1432;
    static constexpr int kGridMenuTag = 1433;
    static constexpr int kSelectionTag = 1434;
    static constexpr int kFunctionLayerTag = 1436;
    // Commands.
    static constexpr short kListCommand = 211;
    static constexpr short kWearCommand = 212;
    static constexpr short kRepairCommand = 213;
    static constexpr short kMeltCommand = 214;
    static constexpr short kEnlargeCommand = 215;
    static constexpr short kSellCommand = 611;
    // The grid.
    static constexpr int kColumns = 5;
    static constexpr float kRowHeight = 100;
    static constexpr float kTableWidth = 400, kTableHeight = 300;

    static ArmoryStorageLayer* create();
    bool init() override;
    ~ArmoryStorageLayer() override;
    // The first time on the stage: builds the screen and asks for the storage list.
    void onEnter() override;
    // The Back key does nothing here.
    void onBackKey() override;
    // Set (the default): back replaces this with the armory. Cleared by the personal shop, which
    // pushed this screen: back pops to it.
    void setBackFlag(bool flag) { m_backFlag = flag; }
    bool backFlag() const { return m_backFlag; }

    // Background, buttons, separator, help.
    void loadGameResource();
    // Command 211 or 215 (no fields).
    void sendBagFuncReq(short command);
    // Command 212, 213 or 214 with the selected piece.
    void sendArmoryFuncReq(short command);
    // Command 611 with the selected piece and the price.
    void sendArmorySellReq(int price);
    // Answers 1211 to 1215 and 1611.
    void httpResponseCallback(int code, RecvPackage* package);
    // The grid of the capacity with the pieces; the first piece selected.
    void printfArmoryStoreInf();
    // The selected piece's description (empty past the list's end).
    void printfArmoryDescribe();
    // A grid place (tag: its column; its row is where it lies).
    void SelectMenu(stage::Ref* sender);
    // The pop-up of functions.
    void FunctionLayer();
    // Buttons and functions by tag.
    void ArmoryStorageLayerMenu(stage::Ref* sender);
    // The confirmation's OK: the pending command.
    void OKMenu(stage::Ref* sender);
    // The price dialog.
    void sellPrice();
    // The price dialog's cancel (tag 0) and OK (tag 1).
    void sellPriceMenu(stage::Ref* sender);
    // The price text as a price: 1 to 6 decimal digits (spaces around allowed); -1 for anything else.
    static int parsePrice(const std::string& text);

    // A touch outside the open pop-up closes it (the touch still goes on to the screen).
    bool onTouchBegan(stage::Touch* touch) override;

    // Table data source and delegate: one empty cell of 400 × 100 per row.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    // The price box: its first edit clears the initial "100".
    void editingDidBegin(stage::EditBox* box) override;

    // ---- Inspection ----------------------------------------------------------------------------
    int capacity() const { return m_capacity; }
    int rowCount() const { return m_rows; }
    int selectedIndex() const { return m_selected; }
    const std::vector<ArmoryStorageInf>& pieces() const { return m_list; }
    stage::TableView* tableView() const;
    stage::Node* selectionFrame() const;
    stage::EditBox* priceBox() const { return m_priceBox; }

private:
    bool hasSelectedPiece() const { return m_selected >= 0 && m_selected < static_cast<int>(m_list.size()); }
    void closeFunctions();
    void refresh();
    float contentHeight() const { return m_rows * kRowHeight; }

    int m_capacity = 0;
    int m_rows = 0;
    std::vector<ArmoryStorageInf> m_list;
    int m_touchedRow = -1; // the table's last report, for the log only
    int m_selected = -1;
    short m_pending = 0;
    std::string m_pendingName; // the piece the last function named
    bool m_backFlag = true;
    stage::EditBox* m_priceBox = nullptr; // inside the price dialog
    bool m_built = false;
};
