// The shop screen: one class for the three shops (ShopLayer::to_witch_shop: 1 and 2 the equipment
// shops, 3 the item shop). The goods lie in a grid of five places per row; the chosen good's
// name, description and price are shown below with the player's two balances, and the buy
// button buys one piece after a confirmation. Prices, stock and purchases are the server's.
#pragma once
#include <string>
#include <vector>

#include "scenes/trade/ShopRecords.h"
#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

namespace stage {
class Label;
class Sprite;
} // namespace stage

class ShopLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Which shop the next screen shows; set before create().
    static int to_witch_shop;
    static constexpr int kArmourShop = 1;
    static constexpr int kJewelShop = 2;
    static constexpr int kItemShop = 3;

    // Buttons (ShopLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kBuyTag = 1;
    // Children.
    static constexpr int kTableTag = 1001;
    static constexpr int kBuyMenuTag = 1002;
    static constexpr int kGridMenuTag = 1003;
    static constexpr int kSelectionTag = 1004;
    // Commands.
    static constexpr short kEquipListCommand = 218;
    static constexpr short kPropListCommand = 45;
    static constexpr short kCurrencyCommand = 17;
    static constexpr short kPropBuyCommand = 40;
    static constexpr short kEquipBuyCommand = 219;
    // The grid: five places of 77 points per row; the table's full size and where it lies.
    static constexpr int kColumns = 5;
    static constexpr float kCell = 77;
    static constexpr float kTableWidth = 400, kTableHeight = 330;

    static ShopLayer* create();
    bool init() override;
    ~ShopLayer() override;
    // The first time on the stage: builds the screen and asks for the goods.
    void onEnter() override;
    // Back to the hub.
    void onBackKey() override;

    // Background with the shop's title, back button, separator and the two balance labels.
    void loadGameResource();
    // Command 218 with the shop kind (1 or 2).
    void sendEquipReq(int kind);
    // Command 45.
    void sendPropReq();
    // Command 17.
    void sendCurrencyReq();
    // Command 40 for one piece of the item.
    void sendPropBuyReq(int itemId);
    // Command 219 for one piece of the equipment.
    void sendEquipBuyReq(short equipId);
    // Answers 1218, 1045, 1017, 1040 and 1219.
    void httpResponseCallback(int code, RecvPackage* package);

    // The grid of the current list, the selection on the first good and the buy button.
    void printfShopInf();
    // Back (tag 0) and buy (tag 1).
    void ShopLayerMenu(stage::Ref* sender);
    // A grid place: its column is its tag, its row is where it lies.
    void cellMenu(stage::Ref* sender);
    // The buy confirmation for the chosen good.
    void tankuang_layer();
    // The confirmation's OK: the purchase request.
    void buyOKMenu(stage::Ref* sender);

    // Table data source and delegate: one empty cell of 400 × 77 per row of the grid.
    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;
    void cellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<PropShopInf>& propList() const { return m_props; }
    const std::vector<EquipShopInf>& equipList() const { return m_equips; }
    const CurrencyInf& currency() const { return m_currency; }
    int chosenId() const { return m_chosenId; }
    int chosenPrice() const { return m_chosenPrice; }
    int chosenCurrency() const { return m_chosenCurrency; }
    int rowCount() const { return m_rows; }
    stage::TableView* tableView() const;
    stage::Node* selectionFrame() const;
    stage::Label* nameLabel() const { return m_name; }
    stage::Label* priceLabel() const { return m_price; }
    stage::Label* descriptionLabel() const { return m_description; }
    stage::Label* firstBalanceLabel() const { return m_firstBalance; }
    stage::Label* secondBalanceLabel() const { return m_secondBalance; }

private:
    int goodsCount() const;
    void choose(int index);
    void requestBalances();
    void showFail(int textId);

    std::vector<PropShopInf> m_props;
    std::vector<EquipShopInf> m_equips;
    CurrencyInf m_currency;
    int m_shop = 0; // the shop this screen shows, taken at creation
    int m_rows = 0;
    int m_touchedRow = -1; // the table's last report, for the log only
    int m_chosenId = 0;
    int m_chosenPrice = 0;
    int m_chosenCurrency = 0;
    stage::Label* m_name = nullptr;
    stage::Label* m_description = nullptr;
    stage::Label* m_price = nullptr;
    stage::Label* m_firstBalance = nullptr;
    stage::Label* m_secondBalance = nullptr;
    bool m_built = false;
};
