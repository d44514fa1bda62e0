// The faction list: layout, paging, row touches and command 20.
#include "scenes/factions/FactionListLayer.h"

#include "data/GameData.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/factions/CreateFactionLayer.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"

namespace {

// Shows the server's factions a page at a time and leads from there to a hall, the search form or
// the faction entry. Entering builds fixed labels once and requests the first page; the answer is
// parsed into rows, handed to m_pages and drawn by resetData. Paging redraws from m_pages and goes
// back to the server when it asks for a request. The labels hold no data of their own, so whatever
// changes m_pages has to be followed by resetData.
constexpr short kListAnswer = FactionListLayer::kListCommand + kGameAnswerOffset;
constexpr int kNameHeaderText = 349, kLevelHeaderText = 42, kMembersHeaderText = 350;
// Statuses 2 .. 6 show texts 340 .. 344.
constexpr int kStatusTextBase = 338;

} // namespace

FactionListLayer* FactionListLayer::create() { return stage::createObject<FactionListLayer>(); }

bool FactionListLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction list");
    return true;
}

FactionListLayer::~FactionListLayer() { App::appLog("end faction list"); }

void FactionListLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering again must not add a second set of labels or send the request twice, so the work
    // below runs once per object.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    // The overlay goes up before the request is sent; httpResponseCallback takes it down as its
    // first step.
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCreateFactionReq();
}

void FactionListLayer::loadGameResource() {
    addChild(ComClass::getBgSprite(2, true, "title_bang.png"));
    factionframe::addList(this, 30, 290, LoadText(kNameHeaderText), LoadText(kLevelHeaderText),
                          LoadText(kMembersHeaderText), kNameTag, kLevelTag, kMembersTag, this,
                          stage::menuHandler(&FactionListLayer::menuCallback));
    factionframe::addButton(this, "menushoushuo.png", {100, 36}, this,
                            stage::menuHandler(&FactionListLayer::menuCallback), kSearchTag);
    factionframe::addBackButton(this, this, stage::menuHandler(&FactionListLayer::menubreakCallback));
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
    // This has to come after addList, because resetData finds the labels by their tags. With no
    // page received yet it leaves the rows blank.
    resetData();
}

// Writes the page held in m_pages into the existing labels. Row i uses the tags kNameTag + i,
// kLevelTag + i and kMembersTag + i, so row 3 is 103, 1003 and 2003.
void FactionListLayer::resetData() {
    for (int i = 0; i < factionframe::kRows; ++i) {
        // A null row means the page has no entry at this place. Its labels are set to empty text,
        // otherwise a short last page would keep rows of the page before it.
        const FactionListInfo* row = m_pages.rowOnPage(i);
        factionframe::setText(this, kNameTag + i, row ? row->name : "");
        factionframe::setText(this, kLevelTag + i, row ? std::to_string(row->level) : "");
        factionframe::setText(this, kMembersTag + i, row ? std::to_string(row->memberCount) : "");
    }
    factionframe::setPageLabel(this, m_pages.pageShown(), m_pages.pageCount());
}

void FactionListLayer::menuCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kPreviousTag:
        if (m_pages.previous()) resetData();
        break;
    case kNextTag:
        // Shown needs a redraw and nothing else, Request also needs command 20, and Nothing leaves
        // the screen as it is.
        switch (m_pages.next()) {
        case FactionPages<FactionListInfo>::Step::Shown: resetData(); break;
        case FactionPages<FactionListInfo>::Step::Request:
            resetData();
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendCreateFactionReq();
            break;
        case FactionPages<FactionListInfo>::Step::Nothing: break;
        }
        break;
    case kSearchTag: {
        CreateFactionLayer* form = CreateFactionLayer::create();
        if (!form) return;
        // The mode is set before the form goes on the stage, as the same class also serves
        // founding a faction and editing a notice.
        form->setCSType(kSearchFaction);
        Singleton<App>::getInstance()->replace(form);
        break;
    }
    default: break;
    }
}

void FactionListLayer::menubreakCallback(stage::Ref*) {
    Singleton<App>::getInstance()->replace(FactionLoginLayer::create());
}

// Maps the touch to a row of the current page and opens its hall. Where there is no row, or no
// hall could be made, it returns false and the screen stays.
bool FactionListLayer::onTouchBegan(stage::Touch* touch) {
    const int i = factionframe::rowAt(touch->location);
    const FactionListInfo* row = m_pages.rowOnPage(i);
    if (!row) return false;
    FactionMessageLayer* hall = FactionMessageLayer::create();
    if (!hall) return false;
    // The id has to be set before the hall enters the stage, since the hall sends it in its first
    // request. The row belongs to m_pages, so it is read before this screen is replaced.
    hall->setFactionID(row->factionId, kFactionVisitor);
    Singleton<App>::getInstance()->replace(hall);
    return true;
}

void FactionListLayer::sendCreateFactionReq() {
    // The size must match the writes below: the session fields, the offset in its own type, and
    // one byte for the rows per page.
    auto* package = NewRequest(kListCommand, SessionFieldsBytes() + sizeof m_pages.requestOffset() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_pages.requestOffset());
    package->GetBuffer()->Write(static_cast<char>(FactionPages<FactionListInfo>::kRowsPerPage));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionListLayer::httpResponseCallback));
}

// Handles errors first, then ignores answers to other commands. Status 0 carries a page, 2 to 6
// give a message, and other statuses only end the waiting.
void FactionListLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    if (package->GetCommand() != kListAnswer) return;
    const short status = package->GetStatus();
    if (status == 0) {
        ReadBuffer* in = package->GetBuffer();
        // The total stands before the rows, so it has to be read first; ReadFactionListRows
        // continues where this read stops.
        const int total = in->GetInt();
        std::vector<FactionListInfo> rows = ReadFactionListRows(*in);
        // Checked before accept, so that a page from an incomplete answer is never stored.
        if (AnswerCutShort(package, this)) return;
        // When accept refuses the page, the labels keep what they showed and only the log tells of
        // it.
        if (!m_pages.accept(total, std::move(rows))) {
            App::appLog("faction list: an answer for a page not awaited is dropped");
            return;
        }
        resetData();
    } else if (status >= 2 && status <= 6) {
        showMessage(LoadText(kStatusTextBase + status).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    }
}
