// The personal shop: building, the stall and its description, the functions, the sales record,
// and commands 610 and 612 to 615.
#include "scenes/trade/PersonalShopLayer.h"

#include <algorithm>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "scenes/trade/TradeLayout.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace {

// Texts.
constexpr int kThanksText = 27;
constexpr int kBusyText = 28;
constexpr int kCannotText = 33;
constexpr int kAskPayText = 36;
constexpr int kAskFirstCurrencyText = 37;
// Titles are consecutive texts from here, picked by adding the entry's kind: kind 2 uses text 187.
constexpr int kFirstRecordTitleText = 185;
constexpr int kShopClosedText = 252;
constexpr int kGoneText = 253;
constexpr int kTakeOffQuestionText = 439;
constexpr int kTakenOffText = 440;
constexpr int kLevelTooLowText = 441;
constexpr int kEnlargeQuestionText = 442;
constexpr int kNotOnSaleText = 443;
constexpr int kEnlargeRefusedText = 444;
constexpr int kNoSalesText = 445;
constexpr int kPutUpQuestionText = 446;
constexpr int kChooseTakeOffText = 447;
constexpr int kChooseBuyText = 448;

constexpr float kFontSize = 24;
constexpr float kSmallFontSize = 20;
constexpr int kColumns = 5;
constexpr float kColumnWidth = 80, kRowHeight = 100;
constexpr stage::Color3B kPriceRed{255, 0, 0};

} // namespace

PersonalShopLayer* PersonalShopLayer::create() { return stage::createObject<PersonalShopLayer>(); }

// The function tag and the owner must be set before the shop enters the stage, because onEnter
// uses them to build the buttons and to request the stall.
PersonalShopLayer* PersonalShopLayer::createFor(int perFunction, const std::string& ownerId) {
    PersonalShopLayer* shop = create();
    if (!shop) return nullptr;
    shop->setPerFunction(perFunction);
    shop->setOwnerId(ownerId);
    return shop;
}

bool PersonalShopLayer::init() {
    if (!BaseLayer::init()) return false;
    // The default owner; createFor replaces it once create() has returned.
    m_ownerId = UserInfo::qelId;
    App::appLog("all init finish, start personal shop");
    return true;
}

PersonalShopLayer::~PersonalShopLayer() { App::appLog("end personal shop"); }

// The screen is built once, but the stall is requested on every entry, so pieces put up for sale
// in the pushed storage screen show after it is popped.
void PersonalShopLayer::onEnter() {
    BaseLayer::onEnter();
    if (!m_built) {
        m_built = true;
        loadGameResource();
    }
    reload();
}

// The key is logged and nothing more; the way out is the leave button.
void PersonalShopLayer::onBackKey() { App::appLog("Personal shop layer key back..."); }

// Null when there is no content and also while the sales record is shown, since the record's
// scroll view carries no tag. Callers must check.
stage::ScrollView* PersonalShopLayer::scrollView() const {
    stage::Node* node = content();
    return node ? dynamic_cast<stage::ScrollView*>(node->getChildByTag(kScrollTag)) : nullptr;
}

// y grows upwards, so the row is counted from the last place to put index 0 at the top. With 20
// places, index 7 is in column 2 and row (20 - 7 - 1) / 5 = 2, giving (200, 240). The division
// relies on the number of places being a multiple of five; otherwise rows would break in the wrong
// column.
stage::Vec2 PersonalShopLayer::placePosition(int index) const {
    const int n = std::max(m_capacity, kShownPlaces);
    return {(index % kColumns) * kColumnWidth + 40, ((n - index - 1) / kColumns) * kRowHeight + 40};
}

// The same row arithmetic as placePosition, m being the last index drawn, with an offset of 42
// instead of 40: index 7 of 20 gives (202, 242). A change to the grid must be made in both
// methods.
stage::Vec2 PersonalShopLayer::selectionPosition(int index) const {
    const int m = m_capacity < kShownPlaces ? kShownPlaces - 1 : m_capacity - 1;
    return {(index % kColumns) * kColumnWidth + 42, ((m - index) / kColumns) * kRowHeight + 42};
}

// Capacity and pieces are not edited locally after a change; this fetches them afresh, and the
// answer's handler hides the overlay and redraws.
void PersonalShopLayer::reload() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendEntShopReq();
}

// ---- Building ----------------------------------------------------------------------------------

void PersonalShopLayer::newContent() {
    // The old content may hold the button being pressed: it lives until the frame ends.
    if (stage::Node* old = content()) {
        old->retain();
        old->autorelease();
        removeChild(old, true);
    }
    // What belongs to the stall or the record hangs under this one node, so switching between them
    // replaces it whole. The mask and the functions pop-up are children of the layer itself and
    // are not touched here.
    stage::Node* node = stage::Node::create();
    node->setTag(kContentTag);
    addChild(node);
}

// Runs on first entry and again on the way back from the sales record, so it has to work on a
// screen that is already built.
void PersonalShopLayer::loadGameResource() {
    const stage::Size win = trade::winSize();
    newContent();
    stage::Node* node = content();
    // A visitor's shop is a child of another node, as leave() shows, so an invisible mask below
    // the content blocks touches to what lies underneath. The tag check prevents a second mask on
    // a rebuild.
    if (isVisitor() && !getChildByTag(kMaskTag)) {
        MaskLayer* mask = MaskLayer::create();
        mask->setVisible(false);
        addChild(mask, -1, kMaskTag);
    }
    node->addChild(ComClass::getBgSprite(2, true, "title_pershop.png"));
    auto button = [this, node](const char* caption, stage::Vec2 at, int tag) {
        node->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", caption, at, this,
                                                  stage::menuHandler(&PersonalShopLayer::PersonalShopLayerMenu), tag,
                                                  true, 1, 1));
    };
    button("fanhui.png", {0.85f * win.width, 36}, kPerShopLeave);
    // The button carries the function tag given by the creator, so that tag decides which case of
    // PersonalShopLayerMenu a press runs; the visitor check picks just the caption.
    button(isVisitor() ? "pershop_buy.png" : "arm_gongneng.png", {0.15f * win.width, 36}, m_perFunction);
    if (!isVisitor()) button("pershop_jilu.png", {0.5f * win.width, 36}, kPerShopRecord);
    if (stage::Sprite* line = trade::addPicture(node, "fengexian.png", {0.5f * win.width, 0.4f * win.height}))
        line->setScaleX(2);
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpPersonalShop);
    if (stage::Node* help = ClassifyHelp::create()) node->addChild(help, 4);
}

// ---- The stall ---------------------------------------------------------------------------------

void PersonalShopLayer::printfShopInf() {
    const stage::Size win = trade::winSize();
    stage::Node* node = content();
    if (!node) return;
    node->removeChildByTag(kScrollTag, true);
    const stage::Size view(0.8f * win.width + 20, 0.4f * win.height);
    stage::ScrollView* scroll = stage::ScrollView::create(view);
    scroll->setDirection(stage::ScrollDirection::Vertical);
    scroll->setPosition(0.1f * win.width - 10, 0.45f * win.height);
    scroll->setTag(kScrollTag);
    node->addChild(scroll, 1);

    // At least kShownPlaces places are drawn even when the capacity is smaller; those from
    // m_capacity on get the other picture and no enlargement.
    const int n = std::max(m_capacity, kShownPlaces);
    // Rounds up to whole rows: 12 places give (12 + 4) / 5 = 3 rows, a height of 300.
    const float height = static_cast<float>((n + kColumns - 1) / kColumns) * kRowHeight;
    scroll->setContainerSize(stage::Size(view.width, height));
    for (int i = 0; i < n; ++i) {
        stage::Sprite* face = frameSpriteOrNull(i < m_capacity ? "iconkuang.png" : "arm_cangkunum.png");
        if (!face) continue;
        if (i < m_capacity) face->setScale(1.1f);
        if (i < static_cast<int>(m_list.size())) {
            if (stage::Sprite* piece =
                    frameSpriteOrNull(trade::equipmentFrame(m_list[static_cast<size_t>(i)].pictureNumber))) {
                // Divides out the face's own scale, which the child inherits, so a piece ends up
                // at 1.1 on either kind of face.
                piece->setScale(1.1f / face->scaleX());
                piece->setPosition(27, 28);
                face->addChild(piece);
            }
        }
        stage::MenuItemSprite* place =
            stage::MenuItemSprite::create(face, nullptr, this, stage::menuHandler(&PersonalShopLayer::ShopInfMenu));
        if (!place) continue;
        // The tag is the index ShopInfMenu selects by.
        place->setTag(i);
        place->setPosition(placePosition(i));
        MyMenu* menu = MyMenu::create({place});
        menu->setPosition(0, 0);
        // The rectangle is in world coordinates, so the scroll view must already be positioned and
        // attached when the conversion is made.
        menu->setVisibleRect(scroll->convertToWorldSpace({0, 0}), view);
        scroll->container()->addChild(menu, 1);
    }
    if (stage::Sprite* frame = frameSpriteOrNull("choujiangselect.png")) {
        frame->setScale(0.95f);
        frame->setPosition(selectionPosition(0));
        frame->setTag(kSelectionTag);
        scroll->container()->addChild(frame, 2);
    }
    // From the top; a stall that fits the view stays still.
    scroll->setContentOffset({0, view.height - height});
    scroll->setBouncing(height > view.height);
    // Place 0 is selected even on an empty stall, so m_selected alone does not prove there is a
    // piece; code that indexes m_list has to ask hasSelectedPiece() first.
    m_selected = 0;
    m_drawn = true;
    printfDescribeInf();
}

// The old panel is removed before the selection is checked, so choosing an empty place clears the
// previous piece's text.
void PersonalShopLayer::printfDescribeInf() {
    const stage::Size win = trade::winSize();
    stage::Node* node = content();
    if (!node) return;
    node->removeChildByTag(kDescribeTag, true);
    stage::Node* panel = stage::Node::create();
    panel->setTag(kDescribeTag);
    node->addChild(panel, 2);
    if (!hasSelectedPiece()) return;
    const ArmoryStorageInf& piece = m_list[static_cast<size_t>(m_selected)];
    const stage::Vec2 at(0.12f * win.width, 0.35f * win.height);
    trade::addLabel(panel, piece.name, kFontSize, at, {0, 0.5f}, {200, 29});
    if (stage::Label* price = trade::addLabel(panel, trade::priceLine(piece.price, 1), kFontSize, {at.x, at.y - 36},
                                              {0, 0.5f}, {}, stage::TextHAlign::Left, false))
        price->setColor(kPriceRed);
    trade::addLabel(panel, trade::wearLine(piece.current, piece.limit), kFontSize, {0.75f * win.width, at.y},
                    {0.5f, 0.5f});
    // The text wraps at 380 and its height is known only once the label exists, so it is made at
    // the origin and then moved. The anchor is at mid-height, so half the height is subtracted to
    // keep the top edge 64 below the name's line: a text 60 high has its centre at at.y - 94.
    if (stage::Label* about = trade::addLabel(panel, piece.description, kSmallFontSize, {0, 0}, {0, 0.5f}, {380, 0}))
        about->setPosition(at.x, at.y - 64 - about->contentSize().height / 2);
}

// Moves the existing selection frame instead of redrawing the stall. Places without a piece can be
// chosen too and give an empty description. The owner also gets the functions pop-up; a visitor
// buys with the button at the bottom.
void PersonalShopLayer::ShopInfMenu(stage::Ref* sender) {
    auto* place = dynamic_cast<stage::Node*>(sender);
    if (!place) return;
    const int i = place->tag();
    if (i < 0) return;
    m_selected = i;
    if (stage::ScrollView* scroll = scrollView()) {
        if (stage::Node* frame = scroll->container()->getChildByTag(kSelectionTag))
            frame->setPosition(selectionPosition(i));
    }
    printfDescribeInf();
    if (!isVisitor()) FunctionLayer();
}

// ---- Functions ---------------------------------------------------------------------------------

void PersonalShopLayer::FunctionLayer() {
    // A pop-up still open is closed first, so there is never more than one. A single tag is passed
    // for four captions, so their order must keep in step with the put-up, take-off, enlarge and
    // close tags.
    const stage::Size win = trade::winSize();
    closeFunctions();
    stage::Node* popup =
        BackGroundLayer::tankuangBG({0.35f * win.width, 0.7f * win.height}, {160, 240},
                                    {"arm_shangjia.png", "pershop_off.png", "pershop_add.png", "arm_fanhui.png"}, this,
                                    stage::menuHandler(&PersonalShopLayer::PersonalShopLayerMenu), kPerShopPutUp);
    if (!popup) return;
    popup->setTag(kFunctionLayerTag);
    addChild(popup, 5);
}

void PersonalShopLayer::closeFunctions() {
    if (stage::Node* popup = getChildByTag(kFunctionLayerTag)) {
        // The pressed entry may be inside this pop-up, with its handler still running, so the
        // pop-up is kept alive until the frame ends.
        popup->retain();
        popup->autorelease();
        removeChild(popup, true);
    }
}

// Returning false leaves the touch unclaimed, so the press that closes the pop-up can also reach a
// button or a place. The area tested is 190 × 250 against a pop-up of 160 × 240, which lets a near
// miss leave it open.
bool PersonalShopLayer::onTouchBegan(stage::Touch* touch) {
    if (getChildByTag(kFunctionLayerTag)) {
        const stage::Size win = trade::winSize();
        const stage::Rect inside(0.35f * win.width - 10, 0.4f * win.height - 5, 190, 250);
        if (!inside.contains(touch->location)) closeFunctions();
    }
    return false;
}

// The owner's shop is a pushed scene and is popped. A visitor's shop is a layer inside another
// screen, so it sets the help topic back and removes itself from its parent.
void PersonalShopLayer::leave() {
    if (!isVisitor()) {
        stage::Director::instance().popScene();
        return;
    }
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpRole);
    // This runs from a handler of the object being removed; without the extra reference, taking it
    // off its parent could destroy it while the call is still in progress.
    retain();
    autorelease();
    removeFromParent(true);
}

// Handler of the level message: a shop that cannot be entered is left once the message is
// answered.
void PersonalShopLayer::LessLevelQuit(stage::Ref*) { leave(); }

// Dispatches the buttons and the pop-up's entries. Functions that change something just ask here;
// the tag is kept in m_pending and MessageOKMenu acts on it after the OK.
void PersonalShopLayer::PersonalShopLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    // Read before closeFunctions(), which may remove the sender along with the pop-up.
    const int t = item->tag();
    closeFunctions();
    m_pending = t;
    auto confirm = [this](const std::string& text) {
        showMessage(text.c_str(), kMessageBoxChoice, this, stage::menuHandler(&PersonalShopLayer::MessageOKMenu),
                    nullptr);
    };
    switch (t) {
    case kPerShopLeave: leave(); break;
    case kPerShopFunctions: FunctionLayer(); break;
    // Needs no selected piece, because the piece to sell is picked on the storage screen.
    case kPerShopPutUp: confirm(LoadText(kPutUpQuestionText)); break;
    case kPerShopTakeOff:
        if (hasSelectedPiece())
            confirm(LoadText(kTakeOffQuestionText));
        else
            showMessage(LoadString(kChooseTakeOffText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        break;
    // The number in the question grows by 50 per place: a capacity of 10 gives 300, a capacity of
    // 20 gives 800. The LL suffix makes the product a long long.
    case kPerShopEnlarge: confirm(SafeFormat(LoadString(kEnlargeQuestionText), {m_capacity * 50LL - 200})); break;
    case kPerShopClosePopup: break;
    // The question is put together from two texts with the price between them.
    case kPerShopBuy:
        if (hasSelectedPiece())
            confirm(LoadText(kAskPayText) + std::to_string(m_list[static_cast<size_t>(m_selected)].price) +
                    LoadText(kAskFirstCurrencyText));
        else
            showMessage(LoadString(kChooseBuyText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        break;
    case kPerShopRecord:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendBuyRecordReq();
        break;
    // Needs no request: the stall is redrawn from the capacity and pieces still held.
    // loadGameResource must come first, as it makes the content node printfShopInf draws into.
    case kPerShopRecordBack:
        loadGameResource();
        printfShopInf();
        break;
    default: break;
    }
}

void PersonalShopLayer::MessageOKMenu(stage::Ref*) {
    // Buying is the one action a visitor confirms, so m_pending is not consulted. The selection is
    // checked again because the send methods index m_list without a check of their own.
    if (isVisitor()) {
        if (!hasSelectedPiece()) return;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendEqBuyReq();
        return;
    }
    switch (m_pending) {
    case kPerShopEnlarge:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendOpenShopReq();
        break;
    case kPerShopTakeOff:
        if (!hasSelectedPiece()) return;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendEqOffReq();
        break;
    case kPerShopPutUp:
        // Storage is a screen of its own: no waiting overlay is left behind on this one.
        if (ArmoryStorageLayer* storage = ArmoryStorageLayer::create()) {
            // Makes the storage's back button pop to this shop instead of replacing the scene with
            // the armory.
            storage->setBackFlag(false);
            Singleton<App>::getInstance()->push(storage);
        }
        break;
    default: break;
    }
}

// ---- The sales record --------------------------------------------------------------------------

void PersonalShopLayer::printfBuyRecordInf() {
    const stage::Size win = trade::winSize();
    newContent();
    stage::Node* node = content();
    node->addChild(ComClass::getBgSprite(2, true, "title_pershop.png"));
    node->addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                              stage::menuHandler(&PersonalShopLayer::PersonalShopLayerMenu),
                                              kPerShopRecordBack, true, 1, 1));
    const stage::Size view(0.9f * win.width, 0.8f * win.height);
    stage::ScrollView* scroll = stage::ScrollView::create(view);
    scroll->setDirection(stage::ScrollDirection::Vertical);
    scroll->setPosition(0.05f * win.width, 0.1f * win.height + 10);
    node->addChild(scroll, 1);
    // Each entry takes 110, and a short record is stretched to the view so that it starts at the
    // top. Eight entries in a view 640 high give 880: the first lies at 880 - 110 + 12 = 782, the
    // last at 12.
    const float height = std::max(view.height, 110.0f * static_cast<float>(m_record.size()));
    scroll->setContainerSize(stage::Size(440, height));
    for (size_t e = 0; e < m_record.size(); ++e) {
        stage::Node* entry = stage::Node::create();
        entry->setPosition(12, height - 110.0f * static_cast<float>(e + 1) + 12);
        entry->addChild(BackGroundLayer::tankuangBG({0, 86}, {380, 86}));
        // The entries' frames are dark: their lines are drawn light.
        trade::addLabel(entry, LoadText(kFirstRecordTitleText + m_record[e].kind), kSmallFontSize, {20, 78}, {0, 0.5f},
                        {350, 0}, stage::TextHAlign::Left, false);
        // Anchored at its top left corner, so a text that wraps grows downwards from under the
        // title.
        trade::addLabel(entry, m_record[e].text, kSmallFontSize, {20, 60}, {0, 1}, {350, 0}, stage::TextHAlign::Left,
                        false);
        scroll->container()->addChild(entry);
    }
    scroll->setContentOffset({0, view.height - height});
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {
// A request that begins with the session fields, with room for `bodyBytes` more.
SendPackage* newRequest(short command, size_t bodyBytes = 0) {
    // bodyBytes has to cover everything the caller writes after the session fields, so a new field
    // needs its size added at the call.
    auto* package = NewRequest(command, SessionFieldsBytes() + bodyBytes);
    WriteSessionFields(package->GetBuffer());
    return package;
}
} // namespace

// The owner id alone tells the server whose stall to send; the player's own shop and a visited one
// use the same request.
void PersonalShopLayer::sendEntShopReq() {
    SendPackage* package = newRequest(kEnterCommand, StringFieldBytes(m_ownerId));
    package->GetBuffer()->Write(m_ownerId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&PersonalShopLayer::httpResponseCallback));
}

// Requires a selected piece; MessageOKMenu checks that before the call.
void PersonalShopLayer::sendEqOffReq() {
    SendPackage* package =
        newRequest(kTakeOffCommand, StringFieldBytes(m_list[static_cast<size_t>(m_selected)].pieceId));
    package->GetBuffer()->Write(m_list[static_cast<size_t>(m_selected)].pieceId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&PersonalShopLayer::httpResponseCallback));
}

// Requires a selected piece. The piece id goes first and the owner id second, and the size counts
// both.
void PersonalShopLayer::sendEqBuyReq() {
    SendPackage* package = newRequest(
        kBuyCommand, StringFieldBytes(m_list[static_cast<size_t>(m_selected)].pieceId) + StringFieldBytes(m_ownerId));
    package->GetBuffer()->Write(m_list[static_cast<size_t>(m_selected)].pieceId.c_str());
    package->GetBuffer()->Write(m_ownerId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&PersonalShopLayer::httpResponseCallback));
}

void PersonalShopLayer::sendBuyRecordReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kRecordCommand), this,
                                                httpResponseHandler(&PersonalShopLayer::httpResponseCallback));
}

// Sends no size or price; the new capacity arrives with the reload that follows a successful
// answer.
void PersonalShopLayer::sendOpenShopReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kEnlargeCommand), this,
                                                httpResponseHandler(&PersonalShopLayer::httpResponseCallback));
}

// One handler serves all five commands. Taking off the offset lets the switch use the request
// numbers, so answer 1610 is matched as 610. A status without a branch here ends silently, with
// just the overlay hidden.
void PersonalShopLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    auto fail = [this](int text) { showMessage(LoadString(text), kMessageBoxFail, nullptr, nullptr, nullptr); };
    switch (command - kGameAnswerOffset) {
    case kEnterCommand:
        if (status == 0) {
            if (!ReadArmoryStorage(*in, true, m_capacity, m_list)) {
                AnswerCutShort(package, this);
                return;
            }
            printfShopInf();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            // This message gets a handler, unlike the other refusals, because there is no stall to
            // stay on: answering it leaves the shop.
            showMessage(LoadString(kLevelTooLowText), kMessageBoxFail, this,
                        stage::menuHandler(&PersonalShopLayer::LessLevelQuit), nullptr);
        }
        break;
    case kTakeOffCommand:
        if (status == 0) {
            // Taken from the list still held, before the reload's answer replaces it; the name is
            // empty if nothing is selected.
            const std::string name = hasSelectedPiece() ? m_list[static_cast<size_t>(m_selected)].name : std::string();
            const std::string text = SafeFormat(LoadString(kTakenOffText), {}, {name});
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            reload();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kNotOnSaleText);
        } else if (status == 3) {
            fail(kGoneText);
        }
        break;
    case kBuyCommand:
        if (status == 0) {
            showMessage(LoadString(kThanksText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            // The stall is fetched again so that the piece just bought disappears from it.
            reload();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 3) {
            fail(kGoneText);
        } else if (status == 4) {
            fail(kCannotText);
        }
        break;
    case kRecordCommand:
        if (status == 0) {
            if (!ReadBuyRecord(*in, m_record)) {
                AnswerCutShort(package, this);
                return;
            }
            // With no sales the stall stays on the screen and a message is shown over it.
            if (!m_record.empty())
                printfBuyRecordInf();
            else
                showMessage(LoadString(kNoSalesText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 3) {
            fail(kShopClosedText);
        } else if (status == 4) {
            fail(kCannotText);
        }
        break;
    case kEnlargeCommand:
        if (status == 0) {
            // The answer's fields are not read here; the larger grid is drawn when the new stall
            // list arrives.
            reload();
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kEnlargeRefusedText);
        }
        break;
    default: break;
    }
}
