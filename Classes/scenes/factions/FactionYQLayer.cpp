// The members: layout, paging, the row pop-up and commands 28, 27, 114 and 46.
#include "scenes/factions/FactionYQLayer.h"

#include "data/GameData.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionRowPopup.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightScript.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/social/AddFriend.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"

namespace {

// Shows the faction's members page by page and acts on the one touched. Entering the layer builds
// the screen and requests the first page; the answer is stored in m_pages, from which resetData
// redraws the labels. A touch stores an index in m_selected, and the pop-up items look the member
// up through it. List, expel and fight answers all return through httpResponseCallback. Emptying
// m_pages must clear m_selected too, or the old index would name another member once new rows
// arrive. setFactionID has to be called before entering, since the first request carries the id.
constexpr short kListAnswer = FactionYQLayer::kListCommand + kGameAnswerOffset;
constexpr short kExpelAnswer = FactionYQLayer::kExpelCommand + kGameAnswerOffset;
constexpr short kFightAnswer = FactionYQLayer::kFightCommand + kGameAnswerOffset;
constexpr int kNameHeaderText = 180, kLevelHeaderText = 42, kValueHeaderText = 361;
// Added to list statuses 2 to 6, giving texts 340 to 344.
constexpr int kStatusTextBase = 338;
constexpr int kExpelledText = 46, kNotAllowedText = 47, kExpelQuestionText = 373;
constexpr int kTiredText = 161, kNoChallengesText = 219;
using Pages = FactionPages<FactionYQInfo>;

} // namespace

FactionYQLayer* FactionYQLayer::create() { return stage::createObject<FactionYQLayer>(); }

bool FactionYQLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction members");
    return true;
}

FactionYQLayer::~FactionYQLayer() { App::appLog("end faction members"); }

void FactionYQLayer::setFactionID(int factionId, bool leader) {
    m_factionId = factionId;
    m_leader = leader;
}

void FactionYQLayer::onEnter() {
    BaseLayer::onEnter();
    // A node can be entered more than once; without the flag a second entry would add every child
    // again and repeat the request.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCreateFactionReq();
}

void FactionYQLayer::loadGameResource() {
    addChild(ComClass::getBgSprite(2, true, "title_bang.png"));
    factionframe::addCorners(this, 60, 420, 680, 130);
    factionframe::addHighlight(this, kHighlightTag);
    // Takes the same tag bases that resetData adds the row number to, so the list must exist
    // before resetData runs.
    factionframe::addList(this, 20, 260, LoadText(kNameHeaderText), LoadText(kLevelHeaderText),
                          LoadText(kValueHeaderText), kNameTag, kLevelTag, kValueTag, this,
                          stage::menuHandler(&FactionYQLayer::menuCallback));
    factionframe::addBackButton(this, this, stage::menuHandler(&FactionYQLayer::menubreakCallback));
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
    resetData();
}

// Redraws all ten places from m_pages. A place without a row gets empty texts, so a short or still
// awaited page keeps nothing of the page shown before it. Place 3 uses the labels 103, 1003 and
// 2003.
void FactionYQLayer::resetData() {
    for (int i = 0; i < factionframe::kRows; ++i) {
        const FactionYQInfo* row = m_pages.rowOnPage(i);
        factionframe::setText(this, kNameTag + i, row ? row->memberName : "");
        factionframe::setText(this, kLevelTag + i, row ? std::to_string(row->level) : "");
        factionframe::setText(this, kValueTag + i, row ? std::to_string(row->memberValue) : "");
    }
    factionframe::setPageLabel(this, m_pages.pageShown(), m_pages.pageCount());
}

void FactionYQLayer::menuCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kPreviousTag) {
        if (m_pages.previous()) resetData();
    } else if (item->tag() == kNextTag) {
        // On Request, next() has already moved the page and set the offset that
        // sendCreateFactionReq reads. With 10 of 25 rows held, page 1 becomes page 2 of 3, its
        // labels go blank and the request starts at offset 10.
        const Pages::Step step = m_pages.next();
        if (step != Pages::Step::Nothing) resetData();
        if (step == Pages::Step::Request) {
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendCreateFactionReq();
        }
    }
}

void FactionYQLayer::menubreakCallback(stage::Ref*) {
    Singleton<App>::getInstance()->replace(FactionLoginLayer::create());
}

bool FactionYQLayer::onTouchBegan(stage::Touch* touch) {
    const int i = factionframe::rowAt(touch->location);
    if (!m_pages.rowOnPage(i)) return false;
    // An index into all rows received, not a place on the page: place 3 of page 2 is index 13. It
    // therefore names the same member after the page is turned.
    m_selected = static_cast<int>(m_pages.indexOnPage(i));
    factionframe::showHighlight(this, kHighlightTag, i);
    // Pop-ups share one tag, so the former one goes before another is added.
    removeChildByTag(kPopupTag, true);
    std::vector<factionframe::PopupItem> items;
    // Offsets are spread evenly around the menu's centre: five items 45 apart for the leader, four
    // items 50 apart for the others.
    if (m_leader)
        items = {{"tiaozhan.png", kFightTag, 90},
                 {"menuaddfriend.png", kAddFriendTag, 45},
                 {"chakan.png", kViewTag, 0},
                 {"bangmenu10.png", kExpelTag, -45},
                 {"fanhui01.png", kCloseTag, -90}};
    else
        items = {{"tiaozhan.png", kFightTag, 75},
                 {"menuaddfriend.png", kAddFriendTag, 25},
                 {"chakan.png", kViewTag, -25},
                 {"fanhui01.png", kCloseTag, -75}};
    factionframe::addRowPopup(this, kPopupZ, kPopupTag, items, this,
                              stage::menuHandler(&FactionYQLayer::menuMenuLayerCallback));
    return true;
}

// The range is tested at each use because the selection may have been cleared since the touch. The
// pointer leads into the vector of rows and must not be kept past an append or a reset.
const FactionYQInfo* FactionYQLayer::selectedRow() const {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_pages.rows().size())) return nullptr;
    return &m_pages.rows()[static_cast<size_t>(m_selected)];
}

void FactionYQLayer::menuMenuLayerCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // Read before the pop-up is removed, since the removal can destroy the item. A sender that is
    // no node counts as Close.
    const int tag = item ? item->tag() : kCloseTag;
    removeChildByTag(kPopupTag, true);
    const FactionYQInfo* row = selectedRow();
    if (!row) return;
    switch (tag) {
    case kFightTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendWithMember(kFightCommand, row->memberId);
        break;
    case kAddFriendTag: requestFriendship(row->memberId); break;
    case kViewTag:
        if (RoleLayer* role = RoleLayer::createOtherRole(row->memberId)) addChild(role, kRoleZ);
        break;
    case kExpelTag:
        // Nothing is sent yet: the request waits for the OK, which arrives in msgTiRenCallback.
        if (m_leader)
            showMessage(LoadText(kExpelQuestionText).c_str(), kMessageBoxChoice, this,
                        stage::menuHandler(&FactionYQLayer::msgTiRenCallback), nullptr);
        break;
    default: break;
    }
}

// Looks the member up again, because a list answer that came while the question was open has
// cleared the selection; the OK then sends nothing.
void FactionYQLayer::msgTiRenCallback(stage::Ref*) {
    const FactionYQInfo* row = selectedRow();
    if (!row || !m_leader) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendWithMember(kExpelCommand, row->memberId);
}

void FactionYQLayer::requestFriendship(const std::string& userId) {
    if (AddFriend* popup = AddFriend::create(userId)) addChild(popup, kPopupZ);
}

void FactionYQLayer::sendWithMember(short command, const std::string& userId) {
    // The size given here has to match the fields written below it, so a new field must be added
    // in both places.
    auto* package = NewRequest(command, SessionFieldsBytes() + StringFieldBytes(userId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(userId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionYQLayer::httpResponseCallback));
}

// Sends the faction id, the offset and the page size as one byte. The callers reach this from a
// fresh or reset m_pages or after next() returned Request, so the offset is never the -1 that
// accept leaves behind.
void FactionYQLayer::sendCreateFactionReq() {
    auto* package =
        NewRequest(kListCommand, SessionFieldsBytes() + sizeof m_factionId + sizeof m_pages.requestOffset() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_factionId);
    package->GetBuffer()->Write(m_pages.requestOffset());
    package->GetBuffer()->Write(static_cast<char>(Pages::kRowsPerPage));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionYQLayer::httpResponseCallback));
}

void FactionYQLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // The package is read only once errorHandler has let the answer through.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    auto say = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr); };
    if (command == kListAnswer) {
        if (status == 0) {
            const int total = in->GetInt();
            std::vector<FactionYQInfo> rows = ReadFactionYQRows(*in);
            // Tested before any state changes: a truncated answer leaves the rows, the selection
            // and the awaited offset as they were.
            if (AnswerCutShort(package, this)) return;
            // Done even when accept then drops the answer, so a pop-up still open finds no member
            // and its items do nothing.
            m_selected = -1;
            factionframe::showHighlight(this, kHighlightTag, -1);
            if (!m_pages.accept(total, std::move(rows))) {
                App::appLog("faction members: an answer for a page not awaited is dropped");
                return;
            }
            resetData();
        } else if (status >= 2 && status <= 6) {
            say(kStatusTextBase + status);
        }
    } else if (command == kExpelAnswer) {
        if (status == 0) {
            // The expelled member shifts the rows after it, so offsets into the old list no longer
            // fit and everything is fetched again from offset 0. The total is kept, so the page
            // label shows the old count until the new answer arrives.
            m_pages.reset();
            m_selected = -1;
            factionframe::showHighlight(this, kHighlightTag, -1);
            resetData();
            showWaiting(kRequestTimeout, nullptr, nullptr);
            sendCreateFactionReq();
            say(kExpelledText);
        } else if (status == 4) {
            say(kNotAllowedText);
        }
    } else if (command == kFightAnswer) {
        if (status == 0)
            startFight(package);
        else if (status == 2)
            say(kTiredText);
        else if (status == 3)
            say(kNoChallengesText);
    }
}

void FactionYQLayer::startFight(RecvPackage* package) {
    // A dry read first: a fight script cut short starts no fight.
    ReadBuffer* in = package->GetBuffer();
    // The script is decoded once just to see whether it is whole, then the position is put back so
    // that setFightInfo gets the buffer at the script's start.
    const uint32_t start = in->GetPos();
    DecodeFightScript(*in, false);
    if (AnswerCutShort(package, this)) return;
    in->SetPos(start);
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(kFightSourceChallenge);
    data->setFightInfo(package->GetBuffer());
    FightLayer* fight = FightLayer::create();
    if (!fight) return;
    fight->startFight("0");
    addChild(fight, FightLayer::kOverlayZOrder);
}
