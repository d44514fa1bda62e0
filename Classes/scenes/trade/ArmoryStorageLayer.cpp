// Storage: building, the grid, descriptions, the function pop-up, the price dialog and commands
// 211 to 215 and 611.
#include "scenes/trade/ArmoryStorageLayer.h"

#include <cctype>

#include "data/GameData.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "scenes/trade/TradeLayout.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace {

// Added to a command's number to get the number of its answer: the list command 211 is answered by
// 1211.
constexpr short kAnswer = kGameAnswerOffset;

// Texts.
constexpr int kBusyText = 28;
constexpr int kRepairQuestionText = 239;
constexpr int kMeltQuestionText = 240;
constexpr int kEnlargeQuestionText = 241;
constexpr int kEnlargeCurrencyText = 242;
constexpr int kYourText = 243;
constexpr int kMeltedText = 244;
constexpr int kWornText = 245;
constexpr int kRepairedText = 246;
constexpr int kOnSaleText = 251;
constexpr int kShopClosedText = 252;
constexpr int kCannotSellText = 254;
// Shown both when the dialog rejects a price itself and when the server answers a sale with status
// 2.
constexpr int kPriceTooLowText = 255;
constexpr int kSetPriceText = 256;
constexpr int kLowestPriceText = 257;
constexpr int kEnlargedText = 262;
constexpr int kLevelTooLowText = 441;

constexpr float kFontSize = 24;
constexpr float kDescriptionFontSize = 20;
// The same amount as kLowestPrice, kept as text because the edit box is filled with it and later
// compared against it.
constexpr const char* kInitialPrice = "100";
constexpr int kLowestPrice = 100;

} // namespace

ArmoryStorageLayer* ArmoryStorageLayer::create() { return stage::createObject<ArmoryStorageLayer>(); }

bool ArmoryStorageLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start storage");
    return true;
}

ArmoryStorageLayer::~ArmoryStorageLayer() { App::appLog("end storage"); }

// Entering the stage can happen more than once, for instance on return from the pushed personal
// shop. The m_built flag keeps a second entry from adding all the children again and repeating the
// list request. The grid itself is not built here but when the answer arrives.
void ArmoryStorageLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendBagFuncReq(kListCommand);
}

void ArmoryStorageLayer::onBackKey() {}

// Looked up by tag on each call instead of being kept in a pointer, because printfArmoryStoreInf
// replaces the table with every list answer. Null until the first one has been handled.
stage::TableView* ArmoryStorageLayer::tableView() const {
    return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag));
}

// The frame lives in the table's container, not in this layer, so that it scrolls with the grid.
// Null while there is no table or when its picture could not be loaded.
stage::Node* ArmoryStorageLayer::selectionFrame() const {
    stage::TableView* table = tableView();
    return table ? table->container()->getChildByTag(kSelectionTag) : nullptr;
}

// ---- Building ----------------------------------------------------------------------------------

void ArmoryStorageLayer::loadGameResource() {
    const stage::Size win = trade::winSize();
    addChild(ComClass::getBgSprite(2, true, "title_17.png"));
    auto button = [this](const char* caption, stage::Vec2 at, int tag) {
        addChild(BackGroundLayer::m_addmenu("Bg_button1.png", caption, at, this,
                                            stage::menuHandler(&ArmoryStorageLayer::ArmoryStorageLayerMenu), tag, true,
                                            1, 1));
    };
    button("fanhui.png", {0.85f * win.width, 36}, kBackTag);
    button("arm_gongneng.png", {0.15f * win.width, 36}, kFunctionsTag);
    // The buttons are built once, so m_backFlag has to be set before the layer first enters the
    // stage. The same flag decides where the Back button leads.
    if (m_backFlag) button("title_pershop.png", {0.5f * win.width, 36}, kPersonalShopTag);
    if (stage::Sprite* line = trade::addPicture(this, "fengexian.png", {0.5f * win.width, 0.4f * win.height + 10}))
        line->setScaleX(2);
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpArmory);
    if (stage::Node* help = ClassifyHelp::create()) addChild(help, 4);
}

// ---- The grid ----------------------------------------------------------------------------------

void ArmoryStorageLayer::printfArmoryStoreInf() {
    const stage::Size win = trade::winSize();
    removeChildByTag(kTableTag, true);
    // Fewer than 20 places still give three rows. Otherwise there is one row more than the full
    // rows, so the last row has places beyond the capacity. This must be set before reloadData,
    // since cellCount returns it.
    m_rows = m_capacity < 20 ? 3 : m_capacity / kColumns + 1;
    const float content = contentHeight();
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setTag(kTableTag);
    table->setDataSource(this);
    table->setDelegate(this);
    float e = 0;
    // Content that fits needs no scrolling, so the view shrinks to it. The table is then raised by
    // the difference to keep its top edge in place: if the table height were 300 and the content
    // 240, e would be 60.
    if (content <= kTableHeight) {
        table->setViewSize(stage::Size(kTableWidth, content));
        table->setBouncing(false);
        e = kTableHeight - content;
    }
    table->setPosition(0.1f * win.width, 0.45f * win.height + e);
    addChild(table, 1);
    table->reloadData();

    MyMenu* grid = MyMenu::create();
    grid->setPosition(0, 0);
    grid->setTag(kGridMenuTag);
    for (int r = 0; r < m_rows; ++r) {
        for (int k = 0; k < kColumns; ++k) {
            const int i = kColumns * r + k;
            // Places from m_capacity on get a different picture; SelectMenu ignores taps on them.
            stage::Sprite* face = frameSpriteOrNull(i < m_capacity ? "iconkuang.png" : "arm_cangkunum.png");
            if (!face) continue;
            if (i < m_capacity) face->setScale(1.08f);
            // Places between the end of the list and the capacity are empty but usable: they get a
            // frame without a piece and can still be selected.
            if (i < static_cast<int>(m_list.size())) {
                if (stage::Sprite* piece =
                        frameSpriteOrNull(trade::equipmentFrame(m_list[static_cast<size_t>(i)].pictureNumber))) {
                    // A child is drawn at its parent's scale times its own, so dividing by the
                    // frame's 1.08 (giving about 1.019) makes the piece appear at exactly 1.1.
                    piece->setScale(1.1f / face->scaleX());
                    piece->setPosition(27, 28);
                    face->addChild(piece);
                }
            }
            stage::MenuItemSprite* place = stage::MenuItemSprite::create(
                face, nullptr, nullptr, this, stage::menuHandler(&ArmoryStorageLayer::SelectMenu));
            if (!place) continue;
            // Only the column goes into the tag. SelectMenu works the row out from the place's y,
            // so this position formula and the one there must change together.
            place->setTag(k);
            place->setPosition(80 * k + 30, content - 60 - kRowHeight * r);
            grid->addItem(place);
        }
    }
    table->container()->addChild(grid, 1);
    // The rectangle is handed over in world coordinates, so this has to come after the table has
    // been positioned and added to the layer.
    grid->setVisibleRect(table->convertToWorldSpace({0, 0}), table->viewSize());

    if (stage::Sprite* frame = frameSpriteOrNull("choujiangselect.png")) {
        frame->setScale(0.95f);
        frame->setAnchorPoint({0, 0});
        // The frame is anchored at its lower left corner, 30 to the left of and 30 below the
        // centre of the first place, which is at (30, content - 60). SelectMenu uses the same
        // offsets.
        frame->setPosition(0, content - 90);
        frame->setTag(kSelectionTag);
        table->container()->addChild(frame, 2);
    }
    // With an empty list the selection stays at -1 and the old description is gone. Otherwise
    // index 0 is selected, which matches where the frame has just been put.
    m_selected = -1;
    removeChildByTag(kDescribeLayerTag, true);
    if (!m_list.empty()) {
        m_selected = 0;
        printfArmoryDescribe();
    }
}

// Replaces the description panel with one for the selected piece. When an empty place is selected
// the panel is added without labels, which clears the previous piece's text.
void ArmoryStorageLayer::printfArmoryDescribe() {
    const stage::Size win = trade::winSize();
    removeChildByTag(kDescribeLayerTag, true);
    stage::Node* panel = stage::Node::create();
    panel->setTag(kDescribeLayerTag);
    addChild(panel, 2);
    if (!hasSelectedPiece()) return;
    const ArmoryStorageInf& piece = m_list[static_cast<size_t>(m_selected)];
    trade::addLabel(panel, piece.name, kFontSize, {0.25f * win.width + 20, 0.35f * win.height}, {0.5f, 0.5f},
                    {170, 29});
    trade::addLabel(panel, trade::wearLine(piece.current, piece.limit), kDescriptionFontSize,
                    {0.7f * win.width, 0.35f * win.height}, {0.5f, 0.5f}, {200, 29});
    // The text wraps at a width of 380, so its height is known only once the label exists. Moving
    // the centre down by half the height pins the top edge at 0.3 of the window height: a label 60
    // high is centred 30 below that line.
    if (stage::Label* about =
            trade::addLabel(panel, piece.description, kDescriptionFontSize, {0, 0}, {0, 0.5f}, {380, 0}))
        about->setPosition(0.12f * win.width, 0.3f * win.height - about->contentSize().height / 2);
}

unsigned ArmoryStorageLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_rows); }

stage::Size ArmoryStorageLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kTableWidth, kRowHeight); }

// Cells carry no content, so a reused one needs no resetting and the row number does not matter.
stage::TableViewCell* ArmoryStorageLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void ArmoryStorageLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    // The places know their own row; the table's report only goes to the log.
    if (!cell) return;
    m_touchedRow = static_cast<int>(cell->idx());
    App::appLog("storage row touched: %d", m_touchedRow);
}

// Handles a tap on a place in the grid: moves the selection and its frame there, shows the
// description and opens the function pop-up. The pop-up also opens on an empty place, since
// enlarging the storage needs no piece.
void ArmoryStorageLayer::SelectMenu(stage::Ref* sender) {
    auto* place = dynamic_cast<stage::Node*>(sender);
    if (!place) return;
    const int k = place->tag();
    // Inverts the y formula of the grid: a place in row 2 lies 2 * kRowHeight below content - 60,
    // so the division gives about 2. Adding 0.5 before the cast rounds to the nearest row, so a
    // float result such as 1.999 does not become row 1.
    const int row = static_cast<int>((contentHeight() - 60 - place->position().y) / kRowHeight + 0.5f);
    const int index = k + kColumns * row;
    // The last test rejects the places drawn beyond the capacity. Leaving here keeps the earlier
    // selection and its frame as they were.
    if (k < 0 || k >= kColumns || row < 0 || row >= m_rows || index >= m_capacity) return;
    m_selected = index;
    if (stage::Node* frame = selectionFrame()) frame->setPosition(80.0f * k, contentHeight() - 90 - kRowHeight * row);
    printfArmoryDescribe();
    FunctionLayer();
}

// ---- Functions ---------------------------------------------------------------------------------

void ArmoryStorageLayer::FunctionLayer() {
    const stage::Size win = trade::winSize();
    removeChildByTag(kFunctionLayerTag, true);
    stage::Node* popup = BackGroundLayer::tankuangBG(
        {0.35f * win.width, 0.7f * win.height}, {180, 320},
        {"arm_chuandai.png", "arm_xiuli.png", "arm_ronghua.png", "arm_shangjia.png", "bag_kuoda.png", "arm_fanhui.png"},
        this, stage::menuHandler(&ArmoryStorageLayer::ArmoryStorageLayerMenu), kWearTag);
    if (!popup) return;
    popup->setTag(kFunctionLayerTag);
    addChild(popup, 5);
}

void ArmoryStorageLayer::closeFunctions() { removeChildByTag(kFunctionLayerTag, true); }

// A touch outside the pop-up closes it; a touch inside leaves it for its own buttons. The result
// is false in both cases, so this layer never claims the touch.
bool ArmoryStorageLayer::onTouchBegan(stage::Touch* touch) {
    if (getChildByTag(kFunctionLayerTag)) {
        const stage::Size win = trade::winSize();
        // Set by hand from the position given to the pop-up in FunctionLayer; if the pop-up moves,
        // this rectangle has to move with it.
        const stage::Rect inside(0.35f * win.width - 10, 0.7f * win.height - 270, 200, 280);
        if (!inside.contains(touch->location)) closeFunctions();
    }
    return false;
}

void ArmoryStorageLayer::ArmoryStorageLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int t = item->tag();
    // Every button of the pop-up closes it, whatever happens next. The tag was copied beforehand
    // because the sender may belong to the pop-up and go away with it, so it must not be used
    // after this line.
    if (t >= kWearTag && t <= kCloseTag) closeFunctions();
    // Enlarging and closing lie outside this range because they need no piece. The text number is
    // computed from the tag, so the order of these tags has to follow the order of the texts.
    if (t >= kWearTag && t <= kSaleTag && !hasSelectedPiece()) {
        // 247 .. 250: choose a piece to wear, repair, melt or sell first.
        showMessage(LoadString(245 + t), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    switch (t) {
    case kBackTag:
        if (m_backFlag)
            Singleton<App>::getInstance()->replace(ArmoryLayer::create());
        else
            stage::Director::instance().popScene();
        break;
    case kFunctionsTag: FunctionLayer(); break;
    // Wearing is sent at once. Repairing, melting and enlarging first ask, leaving their command
    // in m_pending for OKMenu to send.
    case kWearTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendArmoryFuncReq(kWearCommand);
        break;
    case kRepairTag:
        m_pending = kRepairCommand;
        showMessage(LoadString(kRepairQuestionText), kMessageBoxChoice, this,
                    stage::menuHandler(&ArmoryStorageLayer::OKMenu), nullptr);
        break;
    case kMeltTag:
        m_pending = kMeltCommand;
        showMessage(LoadString(kMeltQuestionText), kMessageBoxChoice, this,
                    stage::menuHandler(&ArmoryStorageLayer::OKMenu), nullptr);
        break;
    case kSaleTag: sellPrice(); break;
    case kEnlargeTag: {
        m_pending = kEnlargeCommand;
        // The price in the question is five times the present capacity: 40 places would cost 200.
        const std::string text =
            LoadText(kEnlargeQuestionText) + std::to_string(m_capacity * 5) + LoadText(kEnlargeCurrencyText);
        showMessage(text.c_str(), kMessageBoxChoice, this, stage::menuHandler(&ArmoryStorageLayer::OKMenu), nullptr);
        break;
    }
    case kPersonalShopTag:
        if (PersonalShopLayer* shop = PersonalShopLayer::create()) Singleton<App>::getInstance()->push(shop);
        break;
    default: break;
    }
}

void ArmoryStorageLayer::OKMenu(stage::Ref*) {
    // Enlarging is handled first since it must work without a selected piece.
    if (m_pending == kEnlargeCommand) {
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendBagFuncReq(kEnlargeCommand);
        return;
    }
    // The selection is checked before the waiting display goes up: sendArmoryFuncReq returns
    // without sending when no piece is selected, and there would be no answer to take the display
    // down again.
    if ((m_pending != kRepairCommand && m_pending != kMeltCommand) || !hasSelectedPiece()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendArmoryFuncReq(m_pending);
}

// ---- The price dialog --------------------------------------------------------------------------

void ArmoryStorageLayer::sellPrice() {
    const stage::Size win = trade::winSize();
    removeChildByTag(kPriceDialogTag, true);
    MaskLayer* dialog = MaskLayer::create();
    dialog->setTag(kPriceDialogTag);
    const stage::Vec2 centre(win.width / 2, win.height / 2);
    trade::addPicture(dialog, "bg_msgbox.png", centre);
    trade::addLabel(dialog, LoadText(kSetPriceText), kFontSize, {centre.x, centre.y + 60}, {0.5f, 0.5f});
    trade::addPicture(dialog, "nickname.png", {centre.x, centre.y + 15});
    trade::addLabel(dialog, LoadText(kLowestPriceText), 20, {centre.x, centre.y - 25}, {0.5f, 0.5f});
    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    const struct {
        const char* frame;
        float dx;
        int tag;
    } choices[] = {{"btn_msgfail.png", -90, kPriceCancelTag}, {"btn_msgsuccess.png", 90, kPriceOkTag}};
    for (const auto& c : choices) {
        if (auto* item = stage::MenuItemImage::createWithFrameNames(
                c.frame, c.frame, "", this, stage::menuHandler(&ArmoryStorageLayer::sellPriceMenu))) {
            item->setTag(c.tag);
            item->setPosition(centre.x + c.dx, centre.y - 85);
            buttons->addItem(item);
        }
    }
    dialog->addChild(buttons);
    // The box's own background is transparent; the field the player sees is the picture placed at
    // the same spot above.
    m_priceBox = stage::EditBox::create(stage::Size(160, 36), stage::Scale9Sprite::create("transparent.png"));
    m_priceBox->setAnchorPoint({0.5f, 0.5f});
    m_priceBox->setPosition(centre.x, centre.y + 15);
    m_priceBox->setInputMode(stage::EditBoxInputMode::Numeric);
    // Matches the six digits parsePrice accepts.
    m_priceBox->setMaxLength(6);
    m_priceBox->setFontSize(24);
    m_priceBox->setFontColor(kParchmentInk);
    m_priceBox->setReturnType(stage::EditBoxReturnType::Done);
    m_priceBox->setText(kInitialPrice);
    m_priceBox->setDelegate(this);
    dialog->addChild(m_priceBox);
    // One below kOverlayZ, so that anything added at that height is drawn over the dialog.
    addChild(dialog, kOverlayZ - 1);
}

// Clears the suggested price so the player can type straight away. Any other text is kept for
// further editing.
void ArmoryStorageLayer::editingDidBegin(stage::EditBox* box) {
    if (box && box->text() == kInitialPrice) box->setText("");
}

// Gives the price as a number, or -1 when the text is not one to six digits after outer spaces are
// dropped. " 250 " gives 250, while "1 0", "-5" and an empty text give -1. Six digits reach 999999
// at most, so the int cannot overflow.
int ArmoryStorageLayer::parsePrice(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    if (end - begin < 1 || end - begin > 6) return -1;
    int value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

void ArmoryStorageLayer::sellPriceMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kPriceOkTag) {
        const int price = parsePrice(m_priceBox ? m_priceBox->text() : std::string());
        // The -1 for unreadable text also falls below the lowest price, so one test covers both
        // cases. Returning here leaves the dialog open for another try.
        if (price < kLowestPrice) {
            showMessage(LoadString(kPriceTooLowText), kMessageBoxFail, nullptr, nullptr, nullptr);
            return;
        }
        if (hasSelectedPiece()) {
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendArmorySellReq(price);
        }
    }
    // Cleared before the dialog goes, because the box is destroyed along with it and the pointer
    // would dangle.
    m_priceBox = nullptr;
    if (stage::Node* dialog = getChildByTag(kPriceDialogTag)) {
        // The tapped button is a child of this dialog, so its handler is still running inside it.
        // The extra reference, dropped later by the autorelease pool, keeps the dialog alive until
        // the call has returned.
        dialog->retain();
        dialog->autorelease();
        removeChild(dialog, true);
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void ArmoryStorageLayer::sendBagFuncReq(short command) {
    auto* package = NewRequest(command, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ArmoryStorageLayer::httpResponseCallback));
}

// For wearing, repairing and melting: the session fields are followed by the id of the selected
// piece.
void ArmoryStorageLayer::sendArmoryFuncReq(short command) {
    if (!hasSelectedPiece()) return;
    const ArmoryStorageInf& piece = m_list[static_cast<size_t>(m_selected)];
    // The answers do not repeat the name, so it is kept from the moment of sending for the message
    // shown on success.
    m_pendingName = piece.name;
    auto* package = NewRequest(command, SessionFieldsBytes() + StringFieldBytes(piece.pieceId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(piece.pieceId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ArmoryStorageLayer::httpResponseCallback));
}

void ArmoryStorageLayer::sendArmorySellReq(int price) {
    if (!hasSelectedPiece()) return;
    const ArmoryStorageInf& piece = m_list[static_cast<size_t>(m_selected)];
    m_pendingName = piece.name;
    // The size counts the session fields, the id and the price, the same three parts that are
    // written below in that order.
    auto* package = NewRequest(kSellCommand, SessionFieldsBytes() + StringFieldBytes(piece.pieceId) + sizeof price);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(piece.pieceId.c_str());
    package->GetBuffer()->Write(price);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&ArmoryStorageLayer::httpResponseCallback));
}

// Asks for the list again after a successful command instead of changing m_list here, so the grid
// shows what the server holds.
void ArmoryStorageLayer::refresh() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendBagFuncReq(kListCommand);
}

// Receives the answers to all of this layer's commands. The waiting display goes first, before any
// early return can leave it up. Then general errors are dealt with, and the rest is sorted by
// command number and status.
void ArmoryStorageLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    // Gives true only when the server's text arrived whole and was shown, which lets the list
    // branch decide whether to go on.
    auto showServerText = [this, in, package]() {
        const std::string text = in->GetString();
        if (AnswerCutShort(package, this)) return false;
        showMessage(text.c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        return true;
    };
    if (command == kListCommand + kAnswer) {
        if (status == 0) {
            // On failure m_capacity and m_list keep their earlier values, so the grid on the
            // screen still agrees with them.
            if (!ReadArmoryStorage(*in, false, m_capacity, m_list)) {
                AnswerCutShort(package, this);
                return;
            }
            printfArmoryStoreInf();
        } else if (showServerText()) {
            // A refused list still gets a grid, drawn from the capacity and pieces already held.
            printfArmoryStoreInf();
        }
        return;
    }
    // Relies on the wear, repair, melt and enlarge commands having neighbouring numbers. The last
    // else below takes whatever in the range is not one of the first three, so a new command in
    // between would show the enlarging message.
    if (command >= kWearCommand + kAnswer && command <= kEnlargeCommand + kAnswer) {
        if (status != 0) {
            showServerText();
            return;
        }
        if (command == kWearCommand + kAnswer) {
            GameJavaBridge::ShowToastMessage(LoadText(kWornText) + m_pendingName + "!");
        } else if (command == kRepairCommand + kAnswer) {
            const std::string text = LoadText(kYourText) + m_pendingName + LoadText(kRepairedText);
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (command == kMeltCommand + kAnswer) {
            // Only the melt answer carries a number, which goes into the message. If it is cut
            // short, neither the message nor the refresh follows.
            const int n = in->GetInt();
            if (AnswerCutShort(package, this)) return;
            const std::string text =
                LoadText(kYourText) + m_pendingName + LoadText(kMeltedText) + std::to_string(n) + "!";
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else {
            showMessage(LoadString(kEnlargedText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
        refresh();
        return;
    }
    if (command == kSellCommand + kAnswer) {
        // Unlike the commands above, a refused sale brings no text to read: statuses 1 to 5 each
        // choose one from the language resource. Only status 0 changes the storage, so only it
        // asks for the list again; an unknown status shows nothing.
        switch (status) {
        case 0: {
            const std::string text = SafeFormat(LoadString(kOnSaleText), {}, {m_pendingName});
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            refresh();
            break;
        }
        case 1: showMessage(LoadString(kBusyText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 2: showMessage(LoadString(kPriceTooLowText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 3: showMessage(LoadString(kShopClosedText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 4: showMessage(LoadString(kCannotSellText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        case 5: showMessage(LoadString(kLevelTooLowText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
        default: break;
        }
    }
}
