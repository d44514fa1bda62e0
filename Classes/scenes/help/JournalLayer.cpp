// The journal: the frame, the entry table, the replays and commands 42 and 43.
#include "scenes/help/JournalLayer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/contests/ContestFight.h"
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

// An answer carries its command's number plus the offset, so command 42 comes back as 1042 and 43
// as 1043; the shared callback tells the two apart by these values.
constexpr short kJournalAnswer = JournalLayer::kJournalCommand + kGameAnswerOffset;
constexpr short kReplayAnswer = JournalLayer::kReplayCommand + kGameAnswerOffset;

constexpr int kFirstKindText = 185;
const char* const kFont = kGameFont;
constexpr float kFontSize = 20;


} // namespace

// ---- Creation ----------------------------------------------------------------------------------

JournalLayer* JournalLayer::create() { return stage::createObject<JournalLayer>(); }

bool JournalLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish,start JournalLayer");
    return true;
}

JournalLayer::~JournalLayer() { App::appLog("end JournalLayer"); }

void JournalLayer::onEnter() {
    BaseLayer::onEnter();
    // onEnter runs at each entry to the stage, so the flag keeps a later entry from adding a
    // second background and asking for the journal again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    // The overlay goes up before the request is sent, so the callback's hideWaiting has something
    // to take down whenever the answer comes.
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendJournalReq();
}

void JournalLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

// The table is found by its tag instead of being kept in a member, so this is null until the first
// list has been drawn.
stage::TableView* JournalLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

// ---- Building ----------------------------------------------------------------------------------

void JournalLayer::loadGameResource() {
    const stage::Size win = winSize();
    // The title image is a static of BackGroundLayer shared by the screens, so it is set before
    // the background is created.
    BackGroundLayer::biaotiname = "title_rizhi.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&JournalLayer::JournalLayerMenu), kBackTag, true, 1, 1));
}

void JournalLayer::printfJournalInf() {
    // A list drawn earlier goes first, together with the labels in its content, so that the tag
    // names one table.
    removeChildByTag(kTableTag, true);
    const stage::Size win = winSize();
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, kTableHeight));
    table->setDirection(stage::ScrollDirection::Vertical);
    // Row 0 lies at the bottom: it shows the last entry.
    table->setVerticalFillOrder(stage::VerticalFillOrder::BottomUp);
    table->setDelegate(this);
    table->setPosition(0.08f * win.width, 0.12f * win.height);
    table->setTag(kTableTag);
    addChild(table);
    // The rows must be laid out before the container's height is read below.
    table->reloadData();
    // The first entry, at the top, is in sight at first.
    const float contentHeight = table->containerSize().height;
    // With 6 entries the content is 720 high in a view of 630, so the offset becomes 630 − 720 =
    // −90 and the content's top meets the view's top. With 5 entries (600) everything fits and the
    // offset is left alone.
    if (contentHeight > table->viewSize().height)
        table->setContentOffset({0, table->viewSize().height - contentHeight});

    // The entries lie in the table's content, entry i of n with its top at (n − i) × 120.
    stage::Node* content = table->container();
    const int n = static_cast<int>(m_entries.size());
    for (int i = 0; i < n; ++i) {
        const JournalInf& entry = m_entries[static_cast<size_t>(i)];
        // With 3 entries, entry 0 has its top at 360 and entry 2 at 120, the top of row 0. This
        // must stay the mirror of the row calculation in cellTouched.
        const float top = (n - i) * kRowHeight;
        if (stage::Node* frame = BackGroundLayer::tankuangBG({15, top - 12}, stage::Size(375, 96)))
            content->addChild(frame);
        // The kind counts on from the first title text, so kind 7 shows text 192.
        const std::string title = LoadText(kFirstKindText + entry.kind) + "  " + entry.time;
        if (stage::Label* line = stage::Label::create(title, kFont, kFontSize, stage::Size(380, 24),
                                                      stage::TextHAlign::Left, stage::TextVAlign::Center)) {
            // Anchored at its lower left corner, the 24 high title line reaches from top − 36 up
            // to top − 12.
            line->setAnchorPoint({0, 0});
            line->setPosition(20, top - 36);
            content->addChild(line);
        }
        // The description wraps in a box 96 high that ends at top − 44, which leaves 8 points
        // below the title line.
        if (stage::Label* text = stage::Label::create(entry.text, kFont, kFontSize, stage::Size(375, 96))) {
            text->setAnchorPoint({0, 0});
            text->setPosition(20, top - 140);
            content->addChild(text);
        }
    }
}

unsigned JournalLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(m_entries.size()); }

stage::Size JournalLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

// Cells stay blank and serve only for scrolling and touches, since the entries are drawn in the
// container; a recycled cell therefore needs no refilling.
stage::TableViewCell* JournalLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void JournalLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell) return;
    const int n = static_cast<int>(m_entries.size());
    // Rows count from the bottom and entries from the top: with 5 entries, row 0 is entry 4 and
    // row 4 is entry 0.
    const int entry = n - 1 - static_cast<int>(cell->idx());
    // Keeps an index that does not belong to the current list from reaching the vector.
    if (entry < 0 || entry >= n) return;
    const JournalInf& touched = m_entries[static_cast<size_t>(entry)];
    if (!touched.replayable()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendOPTReq(touched.entryId);
}

// ---- Buttons -----------------------------------------------------------------------------------

void JournalLayer::JournalLayerMenu(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

void JournalLayer::sendJournalReq() {
    // The body's size is given before anything is written, so it has to match the fields that
    // follow.
    auto* package = NewRequest(kJournalCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&JournalLayer::httpResponseCallback));
}

void JournalLayer::sendOPTReq(const std::string& entryId) {
    // The size covers the session fields and the entry id, which are then written in that order. A
    // further field needs its bytes added here too.
    auto* package = NewRequest(kReplayCommand, SessionFieldsBytes() + StringFieldBytes(entryId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(entryId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&JournalLayer::httpResponseCallback));
}

void JournalLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Hidden before any check, so that every way out of this method, errors included, takes the
    // overlay down.
    hideWaiting();
    // When the error handler returns true the answer is dealt with, and the package is not touched
    // after that.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    // A status other than 0 changes nothing on this screen: the old list stays and no fight
    // starts.
    if (command == kJournalAnswer && status == 0) {
        // The entries are read into a local list first, so an answer that was cut short leaves the
        // shown table and m_entries as they were. The two must agree, because cellTouched turns a
        // row into an index of m_entries.
        std::vector<JournalInf> read;
        ReadJournalList(*package->GetBuffer(), read);
        if (AnswerCutShort(package, this)) return;
        m_entries = std::move(read);
        printfJournalInf();
    } else if (command == kReplayAnswer && status == 0) {
        // The buffer is passed on with none of the body read here, so the fight's reader starts
        // right after the command and status.
        StartAnswerFight(this, package->GetBuffer(), kFightSourceReplay);
    }
    App::appLog("Response: kResponseCodeOk");
}
