// The podium: the frame, the award table with its entries, the claim and commands 200 and 201.
#include "scenes/contests/PodiumLayer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/HubEntrance.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// Answers are numbered command plus offset: the list request 200 is answered by 1200.
constexpr short kListAnswer = PodiumLayer::kListCommand + kGameAnswerOffset;
constexpr short kClaimAnswer = PodiumLayer::kClaimCommand + kGameAnswerOffset;

// Texts.
constexpr int kBusyText = 28;
// The title of an award of kind k is text 204 + k, so kind 2 shows text 206.
constexpr int kFirstKindText = 204;
constexpr int kRefusalBaseText = 210; // also the word after the date
constexpr int kClaimedText = 258;

const char* const kFont = kGameFont;
constexpr float kFontSize = 20;
constexpr stage::Color3B kAwardTextColor{255, 0, 0};


// Anchored at its lower left corner, so the positions given by printfAwardList are the bottom left
// of the box. May return null, which the callers test.
stage::Label* entryLabel(const std::string& text, stage::Size box) {
    stage::Label* label =
        stage::Label::create(text, kFont, kFontSize, box, stage::TextHAlign::Left, stage::TextVAlign::Center);
    if (label) label->setAnchorPoint({0, 0});
    return label;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

PodiumLayer* PodiumLayer::create() { return stage::createObject<PodiumLayer>(); }

bool PodiumLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish,start PodiumLayer");
    return true;
}

PodiumLayer::~PodiumLayer() { App::appLog("end PodiumLayer"); }

// Only the first entry builds and asks. On a later one the list already shown stays, without a new
// request.
void PodiumLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendAwardListReq();
}

void PodiumLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

// Null while there is no table: before the first list arrives, and between the OK of a successful
// claim and the next list.
stage::TableView* PodiumLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// ---- Building ----------------------------------------------------------------------------------

void PodiumLayer::loadGameResource() {
    const stage::Size win = winSize();
    // BackGroundLayer takes its title from this static member, so it has to be set before
    // create().
    BackGroundLayer::biaotiname = "title_lingjiang.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&PodiumLayer::podiumLayerMenu), kBackTag, true, 1, 1));
}

void PodiumLayer::printfAwardList() {
    // An earlier table has to go first, or two children would carry kTableTag and tableView()
    // could find the old one.
    removeChildByTag(kTableTag, true);
    const stage::Size win = winSize();
    const int n = static_cast<int>(m_awards.size());
    const float rows = n * kRowHeight;
    // A short list keeps its top edge where a full table's would be and does not bounce.
    const float difference = rows < kTableHeight ? kTableHeight - rows : 0;
    // Shrinking the view and raising it by the same amount keeps the top edge at 0.12 of the
    // height + 630. Three awards take 360, so difference is 270: the view is 360 high and starts
    // 270 higher. Six awards take 720, difference is 0 and the table scrolls.
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight - difference));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::BottomUp);
    table->setDelegate(this);
    table->setBouncing(difference == 0);
    table->setPosition(0.08f * win.width, 0.12f * win.height + difference);
    table->setTag(kTableTag);
    addChild(table);
    table->reloadData();
    // The first entry, at the top, is in sight at first.
    const float contentHeight = table->containerSize().height;
    // The offset moves the content down until its top meets the view's top: with six awards, 630 −
    // 720 = −90. A content that fits needs no offset.
    if (contentHeight > table->viewSize().height)
        table->setContentOffset({0, table->viewSize().height - contentHeight});

    // The entries lie in the table's content, award i of n with its top at (n − i) × 120.
    stage::Node* content = table->container();
    // The entries are placed straight into the content and not into the cells, so they scroll with
    // the table while the cells only catch touches. Their positions have to agree with the row
    // order that cellTouched assumes.
    for (int i = 0; i < n; ++i) {
        const AwardListInf& award = m_awards[static_cast<size_t>(i)];
        const float top = (n - i) * kRowHeight;
        if (stage::Node* frame = BackGroundLayer::tankuangBG({15, top - 12}, stage::Size(375, 96)))
            content->addChild(frame);
        if (stage::Label* title = entryLabel(LoadText(kFirstKindText + award.awardKind), stage::Size(380, 24))) {
            title->setPosition(0.05f * win.width, top - 40);
            content->addChild(title);
        }
        if (stage::Label* text = stage::Label::create(award.awardText, kFont, kFontSize, stage::Size(372, 0))) {
            text->setAnchorPoint({0, 0});
            text->setColor(kAwardTextColor);
            // The text wraps at 372 and may take several lines, so its height is subtracted to
            // keep its top edge 50 below the entry's top, under the title.
            text->setPosition(0.05f * win.width, top - 50 - text->contentSize().height);
            content->addChild(text);
        }
        if (stage::Label* date = entryLabel(award.awardDate + " " + LoadText(kRefusalBaseText), stage::Size(380, 24))) {
            date->setPosition(0.05f * win.width, top - 110);
            content->addChild(date);
        }
    }
}

unsigned PodiumLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_awards.size()); }

stage::Size PodiumLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

// Since the cells stay empty, a reused one can be returned as it is, whatever row it served
// before.
stage::TableViewCell* PodiumLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void PodiumLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell) return;
    App::appLog("cell touch at index:%d", static_cast<int>(cell->idx()));
    const int n = static_cast<int>(m_awards.size());
    // Rows are counted from the bottom and awards from the top. With five awards, the top row has
    // index 4 and gives award 0, and row 0 gives award 4.
    const int award = n - 1 - static_cast<int>(cell->idx());
    // An index outside the held list claims nothing.
    if (award < 0 || award >= n) return;
    m_touched = award;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRecAwardReq(m_awards[static_cast<size_t>(award)].awardId);
}

// ---- Buttons -----------------------------------------------------------------------------------

void PodiumLayer::podiumLayerMenu(stage::Ref* sender) {
    // A sender that is not a node gives null and is ignored.
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (item && item->tag() == kBackTag) Singleton<App>::getInstance()->replace(createHubScreen());
}

void PodiumLayer::messageMenu(stage::Ref*) {
    // m_awards still holds the claimed award until the new list arrives, so the old table is
    // removed now and can't offer it again.
    removeChildByTag(kTableTag, true);
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendAwardListReq();
}

// ---- Commands ----------------------------------------------------------------------------------

void PodiumLayer::sendAwardListReq() {
    auto* package = NewRequest(kListCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&PodiumLayer::httpResponseCallback));
}

// The caller shows the waiting overlay; this only sends. The size passed to NewRequest must cover
// the session fields and the id string written after them.
void PodiumLayer::sendRecAwardReq(const std::string& awardId) {
    auto* package = NewRequest(kClaimCommand, SessionFieldsBytes() + StringFieldBytes(awardId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(awardId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&PodiumLayer::httpResponseCallback));
}

void PodiumLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes first so that the overlay also goes away when the request failed.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status == 0) {
            // Read into a local vector and checked before it replaces m_awards, so a truncated
            // answer leaves the former list and its table in use.
            std::vector<AwardListInf> read;
            ReadAwardList(*package->GetBuffer(), read);
            if (AnswerCutShort(package, this)) return;
            m_awards = std::move(read);
            printfAwardList();
        } else if (status == 1) {
            showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        }
    } else if (command == kClaimAnswer) {
        if (status == 0) {
            // The list is not asked for yet; that waits for the OK of this message, in
            // messageMenu.
            showMessage(LoadText(kClaimedText).c_str(), kMessageBoxSuccess, this,
                        stage::menuHandler(&PodiumLayer::messageMenu), nullptr);
        } else if (status == 1) {
            showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        } else {
            // A status without a text of its own gives an empty box rather than none.
            showMessage(LoadText(kRefusalBaseText + status).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
        }
    }
    App::appLog("Response: kResponseCodeOk");
}
