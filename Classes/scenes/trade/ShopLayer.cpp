// The shop screen: building, the goods grid and the chosen good, the balances, buying, and
// commands 218, 45, 17, 40 and 219.
#include "scenes/trade/ShopLayer.h"

#include "data/packConfiguration.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/trade/TradeLayout.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/MyMenu.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

// Runs one shop screen whose kind is copied from to_witch_shop when the layer is initialised. The
// first onEnter builds the fixed parts and asks for that kind's goods list; the list answer draws
// the grid and then asks for the balances. Tapping a place goes through cellMenu to choose, which
// stores the chosen id and price that the buy button, the confirmation box and the buy request
// work from. Every answer comes back through httpResponseCallback, and a successful purchase asks
// for the balances again. The kind decides throughout whether m_props or m_equips is read.
int ShopLayer::to_witch_shop = 0;

namespace {

// An answer's command is the request's command plus a fixed offset, which is how
// httpResponseCallback tells the answers apart.
constexpr short kEquipListAnswer = ShopLayer::kEquipListCommand + kGameAnswerOffset;
constexpr short kPropListAnswer = ShopLayer::kPropListCommand + kGameAnswerOffset;
constexpr short kCurrencyAnswer = ShopLayer::kCurrencyCommand + kGameAnswerOffset;
constexpr short kPropBuyAnswer = ShopLayer::kPropBuyCommand + kGameAnswerOffset;
constexpr short kEquipBuyAnswer = ShopLayer::kEquipBuyCommand + kGameAnswerOffset;

// Texts.
constexpr int kSecondBalanceText = 12;
constexpr int kFirstBalanceText = 13;
constexpr int kThanksText = 27;
constexpr int kBusyText = 28;
constexpr int kAskPayText = 36;
constexpr int kAskFirstCurrencyText = 37;
constexpr int kAskSecondCurrencyText = 38;
constexpr int kUnreachableText = 156;

constexpr float kBalanceFontSize = 24;
constexpr float kNameFontSize = 24;
constexpr float kDescriptionFontSize = 20;
// The selection frame marks a box of this size whose lower-left corner lies where the frame goes.
constexpr float kSelectionBox = 50;
// The menu of places lies at height 1 in the table's container, so pictures at 2 cover the place
// frames and the selection at 3 covers both.
constexpr int kGoodsZ = 2;
constexpr int kSelectionZ = 3;

// The answer statuses of command 40 and their texts; other statuses show nothing.
int propBuyText(int status) {
    // Texts don't follow the order of the statuses (2 gives 31, 3 gives 30), so they are listed
    // one by one. The -1 tells the caller to show no message.
    switch (status) {
    case 1: return kBusyText;
    case 2: return 31;
    case 3: return 30;
    case 4: return 32;
    case 5: return 33;
    case 6: return 32; // the same text as a full pack
    case 7: return 35;
    default: return -1;
    }
}

const char* shopTitle(int shop) {
    switch (shop) {
    case ShopLayer::kArmourShop: return "title_07.png";
    case ShopLayer::kJewelShop: return "title_14.png";
    default: return "title_04.png";
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

ShopLayer* ShopLayer::create() { return stage::createObject<ShopLayer>(); }

bool ShopLayer::init() {
    if (!BaseLayer::init()) return false;
    // Copied once, so to_witch_shop must hold the wanted kind before init runs; a later change
    // doesn't affect a screen that is already open.
    m_shop = to_witch_shop;
    App::appLog("all init finish, start shop");
    return true;
}

ShopLayer::~ShopLayer() { App::appLog("end shop"); }

void ShopLayer::onEnter() {
    BaseLayer::onEnter();
    // onEnter runs again whenever the layer returns to the stage. Without this guard a second set
    // of buttons and labels would be added and the list requested again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    if (m_shop == kArmourShop || m_shop == kJewelShop)
        sendEquipReq(m_shop);
    else if (m_shop == kItemShop)
        sendPropReq();
}

void ShopLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

stage::TableView* ShopLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// The frame is a child of the table's container, not of the layer, so it scrolls with the goods.
// The result is null until printfShopInf has built a table.
stage::Node* ShopLayer::selectionFrame() const {
    stage::TableView* table = tableView();
    return table ? table->container()->getChildByTag(kSelectionTag) : nullptr;
}

// ---- Building ----------------------------------------------------------------------------------

void ShopLayer::loadGameResource() {
    const stage::Size win = trade::winSize();
    addChild(ComClass::getBgSprite(2, true, shopTitle(m_shop)));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&ShopLayer::ShopLayerMenu), kBackTag, true, 1, 1));
    if (stage::Sprite* line = trade::addPicture(this, "fengexian.png", {0.5f * win.width, 0.4f * win.height + 10}))
        line->setScaleX(2);
    // Both balance labels start with their caption alone; the currency answer later rewrites the
    // whole string as caption plus amount.
    m_firstBalance =
        trade::addLabel(this, LoadText(kFirstBalanceText), kBalanceFontSize, {0.1f * win.width, 0.16f * win.height});
    m_secondBalance =
        trade::addLabel(this, LoadText(kSecondBalanceText), kBalanceFontSize, {0.5f * win.width, 0.16f * win.height});
}

int ShopLayer::goodsCount() const { return static_cast<int>(m_shop == kItemShop ? m_props.size() : m_equips.size()); }

// ---- The grid ----------------------------------------------------------------------------------

void ShopLayer::printfShopInf() {
    // Takes down whatever an earlier call built before drawing anew. The label pointers are reset
    // because choose tests them for null before writing.
    const stage::Size win = trade::winSize();
    removeChildByTag(kTableTag, true);
    removeChildByTag(kBuyMenuTag, true);
    removeChild(m_name, true);
    removeChild(m_price, true);
    removeChild(m_description, true);
    m_name = m_price = m_description = nullptr;

    const int n = goodsCount();
    // Rounds up so that a partly filled last row counts: with 4 columns, 9 goods give (9 + 3) / 4
    // = 3 rows. It must be set before reloadData, which gets its row count through cellCount.
    m_rows = (n + kColumns - 1) / kColumns;
    const float content = m_rows * kCell;
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setTag(kTableTag);
    table->setDataSource(this);
    table->setDelegate(this);
    float e = 0;
    if (content < kTableHeight) {
        // A short grid keeps its top edge where a full view's would be.
        table->setViewSize(stage::Size(kTableWidth, content));
        table->setBouncing(false);
        // The table is placed by its lower edge, so it is raised by the missing height. For
        // example, a grid 120 high in a view of 200 moves up by 80, and its top still ends 200
        // above the base.
        e = kTableHeight - content;
    }
    table->setPosition(0.1f * win.width + 10, 0.4f * win.height + 30 + e);
    addChild(table);
    table->reloadData();

    // One menu holds the places of all rows and sits in the container beside the table's own
    // cells, which stay empty.
    MyMenu* grid = MyMenu::create();
    grid->setPosition(0, 0);
    grid->setTag(kGridMenuTag);
    // Full rows are laid out even when the last one has fewer goods; choose ignores a tap on a
    // place past the end of the list.
    for (int r = 0; r < m_rows; ++r) {
        for (int j = 0; j < kColumns; ++j) {
            stage::MenuItemImage* place = stage::MenuItemImage::createWithFrameNames(
                "iconkuang.png", "iconkuang.png", "", this, stage::menuHandler(&ShopLayer::cellMenu));
            if (!place) continue;
            place->setTag(j);
            // Heights count from the bottom, so row 0 gets the largest y. cellMenu works the row
            // back out of this formula, so the 37 and kCell must stay the same in both.
            place->setPosition(30 + kCell * j, (m_rows - r) * kCell - 37);
            grid->addItem(place);
        }
    }
    table->container()->addChild(grid, 1);
    // The visible window is converted to world coordinates, so the table must already have its
    // position, its final view size and its parent here.
    grid->setVisibleRect(table->convertToWorldSpace({0, 0}), table->viewSize());

    for (int i = 0; i < n; ++i) {
        const int column = i % kColumns, row = i / kColumns;
        stage::Node* picture = nullptr;
        if (m_shop == kItemShop) {
            // An item the table does not know leaves its place empty.
            if (const PackRecord* record = Singleton<packConfiguration>::getInstance()->getSysConf(m_props[i].itemId)) {
                picture = BackGroundLayer::m_addsprite(record->icon.c_str(), record->number);
                if (picture) picture->setPosition(30 + kCell * column, (m_rows - row) * kCell - 37);
            }
        } else {
            picture = frameSpriteOrNull(trade::equipmentFrame(m_equips[i].pictureNumber));
            if (picture) {
                // Placed by the lower-left corner, 20 left of and 20 below the place's centre (10
                // against 30, 57 against 37), so a picture of 40 by 40 sits in the middle.
                picture->setAnchorPoint({0, 0});
                picture->setPosition(10 + kCell * column, (m_rows - row) * kCell - 57);
            }
        }
        if (picture) table->container()->addChild(picture, kGoodsZ);
    }

    if (stage::Sprite* frame = frameSpriteOrNull("icon_kuang01.png")) {
        frame->setTag(kSelectionTag);
        table->container()->addChild(frame, kSelectionZ);
    }
    m_name = trade::addLabel(this, "", kNameFontSize, {0.1f * win.width, 0.4f * win.height - 20});
    m_price = trade::addLabel(this, "", kNameFontSize, {0.5f * win.width, 0.4f * win.height - 20});
    m_description = trade::addLabel(this, "", kDescriptionFontSize, {0.1f * win.width, 0.4f * win.height - 110},
                                    {0, 0.5f}, {200, 150});
    // Has to come after the frame and the three labels exist, since choose moves the one and fills
    // the others. It also gives the buy button a valid good from the start.
    if (n > 0) choose(0);

    stage::Node* buy =
        BackGroundLayer::m_addmenu("Bg_button2.png", "goumai.png", {0.7f * win.width, 0.3f * win.height - 10}, this,
                                   stage::menuHandler(&ShopLayer::ShopLayerMenu), kBuyTag, true, 1, 1);
    if (buy) {
        // This tag is for the returned node, so that the next redraw can remove it; kBuyTag,
        // passed above, is what ShopLayerMenu compares with the sender's tag.
        buy->setTag(kBuyMenuTag);
        addChild(buy);
    }
}

// Makes the good at `index` the one to buy, and leaves the earlier choice untouched if the index
// is outside the list.
void ShopLayer::choose(int index) {
    if (index < 0 || index >= goodsCount()) return;
    // The row is turned round because the container counts from the bottom: with 4 columns and 3
    // rows, index 5 is column 1 and row 3 - 1 - 1 = 1 from below.
    const int column = index % kColumns, rowFromBottom = m_rows - 1 - index / kColumns;
    if (stage::Node* frame = selectionFrame())
        frame->setPosition(column * kCell + 5 + kSelectionBox / 2, rowFromBottom * kCell + 15 + kSelectionBox / 2);
    std::string name, description;
    if (m_shop == kItemShop) {
        const PropShopInf& good = m_props[static_cast<size_t>(index)];
        m_chosenId = good.itemId;
        m_chosenPrice = good.price;
        m_chosenCurrency = good.currency;
        // An item missing from the table shows an empty name and description, but its id and price
        // are already stored and its price line still appears.
        if (const PackRecord* record = Singleton<packConfiguration>::getInstance()->getSysConf(good.itemId)) {
            name = record->name;
            description = record->description;
        }
    } else {
        const EquipShopInf& good = m_equips[static_cast<size_t>(index)];
        m_chosenId = good.equipId;
        m_chosenPrice = good.price;
        m_chosenCurrency = good.currency;
        name = good.name;
        description = good.description;
    }
    if (m_name) m_name->setString(name);
    if (m_description) m_description->setString(description);
    if (m_price) m_price->setString(trade::priceLine(m_chosenPrice, m_chosenCurrency));
}

// The table is given rows only so that it has a height to scroll; the goods themselves are drawn
// straight into its container.
unsigned ShopLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_rows); }

stage::Size ShopLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kTableWidth, kCell); }

stage::TableViewCell* ShopLayer::cellAt(stage::TableView* table, unsigned) {
    // A reused cell needs no refilling, because cells carry no content of their own.
    stage::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = stage::TableViewCell::create();
    return cell;
}

void ShopLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    // The grid's places know their own row; the table's report only goes to the log.
    if (!cell) return;
    m_touchedRow = static_cast<int>(cell->idx());
    App::appLog("shop row touched: %d", m_touchedRow);
}

void ShopLayer::cellMenu(stage::Ref* sender) {
    auto* place = dynamic_cast<stage::Node*>(sender);
    if (!place) return;
    const int column = place->tag();
    // The tag holds only the column, so the row comes from the height. With 3 rows and a cell of
    // 80, a place at y = 123 gives (240 - 37 - 123) / 80 = 1; the added 0.5 makes the cast round
    // instead of dropping to 0 on a small float error.
    const int rowFromTop = static_cast<int>((m_rows * kCell - 37 - place->position().y) / kCell + 0.5f);
    if (column < 0 || column >= kColumns || rowFromTop < 0 || rowFromTop >= m_rows) return;
    choose(rowFromTop * kColumns + column);
}

// ---- Buttons -----------------------------------------------------------------------------------

void ShopLayer::ShopLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kBackTag)
        onBackKey();
    else if (item->tag() == kBuyTag)
        tankuang_layer();
}

// Builds the question from the stored price and the currency found by the chosen id: currency 1
// takes the first currency's text, anything else the second's. No request goes out until the box's
// OK calls buyOKMenu.
void ShopLayer::tankuang_layer() {
    int currency = 0;
    if (m_shop == kItemShop) {
        for (const PropShopInf& good : m_props)
            if (good.itemId == m_chosenId) currency = good.currency;
    } else {
        for (const EquipShopInf& good : m_equips)
            if (good.equipId == m_chosenId) currency = good.currency;
    }
    const std::string text = LoadText(kAskPayText) + std::to_string(m_chosenPrice) +
                             LoadText(currency == 1 ? kAskFirstCurrencyText : kAskSecondCurrencyText);
    showMessage(text.c_str(), kMessageBoxChoice, this, stage::menuHandler(&ShopLayer::buyOKMenu), nullptr);
}

void ShopLayer::buyOKMenu(stage::Ref*) {
    // The waiting display set here is taken down at the top of httpResponseCallback, whichever
    // answer arrives.
    showWaiting(kRequestTimeout, nullptr, nullptr);
    if (m_shop == kItemShop)
        sendPropBuyReq(m_chosenId);
    else
        sendEquipBuyReq(static_cast<short>(m_chosenId));
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {
// A request that begins with the session fields, with room for `bodyBytes` more.
SendPackage* newRequest(short command, size_t bodyBytes = 0) {
    // `bodyBytes` must match what the caller writes afterwards, and the session fields must come
    // first, so callers append their own values to the returned package.
    auto* package = NewRequest(command, SessionFieldsBytes() + bodyBytes);
    WriteSessionFields(package->GetBuffer());
    return package;
}
} // namespace

void ShopLayer::sendEquipReq(int kind) {
    // The kind travels as a single char, hence the one byte of room.
    SendPackage* package = newRequest(kEquipListCommand, 1);
    package->GetBuffer()->Write(static_cast<char>(kind));
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&ShopLayer::httpResponseCallback));
}

void ShopLayer::sendPropReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kPropListCommand), this,
                                                httpResponseHandler(&ShopLayer::httpResponseCallback));
}

void ShopLayer::sendCurrencyReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kCurrencyCommand), this,
                                                httpResponseHandler(&ShopLayer::httpResponseCallback));
}

void ShopLayer::sendPropBuyReq(int itemId) {
    SendPackage* package = newRequest(kPropBuyCommand, sizeof itemId);
    package->GetBuffer()->Write(itemId);
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&ShopLayer::httpResponseCallback));
}

void ShopLayer::sendEquipBuyReq(short equipId) {
    SendPackage* package = newRequest(kEquipBuyCommand, sizeof equipId);
    package->GetBuffer()->Write(equipId);
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&ShopLayer::httpResponseCallback));
}

// Sets the waiting display again, because the answer that led here has already hidden the previous
// one.
void ShopLayer::requestBalances() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCurrencyReq();
}

void ShopLayer::showFail(int textId) { showMessage(LoadString(textId), kMessageBoxFail, nullptr, nullptr, nullptr); }

void ShopLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before the error check so that a failed request doesn't leave the waiting display up.
    hideWaiting();
    // A true result means the error has been dealt with, so the package is read only after this
    // check.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    if (command == kEquipListAnswer) {
        if (status == 0) {
            App::appLog("Equip shop response");
            // A list that can't be read in full is neither drawn nor followed by the balance
            // request.
            if (!ReadEquipShopList(*in, m_equips)) {
                AnswerCutShort(package, this);
                return;
            }
            // With an empty list neither the grid nor the buy button is created, since
            // printfShopInf makes both; the balances are still fetched.
            if (!m_equips.empty()) printfShopInf();
            requestBalances();
        } else {
            showFail(status == 1 ? kBusyText : kUnreachableText);
        }
    } else if (command == kPropListAnswer) {
        if (status == 0) {
            App::appLog("PropShop response!");
            if (!ReadPropShopList(*in, m_props)) {
                AnswerCutShort(package, this);
                return;
            }
            if (!m_props.empty()) printfShopInf();
            requestBalances();
        } else {
            // Unlike the equipment list, this answer has no separate busy text: every status but 0
            // shows the same message.
            showFail(kUnreachableText);
        }
    } else if (command == kCurrencyAnswer) {
        if (status == 0) {
            if (!ReadCurrency(*in, m_currency)) {
                AnswerCutShort(package, this);
                return;
            }
            if (m_firstBalance)
                m_firstBalance->setString(LoadText(kFirstBalanceText) + std::to_string(m_currency.first));
            if (m_secondBalance)
                m_secondBalance->setString(LoadText(kSecondBalanceText) + std::to_string(m_currency.second));
        } else {
            showFail(status == 1 ? kBusyText : kUnreachableText);
        }
    } else if (command == kPropBuyAnswer) {
        if (status == 0) {
            showMessage(LoadString(kThanksText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            // The new balances are fetched from the server, not worked out here by subtracting the
            // price.
            requestBalances();
        } else if (const int text = propBuyText(status); text >= 0) {
            showFail(text);
        }
    } else if (command == kEquipBuyAnswer) {
        if (status == 0) {
            showMessage(LoadString(kThanksText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            // Status 2 shows no message; the other failures carry their own text in the answer's
            // body.
            requestBalances();
        } else if (status != 2) {
            const std::string text = in->GetString();
            // Checked after the read and before the text is shown, so that a string from an
            // incomplete answer never reaches the message box.
            if (AnswerCutShort(package, this)) return;
            showMessage(text.c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        }
    }
}
