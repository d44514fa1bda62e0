// The notice screen and the daily reward.
#include "scenes/help/NoticeLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <string>

#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

constexpr const char* kFont = kGameFont;
constexpr int kPopupTitleText = 397;
constexpr int kFirstCurrencyText = 25;
constexpr int kSecondCurrencyText = 26;

// The daily gifts: the day's text and the amounts of the two currencies.
struct DailyGiftRow {
    int dayText;
    int first;
    int second;
};
// These amounts are for display only: the claim request carries none of them. Each row becomes one
// line of the popup, 30 points under the one before.
constexpr DailyGiftRow kDailyGifts[] = {{398, 20, 5}, {399, 30, 10}, {400, 50, 20}, {401, 70, 40}, {402, 100, 80}};

// The cells of one row all get the same position and the same width of 250; the alignment alone
// puts the text in the left, middle or right column. Text too wide for its column would run into
// its neighbour.
void addCell(stage::Node* parent, const std::string& text, stage::TextHAlign align, stage::Vec2 at) {
    stage::Label* cell = stage::Label::create(text, kFont, 20, {250, 0}, align);
    // A label that could not be made leaves its cell empty and the rest of the table is still
    // drawn.
    if (!cell) return;
    cell->setColor(stage::colors::black);
    cell->setPosition(at);
    parent->addChild(cell);
}

} // namespace

NoticeLayer* NoticeLayer::create() { return stage::createObject<NoticeLayer>(); }

void NoticeLayer::onEnter() {
    BaseLayer::onEnter();
    // The table pointer doubles as the sign that the screen is built. The label is made only then,
    // so a notice text stored later does not reach the screen.
    if (!m_table) loadGameResource();
}

// This screen was pushed, so popping it brings back the same hub instead of creating a new one.
void NoticeLayer::onBackKey() { stage::Director::instance().popScene(); }

// ---- Layout ------------------------------------------------------------------------------------

void NoticeLayer::loadGameResource() {
    // The popup places its parts by this stored size too, so this method has to run before
    // printfJiangliInf.
    m_size = stage::Director::instance().winSize();
    const float w = m_size.width, h = m_size.height;

    // 1. Background, frame and the two buttons.
    BackGroundLayer::biaotiname = "title_gonggao.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addlayer({0.08f * w, 0.11f * h - 10, 0.8f * w, 0.8f * h - 20}));
    // Both buttons share one handler, which tells them apart by their tags.
    const stage::MenuHandler handler = stage::menuHandler(&NoticeLayer::backMenu);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.2f * w, 36}, this, handler, kBackTag, true,
                                        1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "meirijiangli.png", {0.8f * w, 36}, this, handler, kRewardTag,
                                        true, 1, 1));

    // 2. The notice, as tall as its text.
    m_label = stage::Label::create(m_notice, kFont, 24, {kViewWidth, 0}, stage::TextHAlign::Left);

    // 3. One row as large as the text; a short text gets a view no taller, with its top kept.
    m_table = stage::TableView::create(this, {kViewWidth, kViewHeight});
    m_table->setDirection(stage::ScrollDirection::Vertical);
    m_table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    m_table->setDelegate(this);
    float difference = 0;
    // Without a label the height counts as 0, in line with the empty row that cellSizeAt then
    // reports.
    const float textHeight = m_label ? m_label->contentSize().height : 0;
    // A text 200 high gives a difference of 424: the view shrinks to 200 and is moved up by 424,
    // so its top stays 624 above the usual base. Bouncing is turned off because there is nothing
    // to scroll.
    if (textHeight < kViewHeight) {
        difference = kViewHeight - textHeight;
        m_table->setViewSize({kViewWidth, textHeight});
        m_table->setBouncing(false);
    }
    m_table->setPosition(0.12f * w, 0.12f * h + difference);
    addChild(m_table);
    // Reloading asks cellSizeAt for the row, which measures m_label, so the label has to exist by
    // now.
    m_table->reloadData();
    if (m_label) {
        m_label->setColor(stage::colors::black);
        m_table->addToContainer(m_label);
        // The row is exactly as large as the text, so at the content's origin the label covers it
        // completely.
        m_label->setPosition(0, 0);
    }
}

// ---- Buttons and the daily reward --------------------------------------------------------------

void NoticeLayer::backMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // A sender that is not a node has no tag to choose by and is ignored.
    if (!item) return;
    switch (item->tag()) {
    case kBackTag: onBackKey(); break;
    case kRewardTag: printfJiangliInf(); break;
    case kClaimTag:
        // The popup goes before the request is sent, so the same button cannot claim twice while
        // the answer is awaited. The sender lies inside that popup and is not used after this
        // point.
        removeChildByTag(kPopupTag);
        showWaiting(kRequestTimeout, nullptr, nullptr);
        SendMRLJReq();
        break;
    default: break;
    }
}

void NoticeLayer::printfJiangliInf() {
    const float w = m_size.width, h = m_size.height;
    // Pressing the reward button again replaces an open popup instead of stacking a second one
    // under the same tag.
    removeChildByTag(kPopupTag);
    MaskLayer* popup = MaskLayer::create();
    popup->setPosition(0, 0);
    addChild(popup, 0, kPopupTag);

    float frameHeight = 0;
    if (stage::Sprite* frame = frameSpriteOrNull("bg_msgbox.png")) {
        frame->setScaleY(1.5f);
        frame->setPosition(w / 2, h / 2);
        popup->addChild(frame);
        // The button is placed from this height; it stays 0 when the frame image is absent, and
        // the rest of the popup is still built.
        frameHeight = frame->contentSize().height;
    }
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    stage::Sprite* normal = frameSpriteOrNull("btn_msgsuccess.png");
    // The pressed state needs a sprite of its own, since it is enlarged to 1.1 while the normal
    // one keeps its size.
    stage::Sprite* pressed = frameSpriteOrNull("btn_msgsuccess.png");
    // Without the normal image there is no claim button, and the popup shows just the table.
    if (normal) {
        if (pressed) pressed->setScale(1.1f);
        stage::MenuItemSprite* ok =
            stage::MenuItemSprite::create(normal, pressed, this, stage::menuHandler(&NoticeLayer::backMenu));
        ok->setTag(kClaimTag);
        // For a frame height of 200 and a button height of 40, the button's centre lies 140 − 20 =
        // 120 below the screen's middle.
        ok->setPosition(w / 2, h / 2 - (0.7f * frameHeight - normal->contentSize().height / 2));
        menu->addItem(ok);
    }
    popup->addChild(menu);

    if (stage::Label* title =
            stage::Label::create(LoadText(kPopupTitleText), kFont, 22, {280, 0}, stage::TextHAlign::Center)) {
        title->setColor(stage::colors::black);
        title->setPosition(w / 2, h / 2 + 108);
        popup->addChild(title);
    }
    // The table: the currencies' names over the second and third columns, then a row per day.
    const float x = w / 2;
    // The names stand 72 above the middle; the five days follow at 42, 12, −18, −48 and −78.
    float y = h / 2 + 72;
    addCell(popup, LoadText(kFirstCurrencyText), stage::TextHAlign::Center, {x, y});
    addCell(popup, LoadText(kSecondCurrencyText), stage::TextHAlign::Right, {x, y});
    for (const DailyGiftRow& row : kDailyGifts) {
        // Moved down before drawing, so the first day does not land on the line of names.
        y -= 30;
        addCell(popup, LoadText(row.dayText), stage::TextHAlign::Left, {x, y});
        addCell(popup, std::to_string(row.first), stage::TextHAlign::Center, {x, y});
        addCell(popup, std::to_string(row.second), stage::TextHAlign::Right, {x, y});
    }
}

void NoticeLayer::SendMRLJReq() {
    // The connection is a shared singleton, so the address is set before sending and does not
    // depend on an earlier user of it.
    Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    // The session fields are the whole body, and the size given here has to match them.
    SendPackage* package = NewRequest(kDailyRewardCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&NoticeLayer::httpResponseCallback));
}

void NoticeLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes first so that the waiting overlay also goes away on the error paths below.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    // An answer to another command is dropped before its body is read as text.
    if (package->GetCommand() != kDailyRewardAnswer) return;
    std::string text = package->GetBuffer()->GetString();
    // Checked after the read and before the message, so a truncated text is not shown as a
    // success.
    if (AnswerCutShort(package, this)) return;
    showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
}

// ---- The notice's one row ----------------------------------------------------------------------

unsigned NoticeLayer::cellCount(stage::TableView*) { return 1; }

stage::Size NoticeLayer::cellSizeAt(stage::TableView*, unsigned) {
    // Without a label the row keeps the view's width and has no height, so the table can still be
    // laid out.
    return m_label ? m_label->contentSize() : stage::Size(kViewWidth, 0);
}

// The cell stays blank, because the label lies in the table's container and not in the cell.
stage::TableViewCell* NoticeLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}
