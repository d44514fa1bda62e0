// The faction hall: the layout, the skill slots, the viewers' menus and commands 25, 22, 26, 181.
#include "scenes/factions/FactionMessageLayer.h"

#include <cstdio>

#include "data/GameData.h"
#include "data/SkillConfiguration.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/factions/CreateFactionLayer.h"
#include "scenes/factions/FactionApplyLayer.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionListLayer.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionYQLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/MenuItemImage.h"

namespace {

// Draws one faction's hall and carries out what its viewer may do there. The caller sets the
// faction and the viewer first; entering then draws an empty hall and requests the details, and
// the answer fills m_info and redraws everything. The viewer decides the bottom button, the pop-up
// menu and where back leads. The commands go out through sendSimple and come back to one callback,
// which tells them apart by the answer's command. Since a redraw discards the children, lasting
// state such as the selected skill is kept in members.
constexpr short kInfoAnswer = FactionMessageLayer::kInfoCommand + kGameAnswerOffset;
constexpr short kJoinAnswer = FactionMessageLayer::kJoinCommand + kGameAnswerOffset;
constexpr short kQuitAnswer = FactionMessageLayer::kQuitCommand + kGameAnswerOffset;
constexpr short kDismissAnswer = FactionMessageLayer::kDismissCommand + kGameAnswerOffset;

constexpr int kLevelSuffixText = 0;
constexpr int kMembersText = 350, kLeaderText = 351, kPowerText = 352, kNumberText = 353;
// Statuses 2 to 6 of the info answer are added to this, giving texts 340 to 344.
constexpr int kStatusTextBase = 338;
constexpr int kJoinSentText = 355, kInFactionText = 356, kFullText = 357;
constexpr int kQuitQuestionText = 358, kDismissQuestionText = 359;

constexpr int kLeaderMenuZ = 11, kMemberMenuZ = 1;

// Slots 0 to 4 stand for skills 24 to 28. The result can be null, and both callers check for it.
const SkillRecord* factionSkill(int slot) {
    return Singleton<SkillConfiguration>::getInstance()->getSysConf(FactionMessageLayer::kFirstFactionSkill + slot);
}

// Slots are 60 apart: 125, 185, 245, 305 and 365.
float skillX(int slot) { return 125.0f + 60.0f * static_cast<float>(slot); }

// A section bar: the caption in the middle and the band on either side of it, mirrored.
void addSectionBar(stage::Node* parent, const char* band, const char* caption, float y) {
    if (stage::Sprite* left = addFrameSprite(parent, band, {60, y})) left->setFlipX(false);
    if (stage::Sprite* right = addFrameSprite(parent, band, {420, y})) right->setFlipX(true);
    addFrameSprite(parent, caption, {240, y});
}

// Shrinks a caption that is wider than its room and never enlarges one. A width of 88 in a room of
// 66 gives scale 0.75.
void fitCaption(stage::Label* label, float room) {
    if (!label) return;
    const float width = label->contentSize().width;
    if (width > room && width > 0) label->setScale(room / width);
}

} // namespace

FactionMessageLayer* FactionMessageLayer::create() { return stage::createObject<FactionMessageLayer>(); }

bool FactionMessageLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction hall");
    return true;
}

FactionMessageLayer::~FactionMessageLayer() { App::appLog("end faction hall"); }

void FactionMessageLayer::setFactionID(int factionId, playerType viewer) {
    m_factionId = factionId;
    // A value outside the four viewers becomes a plain visitor, which gives no menu and sends back
    // to the list.
    m_viewer = viewer >= kFactionLeader && viewer <= kFactionRankingVisitor ? viewer : kFactionVisitor;
}

// The first draw happens before any details are known, so loadGameResource must cope with an empty
// m_info. The request carries m_factionId, which is why setFactionID has to come earlier.
void FactionMessageLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCreateFactionReq();
}

// The limit itself is still shown: -100 stays -100, while -101 becomes 0.
int FactionMessageLayer::shownNumber(int factionId) { return factionId < -100 ? 0 : factionId; }

// ---- Building ----------------------------------------------------------------------------------

void FactionMessageLayer::loadGameResource() {
    // The hall is drawn twice, once empty and once with the answer. Without this the second
    // drawing would lie on top of the first.
    removeAllChildren(true);
    const float w = stage::Director::instance().winSize().width;
    addChild(ComClass::getBgSprite(2, true, "title_bang.png"));

    // The badge with the level, and the name between its ornaments.
    addFrameSprite(this, "HeadBg.png", {72, 640});
    addFrameSprite(this, "bangmeskuang3.png", {72, 640});
    addFrameSprite(this, "bangmeskuang2.png", {100, 640});
    addFrameSprite(this, "bangmeskuang1.png", {250, 640});
    // Until the answer is here the level is left blank, so that the default 0 is not taken for a
    // real one. The number, power and members below follow the same rule.
    const std::string level = m_hasInfo ? std::to_string(m_info.level) + LoadText(kLevelSuffixText) : std::string();
    factionframe::addText(this, level, 25, {0.5f, 0}, {128, 638});
    factionframe::addText(this, m_info.name, 25, {0, 1}, {108, 642});

    // Leader and number, then power and members. A caption longer than the room before its value
    // is drawn smaller rather than run into it.
    fitCaption(factionframe::addText(this, LoadText(kLeaderText), 25, {0.5f, 0}, {225, 643}), 66);
    factionframe::addText(this, m_info.leaderName, 25, {0, 0}, {260, 643});
    fitCaption(factionframe::addText(this, LoadText(kNumberText), 25, {0, 1}, {265, 643}), 86);
    factionframe::addText(this, m_hasInfo ? std::to_string(shownNumber(m_info.factionId)) : "", 25, {0, 1}, {356, 643},
                          0, kNumberTag);
    fitCaption(factionframe::addText(this, LoadText(kPowerText), 25, {0.5f, 0.5f}, {95, 565}), 110);
    factionframe::addText(this, m_hasInfo ? std::to_string(m_info.statValue) : "", 25, {0, 0.5f}, {155, 565});
    fitCaption(factionframe::addText(this, LoadText(kMembersText), 25, {0.5f, 0.5f}, {295, 565}), 64);
    // Two ints of up to 11 characters, the slash and the end mark need 24 bytes, so 32 hold any
    // pair.
    char members[32] = "";
    if (m_hasInfo) std::snprintf(members, sizeof members, "%d/%d", m_info.memberCount, m_info.memberMax);
    factionframe::addText(this, members, 25, {0, 0.5f}, {330, 565});

    for (float y : {540.0f, 285.0f})
        if (stage::Sprite* line = addFrameSprite(this, "fengexian.png", {240, y})) line->setScaleX(2.2f);
    addSectionBar(this, "hengtiao03.png", "bangskillhentiao2.png", 520);
    addSectionBar(this, "hengtiao04.png", "bangskillhentiao1.png", 265);
    factionframe::addText(this, m_info.notice, 25, {0, 1}, {60, 482}, 360);

    // The five skill slots: the icon of an open skill, a question mark for the others.
    stage::Menu* slots = stage::Menu::create();
    slots->setPosition(0, 0);
    for (int i = 0; i < kSkillSlots; ++i) {
        const stage::Vec2 at(skillX(i), 205);
        addFrameSprite(this, "it_weap047.png", at);
        const SkillRecord* record = factionSkill(i);
        stage::Sprite* icon = nullptr;
        // With a skillCount of 2, slots 0 and 1 show their icons and the rest the question mark.
        // Before the answer the count is 0, so all are question marks.
        if (i < m_info.skillCount && record) icon = frameSpriteOrNull(record->icon);
        if (!icon) icon = frameSpriteOrPlaceholder("wenhao.png");
        // An empty sprite is the last resort when even the question mark has no picture, so the
        // menu item still gets a sprite object.
        if (!icon) icon = stage::Sprite::create();
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(
            icon, nullptr, this, stage::menuHandler(&FactionMessageLayer::menuSelectCallback));
        if (!item) continue;
        // menuSelectCallback gets the slot number back by subtracting kSkillTag, and finds the
        // frame of the same slot through kSkillFrameTag.
        item->setTag(kSkillTag + i);
        item->setPosition(at);
        slots->addItem(item);
        if (stage::Sprite* frame = addFrameSprite(this, "icon_kuang01.png", at)) {
            frame->setTag(kSkillFrameTag + i);
            // Taken from the member and not fixed to slot 0, so a choice made while waiting
            // survives the redraw.
            frame->setVisible(i == m_selectedSkill);
        }
    }
    addChild(slots, 1);
    factionframe::addText(this, "", 25, {0.5f, 0.5f}, {240, 140}, 0, kDescriptionTag);
    // The label has to be added first, as describeSkill looks it up by tag.
    describeSkill();

    // The viewer's button and back.
    const stage::MenuHandler handler = stage::menuHandler(&FactionMessageLayer::menuCallback);
    if (m_viewer == kFactionLeader) {
        factionframe::addButton(this, "caidan.png", {100, 36}, this, handler, kLeaderMenuTag);
    } else if (m_viewer == kFactionMember) {
        factionframe::addButton(this, "caidan.png", {100, 36}, this, handler, kMemberMenuTag);
    } else {
        // Both kinds of outsider get this button; they differ only in where back leads.
        factionframe::addButton(this, "joinbang.png", {100, 36}, this,
                                stage::menuHandler(&FactionMessageLayer::menuJoinBangCallback), kJoinTag);
    }
    factionframe::addButton(this, "fanhui.png", {w - 100, 36}, this,
                            stage::menuHandler(&FactionMessageLayer::menubreakCallback));

    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// Puts the selected skill's effect text, with its base value filled in, into the description
// label. It does not look at skillCount, so a slot under a question mark is described too.
void FactionMessageLayer::describeSkill() {
    auto* label = dynamic_cast<stage::Label*>(getChildByTag(kDescriptionTag));
    if (!label) return;
    const SkillRecord* record = factionSkill(m_selectedSkill);
    label->setString(record ? SafeFormat(record->effect, {record->base}) : std::string());
}

void FactionMessageLayer::menuSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int slot = item->tag() - kSkillTag;
    // Tags outside 80 to 84 are ignored, which keeps m_selectedSkill a valid slot.
    if (slot < 0 || slot >= kSkillSlots) return;
    m_selectedSkill = slot;
    // Goes through all frames, so the earlier one is hidden in the same pass that shows the new
    // one.
    for (int i = 0; i < kSkillSlots; ++i)
        if (stage::Node* frame = getChildByTag(kSkillFrameTag + i)) frame->setVisible(i == slot);
    describeSkill();
}

// ---- Menus -------------------------------------------------------------------------------------

void FactionMessageLayer::menuCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    // The tag and the viewer must agree before a menu opens.
    if (item->tag() == kLeaderMenuTag && m_viewer == kFactionLeader)
        openMenu(true);
    else if (item->tag() == kMemberMenuTag && m_viewer == kFactionMember)
        openMenu(false);
}

// Builds the pop-up as one mask holding the background halves and the items, so that closeMenu can
// remove it whole through a single tag.
void FactionMessageLayer::openMenu(bool leader) {
    // Any pop-up still open goes first, so that kPopupTag never stands for two.
    closeMenu();
    MaskLayer* mask = MaskLayer::create();
    if (!mask) return;
    // Two halves meet at (240, 400): one standing on the line (taller for the leader's longer
    // menu), the other flipped and hanging from it.
    if (stage::Sprite* standing = frameSpriteOrNull("Bg_menu.png")) {
        standing->setAnchorPoint({0.5f, 0});
        standing->setPosition(240, 400);
        if (leader) standing->setScaleY(1.5f);
        mask->addChild(standing);
    }
    if (stage::Sprite* hanging = frameSpriteOrNull("Bg_menu.png")) {
        hanging->setFlipY(true);
        hanging->setAnchorPoint({0.5f, 1});
        hanging->setPosition(240, 400);
        mask->addChild(hanging);
    }
    struct Item {
        const char* picture;
        int tag;
        float offset;
    };
    // Offsets are heights from the menu's centre at y 400: 145 lies at 545 and -90 at 310. The
    // leader's items are 47 apart. Tag -1 matches no action, so that item merely closes the menu.
    static const Item kLeaderItems[] = {
        {"bangmenu3.png", kMembersTag, 145},    {"bangmenu6.png", kBossTag, 98},     {"bangmenu1.png", kNoticeTag, 51},
        {"bangmenu2.png", kApplicationsTag, 4}, {"bangmenu5.png", kDismissTag, -43}, {"bangmenu4.png", -1, -90},
    };
    // Four items, 60 apart, ending at the same -90 as the leader's. Quit stands here in place of
    // notice, applications and dismiss.
    static const Item kMemberItems[] = {
        {"bangmenu3.png", kMembersTag, 90},
        {"bangmenu6.png", kBossTag, 30},
        {"bangmenu7.png", kQuitTag, -30},
        {"bangmenu4.png", -1, -90},
    };
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(240, 400);
    auto add = [&](const Item& it) {
        stage::MenuItemImage* item = stage::MenuItemImage::createWithFrameNames(
            it.picture, it.picture, "", this, stage::menuHandler(&FactionMessageLayer::menuMenuLayerCallback));
        // An item that could not be made is left out, and the others keep their places because the
        // offsets are fixed.
        if (!item) return;
        item->setTag(it.tag);
        item->setPosition(0, it.offset);
        menu->addItem(item);
    };
    if (leader)
        for (const Item& it : kLeaderItems) add(it);
    else
        for (const Item& it : kMemberItems) add(it);
    mask->addChild(menu);
    addChild(mask, leader ? kLeaderMenuZ : kMemberMenuZ, kPopupTag);
}

void FactionMessageLayer::closeMenu() { removeChildByTag(kPopupTag, true); }

void FactionMessageLayer::menuMenuLayerCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // The tag is copied before closeMenu, because the sender is part of the pop-up being removed
    // and must not be touched afterwards.
    const int tag = item ? item->tag() : -1;
    closeMenu();
    const bool leader = m_viewer == kFactionLeader;
    // Outsiders stop here; the cases below only have to separate the leader from a member.
    if (!leader && m_viewer != kFactionMember) return;
    App* app = Singleton<App>::getInstance();
    switch (tag) {
    case kMembersTag:
        if (FactionYQLayer* members = FactionYQLayer::create()) {
            // The members screen learns the faction and whether the viewer leads it before it is
            // shown.
            members->setFactionID(m_factionId, leader);
            app->replace(members);
        }
        break;
    case kBossTag: app->replace(ChallengeBossLayer::create()); break;
    case kNoticeTag:
        // The role is checked again at the action itself, not just through which items were
        // offered. Applications, dismiss and quit do the same.
        if (!leader) return;
        if (CreateFactionLayer* form = CreateFactionLayer::create()) {
            form->setCSType(kEditNotice);
            app->replace(form);
        }
        break;
    case kApplicationsTag:
        if (leader) app->replace(FactionApplyLayer::create());
        break;
    case kDismissTag:
        // Nothing is sent yet: the command goes out from msgJieShangBangCallback once the question
        // is confirmed. Quitting works alike.
        if (leader)
            showMessage(LoadText(kDismissQuestionText).c_str(), kMessageBoxChoice, this,
                        stage::menuHandler(&FactionMessageLayer::msgJieShangBangCallback), nullptr);
        break;
    case kQuitTag:
        if (!leader)
            showMessage(LoadText(kQuitQuestionText).c_str(), kMessageBoxChoice, this,
                        stage::menuHandler(&FactionMessageLayer::msgTuiChuBangCallback), nullptr);
        break;
    default: break;
    }
}

// A visitor from the list gets a new list screen, while the rankings still lie beneath their
// overlay and only need it removed.
void FactionMessageLayer::menubreakCallback(stage::Ref*) {
    switch (m_viewer) {
    case kFactionLeader:
    case kFactionMember: Singleton<App>::getInstance()->replace(createHubScreen()); break;
    case kFactionVisitor: Singleton<App>::getInstance()->replace(FactionListLayer::create()); break;
    case kFactionRankingVisitor: {
        // The hall lies in an overlay over the rankings: the overlay goes, and this hall with it.
        // Nothing of this object is used after the removal.
        stage::Node* overlay = parent();
        // If the parent is not a mask, only the hall is taken away, so that an unrelated parent is
        // not removed along with it.
        if (dynamic_cast<MaskLayer*>(overlay))
            overlay->removeFromParent(true);
        else
            removeFromParent(true);
        break;
    }
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void FactionMessageLayer::menuJoinBangCallback(stage::Ref*) { sendSimple(kJoinCommand, true); }

void FactionMessageLayer::msgTuiChuBangCallback(stage::Ref*) { sendSimple(kQuitCommand, false); }

void FactionMessageLayer::msgJieShangBangCallback(stage::Ref*) { sendSimple(kDismissCommand, false); }

void FactionMessageLayer::sendCreateFactionReq() { sendSimple(kInfoCommand, true); }

// Sends a command made of the session fields and, for info and join, the faction id. Quit and
// dismiss go without an id.
void FactionMessageLayer::sendSimple(short command, bool withId) {
    // The size and the write below depend on the same flag and have to change together.
    auto* package = NewRequest(command, SessionFieldsBytes() + (withId ? sizeof m_factionId : 0));
    WriteSessionFields(package->GetBuffer());
    if (withId) package->GetBuffer()->Write(m_factionId);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionMessageLayer::httpResponseCallback));
}

// One callback serves all four commands. The overlay is taken down first, whatever the outcome,
// and errorHandler may end the call before the command is looked at.
void FactionMessageLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    auto say = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr); };
    if (command == kInfoAnswer) {
        if (status == 0) {
            ReadBuffer* in = package->GetBuffer();
            // The answer is read into a local first, so one that is cut short leaves m_info and
            // the drawn hall as they were.
            FactionHallInfo info;
            info.factionId = in->GetInt();
            info.name = in->GetString();
            info.leaderId = in->GetString();
            info.leaderName = in->GetString();
            info.level = in->GetInt();
            info.skillCount = in->GetInt();
            info.notice = in->GetString();
            info.statValue = in->GetInt();
            // The two member counts are shorts on the wire, unlike the ints around them; reading
            // them wider would run past their bytes.
            info.memberCount = in->GetShort();
            info.memberMax = in->GetShort();
            if (AnswerCutShort(package, this)) return;
            m_info = std::move(info);
            m_hasInfo = true;
            // m_info and m_hasInfo must be set by now, as the redraw takes its texts and open
            // skills from them.
            loadGameResource();
        } else if (status >= 2 && status <= 6) {
            say(kStatusTextBase + status);
        }
    } else if (command == kJoinAnswer) {
        // The hall stays on screen after a join request, and the viewer does not change: status 0
        // only says that the request was sent.
        if (status == 0)
            say(kJoinSentText);
        else if (status == 3)
            say(kInFactionText);
        else if (status == 4)
            say(kFullText);
    } else if (command == kQuitAnswer || command == kDismissAnswer) {
        // After leaving or dismissing, the entry screen asks the server afresh for the player's
        // faction. Other statuses leave the hall in place.
        if (status == 0) Singleton<App>::getInstance()->replace(FactionLoginLayer::create());
    }
}
