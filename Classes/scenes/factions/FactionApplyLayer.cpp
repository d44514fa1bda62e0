// The applications: layout, paging, the row pop-up and commands 23 and 24.
#include "scenes/factions/FactionApplyLayer.h"

#include "data/GameData.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionRowPopup.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"

namespace {

// Shows the applications from the rows held in m_pages and asks the server for more when paging
// calls for it. onEnter builds the screen and sends the first request; httpResponseCallback hands
// the rows to m_pages, and resetData repaints the labels from there. A touched row sets
// m_selected, an index into the rows held, and opens a pop-up whose items act on that row. After a
// successful decision the pages and the selection are cleared and the list is requested afresh.
constexpr short kListAnswer = FactionApplyLayer::kListCommand + kGameAnswerOffset;
constexpr short kDecideAnswer = FactionApplyLayer::kDecideCommand + kGameAnswerOffset;
constexpr int kNameHeaderText = 180, kLevelHeaderText = 42, kNoteHeaderText = 365;
constexpr int kNotFoundText = 366, kJoinedElsewhereText = 367, kAnsweredText = 368;
using Pages = FactionPages<FactionApplyInfo>;

} // namespace

FactionApplyLayer* FactionApplyLayer::create() { return stage::createObject<FactionApplyLayer>(); }

bool FactionApplyLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction applications");
    return true;
}

FactionApplyLayer::~FactionApplyLayer() { App::appLog("end faction applications"); }

void FactionApplyLayer::onEnter() {
    BaseLayer::onEnter();
    // Guards the first request as well as the layout: entering the stage again neither adds the
    // children twice nor asks for the list again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCreateFactionReq();
}

void FactionApplyLayer::loadGameResource() {
    addChild(ComClass::getBgSprite(2, true, "title_16.png"));
    factionframe::addCorners(this, 60, 420, 680, 130);
    factionframe::addHighlight(this, kHighlightTag);
    factionframe::addList(this, 20, 260, LoadText(kNameHeaderText), LoadText(kLevelHeaderText),
                          LoadText(kNoteHeaderText), kNameTag, kLevelTag, kNoteTag, this,
                          stage::menuHandler(&FactionApplyLayer::menuCallback));
    factionframe::addBackButton(this, this, stage::menuHandler(&FactionApplyLayer::menubreakCallback));
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
    // Has to follow addList, which creates the labels written here; it gives the page label its
    // value before the first answer arrives.
    resetData();
}

void FactionApplyLayer::resetData() {
    for (int i = 0; i < factionframe::kRows; ++i) {
        // Null for a place without an application. Its labels are then blanked, so a page with 3
        // rows does not keep the previous page's text in places 3 to 9.
        const FactionApplyInfo* row = m_pages.rowOnPage(i);
        factionframe::setText(this, kNameTag + i, row ? row->applicantName : "");
        factionframe::setText(this, kLevelTag + i, row ? std::to_string(row->level) : "");
        factionframe::setText(this, kNoteTag + i, row ? row->note : "");
    }
    factionframe::setPageLabel(this, m_pages.pageShown(), m_pages.pageCount());
}

void FactionApplyLayer::menuCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kPreviousTag) {
        // Going back never sends a request; the page is repainted from the rows already held.
        if (m_pages.previous()) resetData();
    } else if (item->tag() == kNextTag) {
        // The step is taken before the request is sent, because sendCreateFactionReq reads its
        // offset from m_pages. A Request step repaints first and then waits for the rows.
        const Pages::Step step = m_pages.next();
        if (step != Pages::Step::Nothing) resetData();
        if (step == Pages::Step::Request) {
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendCreateFactionReq();
        }
    }
}

void FactionApplyLayer::menubreakCallback(stage::Ref*) {
    Singleton<App>::getInstance()->replace(FactionLoginLayer::create());
}

bool FactionApplyLayer::onTouchBegan(stage::Touch* touch) {
    const int i = factionframe::rowAt(touch->location);
    // A touch outside the rows gives -1, which is expected to yield null here just like an empty
    // place; the touch is then not claimed.
    if (!m_pages.rowOnPage(i)) return false;
    // Turns the place on the page into an index into rows(), which is what selectedRow looks up.
    m_selected = static_cast<int>(m_pages.indexOnPage(i));
    factionframe::showHighlight(this, kHighlightTag, i);
    // Touching another row while a pop-up is open replaces it, so there is one pop-up under this
    // tag at a time.
    removeChildByTag(kPopupTag, true);
    factionframe::addRowPopup(this, kPopupZ, kPopupTag,
                              {{"bangmenu8.png", kAcceptTag, 75},
                               {"bangmenu9.png", kRefuseTag, 25},
                               {"chakan.png", kViewTag, -25},
                               {"fanhui01.png", kCloseTag, -75}},
                              this, stage::menuHandler(&FactionApplyLayer::menuMenuLayerCallback));
    return true;
}

const FactionApplyInfo* FactionApplyLayer::selectedRow() const {
    // The selection is -1 until a row is touched and after a list answer, so callers must expect
    // null. The pointer returned leads into the rows of m_pages and must not be kept across accept
    // or reset.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_pages.rows().size())) return nullptr;
    return &m_pages.rows()[static_cast<size_t>(m_selected)];
}

void FactionApplyLayer::menuMenuLayerCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // The tag is read before the pop-up is removed, since the item goes with it. A sender that is
    // not a node counts as closing.
    const int tag = item ? item->tag() : kCloseTag;
    removeChildByTag(kPopupTag, true);
    const FactionApplyInfo* row = selectedRow();
    if (!row) return;
    switch (tag) {
    case kAcceptTag: decide(true); break;
    case kRefuseTag: decide(false); break;
    case kViewTag:
        // The role sheet lies at z 2, above the pop-up's z 1, and is added to this layer, so the
        // list stays underneath with its page and selection.
        if (RoleLayer* role = RoleLayer::createOtherRole(row->applicantId)) addChild(role, kRoleZ);
        break;
    default: break;
    }
}

void FactionApplyLayer::decide(bool accept) {
    const FactionApplyInfo* row = selectedRow();
    if (!row) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The final 1 is the byte for the decision, written after the applicant's id as 1 to accept or
    // 0 to refuse.
    auto* package = NewRequest(kDecideCommand, SessionFieldsBytes() + StringFieldBytes(row->applicantId) + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(row->applicantId.c_str());
    package->GetBuffer()->Write(static_cast<char>(accept ? 1 : 0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionApplyLayer::httpResponseCallback));
}

void FactionApplyLayer::sendCreateFactionReq() {
    // sizeof does not call requestOffset; it only takes the size of its type, matching the Write
    // of the same value below. The extra 1 is the char with the rows per page.
    auto* package = NewRequest(kListCommand, SessionFieldsBytes() + sizeof m_pages.requestOffset() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_pages.requestOffset());
    package->GetBuffer()->Write(static_cast<char>(Pages::kRowsPerPage));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionApplyLayer::httpResponseCallback));
}

void FactionApplyLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status != 0) return;
        ReadBuffer* in = package->GetBuffer();
        const int total = in->GetInt();
        // No row count follows a total of 0.
        std::vector<FactionApplyInfo> rows;
        if (total != 0) rows = ReadFactionApplyRows(*in);
        // Tested after the reads but before anything on the screen changes, so an incomplete
        // answer leaves the rows, selection and labels as they were.
        if (AnswerCutShort(package, this)) return;
        // The selection goes before the rows change, because an old index could point to a
        // different applicant in the new rows.
        m_selected = -1;
        factionframe::showHighlight(this, kHighlightTag, -1);
        if (!m_pages.accept(total, std::move(rows))) {
            App::appLog("faction applications: an answer for a page not awaited is dropped");
            return;
        }
        resetData();
    } else if (command == kDecideAnswer) {
        if (status == 0) {
            // The list is started over after a decision, because the rows held still include the
            // application just answered.
            m_pages.reset();
            m_selected = -1;
            factionframe::showHighlight(this, kHighlightTag, -1);
            resetData();
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendCreateFactionReq();
            showMessage(LoadText(kAnsweredText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 2) {
            // Statuses 2 and 3 only show a message; the rows, the page and the selection stay.
            showMessage(LoadText(kNotFoundText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 3) {
            showMessage(LoadText(kJoinedElsewhereText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    }
}
