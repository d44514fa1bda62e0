// The rankings screen: building, the tabs and pages, the row pop-up, and commands 47 and 114.
#include "scenes/social/RankLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <algorithm>
#include <cstdio>

#include "data/FightData.h"
#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/FactionHallLink.h"
#include "scenes/social/RankInf.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

// An answer's command is the request's plus the offset, so 47 comes back as 1047 and 114 as 1114.
constexpr short kRankAnswer = RankLayer::kRankCommand + kGameAnswerOffset;
constexpr short kChallengeAnswer = RankLayer::kChallengeCommand + kGameAnswerOffset;

constexpr int kRankHeaderText = 40;
constexpr int kNameHeaderText = 41;
constexpr int kLevelHeaderText = 42;
constexpr int kWinsHeaderText = 43;
constexpr int kFactionHeaderText = 44;
constexpr int kFactionValueHeaderText = 45;
constexpr int kFooterText = 312;
constexpr int kBusyText = 28;
constexpr int kLostText = 156;
constexpr int kTiredText = 161;

constexpr float kPopupWidth = 170, kPopupHeight = 240;
constexpr float kShadeWidth = 100, kShadeHeight = 56;

const char* const kFont = kGameFont;


stage::Label* label(const std::string& text, float size, stage::Size box = {}) {
    return stage::Label::create(text, kFont, size, box);
}

// The two inactive tabs' shades (x as a share of the width) for each kind.
struct ShadePlaces {
    float first, second;
};
constexpr ShadePlaces kShades[3] = {{0.4f, 0.65f}, {0.15f, 0.65f}, {0.4f, 0.15f}};

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

RankLayer* RankLayer::create() { return stage::createObject<RankLayer>(); }

bool RankLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start rankings");
    return true;
}

RankLayer::~RankLayer() { App::appLog("end rankings"); }

void RankLayer::onEnter() {
    BaseLayer::onEnter();
    // The layer can enter the stage more than once; a second building would double its children
    // and throw the player back to page 1.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    for (auto& l : m_lists) l.clear();
    m_kind = kKindLevel;
    m_page = 1;
    m_pageCount = 1;
    GameData* data = Singleton<GameData>::getInstance();
    // The level cache decides for all three kinds. With it empty, rows cached for wins or factions
    // are not copied either, and their tabs ask for page 1 again.
    if (!data->m_rankCaches[0].empty()) {
        for (int k = 0; k < 3; ++k) m_lists[k] = data->m_rankCaches[k];
        printfRankInf(list());
        return;
    }
    ask(kKindLevel, 1);
}

stage::TableView* RankLayer::tableView() const { return dynamic_cast<stage::TableView*>(getChildByTag(kTableTag)); }

std::string RankLayer::pageLabel() const {
    auto* l = dynamic_cast<stage::Label*>(getChildByTag(kPageLabelTag));
    return l ? l->string() : std::string();
}

// ---- Building ----------------------------------------------------------------------------------

void RankLayer::loadGameResource() {
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "paihangbang.png";
    addChild(BackGroundLayer::create());
    const auto menu = stage::menuHandler(&RankLayer::RankLayerMenu);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this, menu, kBackTag,
                                        true, 1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "caidan.png", {0.2f * win.width, 36}, this, menu, kMenuTag,
                                        true, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.08f * win.width, 0.11f * win.height - 10, 0.8f * win.width, 0.8f * win.height - 20)));
    const float tabY = 0.88f * win.height + 8;
    addChild(BackGroundLayer::m_addmenu("kuang01.png", "dengji.png", {0.25f * win.width, tabY}, this, menu,
                                        kLevelTabTag, false, 1, 1));
    addChild(BackGroundLayer::m_addmenu("kuang01.png", "shengchang.png", {0.5f * win.width, tabY}, this, menu,
                                        kWinsTabTag, false, 1, 1));
    addChild(BackGroundLayer::m_addmenu("kuang01.png", "bangpai.png", {0.75f * win.width, tabY}, this, menu,
                                        kFactionTabTag, false, 1, 1));
    // The shades get no place here; showHeaders moves them over the two inactive tabs. Order 1
    // puts them above the tab buttons.
    for (int i = 0; i < 2; ++i) {
        stage::ColorLayer* shade = stage::ColorLayer::create({0, 0, 0, 100}, kShadeWidth, kShadeHeight);
        if (stage::Sprite* s = frameSpriteOrNull("huawenkuang02.png")) {
            s->setPosition(kShadeWidth / 2, kShadeHeight / 2);
            shade->addChild(s);
        }
        addChild(shade, 1, kShadeTag + i);
    }
    const float headerY = 0.84f * win.height;
    if (stage::Label* rank = label(LoadText(kRankHeaderText), 24)) {
        rank->setColor(kParchmentInk);
        rank->setPosition(0.12f * win.width, headerY);
        addChild(rank);
    }
    // Created empty, since the words and the place of both headers depend on the kind; showHeaders
    // fills them in.
    for (int tag : {kNameHeaderTag, kValueHeaderTag}) {
        if (stage::Label* l = label("", 24)) {
            l->setColor(kParchmentInk);
            addChild(l, 0, tag);
        }
    }
    const auto pages = stage::menuHandler(&RankLayer::RankLayerMenu);
    // One picture serves for both arrows, flipped for Next. The normal and the pressed look need a
    // sprite each, and when either is missing that arrow is left out while the rest is still
    // built.
    for (int tag : {kPreviousTag, kNextTag}) {
        stage::Sprite* normal = frameSpriteOrNull("jiantou.png");
        stage::Sprite* pressed = frameSpriteOrNull("jiantou.png");
        if (!normal || !pressed) continue;
        normal->setFlipX(tag == kNextTag);
        pressed->setFlipX(tag == kNextTag);
        pressed->setScale(1.1f);
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(normal, pressed, this, pages);
        item->setTag(tag);
        item->setPosition((tag == kPreviousTag ? 0.4f : 0.6f) * win.width, 0.07f * win.height);
        stage::Menu* arrows = stage::Menu::create({item});
        arrows->setPosition(0, 0);
        addChild(arrows);
    }
    if (stage::Label* page = label("", 20)) {
        page->setColor(kParchmentInk);
        page->setPosition(0.5f * win.width, 0.07f * win.height);
        addChild(page, 0, kPageLabelTag);
    }
    if (stage::Label* footer = label(LoadText(kFooterText), 24)) {
        footer->setColor({0, 0, 0});
        footer->setPosition(0.5f * win.width, 25);
        addChild(footer);
    }
    // Has to come after the headers and shades are added: it finds them by tag and silently skips
    // those it does not find.
    showHeaders();
}

void RankLayer::showHeaders() {
    const stage::Size win = winSize();
    const float headerY = 0.84f * win.height;
    if (auto* name = dynamic_cast<stage::Label*>(getChildByTag(kNameHeaderTag))) {
        name->setString(LoadText(m_kind == kKindFaction ? kFactionHeaderText : kNameHeaderText));
        name->setPosition(0.42f * win.width, headerY);
    }
    if (auto* value = dynamic_cast<stage::Label*>(getChildByTag(kValueHeaderTag))) {
        const int text = m_kind == kKindLevel  ? kLevelHeaderText
                         : m_kind == kKindWins ? kWinsHeaderText
                                               : kFactionValueHeaderText;
        value->setString(LoadText(text));
        value->setPosition((m_kind == kKindFaction ? 0.65f : 0.7f) * win.width, headerY);
    }
    const ShadePlaces& places = kShades[m_kind - 1];
    const float shadeY = 0.85f * win.height + 2.5f;
    if (stage::Node* a = getChildByTag(kShadeTag)) a->setPosition(places.first * win.width, shadeY);
    if (stage::Node* b = getChildByTag(kShadeTag + 1)) b->setPosition(places.second * win.width, shadeY);
}

// ---- Drawing a page ----------------------------------------------------------------------------

int RankLayer::cellsOfPage() const {
    // The cell count is the row count sent with the page's own answer, read from the page's first
    // row. With 20 rows from page 1 and 5 from page 2, page 2 starts at index 20, whose count is
    // 5. A page not yet received has no first row and yields 0.
    const std::vector<RankInf>& l = m_lists[m_kind - 1];
    const size_t first = static_cast<size_t>(firstRowOfPage());
    return first < l.size() ? std::max(0, l[first].count) : 0;
}

// The rows given must be the current kind's list: cellsOfPage and firstRowOfPage work on m_lists,
// m_kind and m_page, not on this argument. The table is thrown away and built anew for the page.
void RankLayer::printfRankInf(const std::vector<RankInf>& rows) {
    removeChildByTag(kTableTag, true);
    m_selectedRow = -1;
    auto* pageText = dynamic_cast<stage::Label*>(getChildByTag(kPageLabelTag));
    // An empty list clears the label and leaves one page, so Next has nowhere to go.
    if (rows.empty()) {
        m_pageCount = 1;
        if (pageText) pageText->setString("");
        return;
    }
    // A row exists only when its answer counted at least one; a strange total still leaves one page.
    const int count = std::max(1, rows.front().count);
    // Rounds up: 45 rows in total at 20 a page give (45 + 19) / 20 = 3 pages. The first answer's
    // total and count stand for the whole list.
    m_pageCount = std::max(1, (rows.front().total + count - 1) / count);
    if (pageText) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d/%d", m_page, m_pageCount);
        pageText->setString(buffer);
    }
    const stage::Size win = winSize();
    const int cells = cellsOfPage();
    float height = kTableHeight;
    float shortfall = 0;
    // A short page shrinks the table and lifts it by the same amount, so its top edge stays put.
    // Five rows take 160 of the 550 points, and the table moves up by 390.
    if (cells * kRowHeight < kTableHeight) {
        shortfall = kTableHeight - cells * kRowHeight;
        height = cells * kRowHeight;
    }
    stage::TableView* table = stage::TableView::create(this, stage::Size(kTableWidth, height));
    table->setDirection(stage::ScrollDirection::Vertical);
    table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    table->setPosition(0.1f * win.width, 0.12f * win.height + 10 + shortfall);
    table->setDelegate(this);
    if (shortfall > 0) table->setBouncing(false);
    addChild(table, 0, kTableTag);
    table->reloadData();

    // The texts hang on the container, not on the cells, which stay blank and serve for size and
    // touch.
    stage::Node* content = table->container();
    const int first = firstRowOfPage();
    const int end = std::min(static_cast<int>(rows.size()), m_page * kPageSize);
    const bool faction = m_kind == kKindFaction;
    for (int j = first; j < end; ++j) {
        const RankInf& r = rows[static_cast<size_t>(j)];
        // The y axis grows upwards, so the first row gets the highest place: with 5 cells it lies
        // at 4 * 32 + 4 = 132 and the last at 4.
        const float y = (cells - 1 - (j - first)) * kRowHeight + 4;
        auto place = [&](const std::string& text, stage::Size box, float x) {
            if (stage::Label* l = label(text, 20, box)) {
                l->setAnchorPoint({0, 0});
                l->setColor(kParchmentInk);
                l->setPosition(x, y);
                content->addChild(l, 1);
            }
        };
        // The rank shown is the index in the whole list plus one, so page 2 begins with 21. This
        // holds because acceptPage refuses pages that would leave a gap.
        place(std::to_string(j + 1), {64, 24}, 0.05f * win.width);
        if (faction) {
            place(r.factionName, {250, 24}, 0.1f * win.width + 10);
            place(std::to_string(r.factionValue), {96, 24}, 0.6f * win.width);
        } else {
            place(r.userName, {260, 24}, 0.1f * win.width + 10);
            place(std::to_string(r.rankValue), {64, 24}, 0.62f * win.width);
        }
    }
    if (cells > 0) {
        if (stage::Sprite* bar = frameSpriteOrNull("hengtiao01.png")) {
            bar->setScaleX(3.5f);
            bar->setTag(kHighlightTag);
            content->addChild(bar, 0);
        }
        // A redraw selects the page's first row, which is what the menu button's pop-up acts on
        // until another row is touched.
        if (first < end) m_selectedRow = first;
        moveHighlight();
    }
}

void RankLayer::moveHighlight() {
    stage::TableView* table = tableView();
    if (!table || m_selectedRow < 0) return;
    stage::Node* bar = table->container()->getChildByTag(kHighlightTag);
    if (!bar) return;
    const int fromTop = m_selectedRow - firstRowOfPage();
    // The bar is placed by its centre. Half its stretched width puts its left edge at 12, and the
    // 3.5 must match the scale set in printfRankInf. For the third of 5 cells the centre is at (5
    // - 1 - 2) * 32 + 16 = 80.
    bar->setPosition(12 + bar->contentSize().width * 3.5f / 2,
                     (cellsOfPage() - 1 - fromTop) * kRowHeight + kRowHeight / 2);
}

unsigned RankLayer::cellCount(stage::TableView*) { return static_cast<unsigned>(cellsOfPage()); }

stage::Size RankLayer::cellSizeAt(stage::TableView*, unsigned) { return stage::Size(kRowWidth, kRowHeight); }

stage::TableViewCell* RankLayer::cellAt(stage::TableView* table, unsigned) {
    // A reused cell needs no clearing, because printfRankInf puts nothing into the cells.
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void RankLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (!cell) return;
    // Cells are filled from the top: cell i shows the page's row i.
    m_selectedRow = firstRowOfPage() + static_cast<int>(cell->idx());
    moveHighlight();
    caidan_layer();
}

// ---- Tabs and pages ----------------------------------------------------------------------------

void RankLayer::showKind(int kind) {
    // A tap on the tab already shown does nothing, not even a new request.
    if (kind == m_kind) return;
    m_kind = kind;
    // The page is not remembered per kind: coming back to a tab starts at page 1, drawn from the
    // held rows if there are some.
    m_page = 1;
    showHeaders();
    if (!list().empty())
        printfRankInf(list());
    else
        ask(kind, 1);
}

void RankLayer::ask(int kind, int page) {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRankReq(UserInfo::qelId, kind, page);
}

void RankLayer::RankLayerMenu(stage::Ref* sender) {
    // Closing the pop-up first also sets state 2 back to 0. So the screen's back button leads to
    // the hub even with the pop-up open, while the device's back key closes just the pop-up.
    removePopup();
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kMenuTag:
        if (!list().empty()) caidan_layer();
        break;
    case kBackTag: onBackKey(); break;
    case kLevelTabTag: showKind(kKindLevel); break;
    case kWinsTabTag: showKind(kKindWins); break;
    case kFactionTabTag: showKind(kKindFaction); break;
    case kPreviousTag:
        // No request is needed backwards: a page is accepted only after the ones before it, so
        // those are held.
        if (m_page > 1) {
            --m_page;
            printfRankInf(list());
        }
        break;
    case kNextTag: {
        // Nothing past the last page, nor while the page shown has not arrived: Previous and Next
        // then ask for it again.
        if (m_page >= m_pageCount || cellsOfPage() == 0) break;
        // Compares the rows held with those the old pages fill. On page 1 with 20 rows, 20 > 20 is
        // false and page 2 is asked for; with 25 held it is drawn at once. m_page has already
        // moved on when the request goes out.
        const int perPage = std::max(1, list().front().count);
        const int oldPage = m_page++;
        if (static_cast<int>(list().size()) > oldPage * perPage)
            printfRankInf(list());
        else
            ask(m_kind, m_page);
        break;
    }
    default: break;
    }
}

void RankLayer::onBackKey() {
    if (m_state == kStateNormal)
        Singleton<App>::getInstance()->replace(createHubScreen());
    else if (m_state == kStatePopup)
        removePopup();
    m_state = kStateNormal;
}

// ---- The row pop-up ----------------------------------------------------------------------------

void RankLayer::caidan_layer() {
    removePopup();
    const stage::Size win = winSize();
    stage::Layer* layer = stage::Layer::create();
    layer->addChild(
        BackGroundLayer::tankuangBG({0.37f * win.width, 0.7f * win.height}, {kPopupWidth, kPopupHeight},
                                    {"friends_tiaozhan.png", "shengli7.png", "friends_chakan.png", "shengli6.png"},
                                    this, stage::menuHandler(&RankLayer::caidanmenu), kChallengeTag));
    addChild(layer, kPopupZ, kPopupTag);
    m_state = kStatePopup;
}

void RankLayer::removePopup() {
    stage::Node* p = popup();
    if (!p) return;
    // The button that closes it is still running: the pop-up lives to the end of the frame.
    p->retain();
    p->autorelease();
    removeChild(p, true);
    // An overlay's state is kept: only the pop-up's own state ends with it.
    if (m_state == kStatePopup) m_state = kStateNormal;
}

bool RankLayer::onTouchBegan(stage::Touch* touch) {
    if (!popup()) return false;
    const stage::Size win = winSize();
    // With the pop-up's point as its top left corner, the area adds 10 points at the left, right
    // and top: 170 becomes 190 and 240 becomes 250. A touch inside keeps the pop-up open; one
    // outside closes it and is still claimed.
    const stage::Rect area(0.37f * win.width - 10, 0.7f * win.height - kPopupHeight, kPopupWidth + 20,
                           kPopupHeight + 10);
    if (area.contains(touch->location)) return true;
    removePopup();
    m_state = kStateNormal;
    return true;
}

void RankLayer::caidanmenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    const int tag = item ? item->tag() : kCloseTag;
    removePopup();
    // The selection may point past the rows when a page has not arrived: then nothing happens.
    const std::vector<RankInf>& l = list();
    if (m_selectedRow < 0 || m_selectedRow >= static_cast<int>(l.size())) return;
    const RankInf& row = l[static_cast<size_t>(m_selectedRow)];
    const bool faction = m_kind == kKindFaction;
    // For a faction the challenge and the friend request go to its leader; the view button uses
    // the faction's id instead.
    const std::string target = faction ? row.leaderId : row.userId;
    switch (tag) {
    case kChallengeTag:
        m_target = target;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendChallengeReq();
        break;
    case kAddFriendTag:
        if (AddFriend* add = AddFriend::create(target)) addChild(add, kOverlayZ);
        break;
    case kViewTag:
        // State 1 is set only when the sheet or the hall was really created. With it, the first
        // back key just resets the state instead of leaving for the hub.
        if (!faction) {
            if (RoleLayer* role = RoleLayer::createOtherRole(row.userId, RoleLayer::kOtherRole)) {
                addChild(role, kOverlayZ);
                m_state = kStateOverlay;
            }
        } else if (stage::Node* hall = CreateFactionHallForVisitor(row.factionId)) {
            MaskLayer* mask = MaskLayer::create();
            mask->addChild(hall);
            addChild(mask, kOverlayZ);
            m_state = kStateOverlay;
        }
        break;
    default: break;
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void RankLayer::sendRankReq(const std::string& id, int kind, int page) {
    // ReadRankRows finds neither kind nor page in the answer, so they are kept for acceptPage. A
    // newer request overwrites them, and an answer is then judged by the latest pair.
    m_askedKind = kind;
    m_askedPage = page;
    // The size has to match what is written below: both string fields plus one byte each for kind
    // and page.
    auto* package = NewRequest(kRankCommand, StringFieldBytes(id) + StringFieldBytes(UserInfo::token) + 2);
    WriteBuffer* out = package->GetBuffer();
    out->Write(id.c_str());
    out->Write(UserInfo::token.c_str());
    out->Write(static_cast<char>(kind));
    out->Write(static_cast<char>(page));
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&RankLayer::httpResponseCallback));
}

void RankLayer::sendChallengeReq() {
    auto* package = NewRequest(kChallengeCommand, SessionFieldsBytes() + StringFieldBytes(m_target));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_target.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&RankLayer::httpResponseCallback));
}

void RankLayer::acceptPage(RecvPackage* package) {
    const int kind = m_askedKind;
    std::optional<std::vector<RankInf>> rows =
        ReadAnswer(package, this, [kind](ReadBuffer& in) { return ReadRankRows(in, kind); });
    if (!rows) return;
    // A page belongs after the pages before it: a late or repeated answer would land elsewhere.
    std::vector<RankInf>& l = m_lists[kind - 1];
    // Page 3 fits only onto 40 held rows; a second answer for page 1 meets 20 rows instead of 0
    // and is dropped.
    if (l.size() != static_cast<size_t>((m_askedPage - 1) * kPageSize)) {
        App::appLog("rankings: page %d of kind %d dropped, %zu rows held", m_askedPage, kind, l.size());
        return;
    }
    std::vector<RankInf>& cache = Singleton<GameData>::getInstance()->m_rankCaches[kind - 1];
    l.insert(l.end(), rows->begin(), rows->end());
    // The cache may hold a different number of rows than the list, for example when onEnter did
    // not copy it, so it has its own check and a page is not stored twice.
    if (cache.size() == static_cast<size_t>((m_askedPage - 1) * kPageSize))
        cache.insert(cache.end(), rows->begin(), rows->end());
    // If the player has changed the tab meanwhile, the rows are kept but not drawn.
    if (kind == m_kind) printfRankInf(l);
}

void RankLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before the error check, so the waiting sign goes away on failed answers as well.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    auto fail = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); };
    if (command == kRankAnswer) {
        if (status == 0)
            acceptPage(package);
        else
            fail(status == 1 ? kBusyText : kLostText);
    } else if (command == kChallengeAnswer) {
        // Statuses other than 0, 1 and 2 pass without a message here, while a ranking answer shows
        // kLostText for whatever is neither 0 nor 1.
        switch (status) {
        case 0: {
            GameData* data = Singleton<GameData>::getInstance();
            data->setSource(kFightSourceRank);
            data->setFightInfo(package->GetBuffer());
            // Checked after the reading and before the fight is created, so a fight does not start
            // from half-read data.
            if (AnswerCutShort(package, this)) return;
            if (FightLayer* fight = FightLayer::create()) {
                fight->startFight("0");
                addChild(fight, FightLayer::kOverlayZOrder);
            }
            break;
        }
        case 1: fail(kBusyText); break;
        case 2: fail(kTiredText); break;
        default: break;
        }
    }
}
