// The skill screen: building, the places, selection, the upgrade with its confirmation, the
// guide's steps here, and commands 13 and 30.
#include "scenes/character/SkillLayer.h"

#include "data/GameData.h"
#include "data/SkillConfiguration.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/NewbieGuide/NewbieGuideLayer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/Ink.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace {

// Both commands answer to the same handler, which tells them apart by these two numbers.
constexpr short kListAnswer = SkillLayer::kListCommand + kGameAnswerOffset;
constexpr short kUpgradeAnswer = SkillLayer::kUpgradeCommand + kGameAnswerOffset;

// Texts.
constexpr int kConfirmText = 148;
constexpr int kUpgradedText = 149;
constexpr int kNotUpgradableText = 276;
constexpr int kHintText = 313;
// The texts of the upgrade's refusals, by status 1 .. 7.
constexpr int kRefusalTexts[] = {28, 131, 133, 134, 129, 132, 135};

const char* const kFont = kGameFont;
const char* const kUnknownPlace = "wenhao.png";
const char* const kPlaceFrame = "iconkuang.png";
const char* const kSelectionFrame = "icon_kuang01.png";
// Shared by rolePlacePosition() and by the guide code that turns a position back into an index.
constexpr int kRolePerRow = 6;
// Puts the guide's highlight above the confirmation box, where its step 16 points.
constexpr int kGuideZOverBox = 10001;
// The guide's highlight over an owned place is offset from the place's grid position by this.
constexpr float kGuidePlaceDX = 42, kGuidePlaceDY = 377;
constexpr stage::Rect kGuideUpgrade(266, 116, 170, 78);
constexpr stage::Rect kGuideConfirm(296, 280, 52, 52);
constexpr int kGuideDialogue = 5;

// Null when the table has no such skill, so callers test the result before using it.
const SkillRecord* skillRecord(int id) { return Singleton<SkillConfiguration>::getInstance()->getSysConf(id); }

// Gives a label without text that belongs to no parent yet. The caller has to add it to a node.
stage::Label* leftLabel(float size, stage::Vec2 at) {
    stage::Label* label = stage::Label::create("", kFont, size);
    if (!label) return nullptr;
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(at);
    label->setColor(kParchmentInk);
    return label;
}

std::string levelText(int level) { return "LV" + std::to_string(level); }

// The upper bound is excluded: the last role skill is kFirstRoleSkill + kRolePlaces - 1. Button
// tags are skill ids, so this also tells which group a tapped place belongs to.
bool isRoleSkill(int id) {
    return id >= SkillLayer::kFirstRoleSkill && id < SkillLayer::kFirstRoleSkill + SkillLayer::kRolePlaces;
}
bool isFactionSkill(int id) {
    return id >= SkillLayer::kFirstFactionSkill && id < SkillLayer::kFirstFactionSkill + SkillLayer::kFactionPlaces;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

SkillLayer* SkillLayer::create() { return stage::createObject<SkillLayer>(); }

bool SkillLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start skill layer");
    return true;
}

SkillLayer::~SkillLayer() { App::appLog("end skill layer"); }

void SkillLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again must not build the screen twice or ask for the list a second time.
    if (m_built) return;
    m_built = true;
    // The scroll view has to exist before the answer comes, because DataReset() puts the places
    // into it.
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendSkillReq();
}

// A position inside the scroll container, six places to a row. Place 8 is in column 2 of row 1,
// giving x = 2 * 60 + 25 = 145 and y = 195 - 65 = 130. DataReset() reverses this formula for the
// guide, so the two must change together.
stage::Vec2 SkillLayer::rolePlacePosition(int i) {
    return {static_cast<float>((i % kRolePerRow) * 60 + 25), static_cast<float>(195 - (i / kRolePerRow) * 65)};
}

// A position on the layer itself, as the faction places form one row outside the scroll view.
// Place 2 lies at x = 125 + 120 = 245.
stage::Vec2 SkillLayer::factionPlacePosition(int k) { return {static_cast<float>(125 + 60 * k), 330}; }

// ---- Building ----------------------------------------------------------------------------------

void SkillLayer::loadGameResource() {
    const float w = winSize().width;
    addChild(ComClass::getBgSprite(2, true, "title_09.png"));
    addChild(BackGroundLayer::m_addlayer(stage::Rect(50, 185, w - 100, 95)));
    struct Section {
        const char* picture;
        const char* band;
        float y;
    };
    // Each heading is a picture in the middle with the same band 160 points to its left and right.
    for (const Section& s :
         {Section{"juesejineng.png", "hengtiao01.png", 650}, Section{"bangpaijineng.png", "hengtiao02.png", 395}}) {
        addFrameSprite(this, s.band, {0.5f * w - 160, s.y});
        addFrameSprite(this, s.band, {0.5f * w + 160, s.y});
        addFrameSprite(this, s.picture, {0.5f * w, s.y});
    }

    // The three labels start empty and are filled when a skill is selected or the places are
    // redrawn. Their font sizes follow the window width.
    m_name = leftLabel(w / 20, {80, 250});
    m_level = leftLabel(w / 20, {300, 250});
    m_effect = leftLabel(w / 25, {80, 210});
    // Long effects wrap inside the frame rather than run past it.
    if (m_effect) m_effect->setDimensions({w - 160, 0});
    for (stage::Label* label : {m_name, m_level, m_effect})
        if (label) addChild(label);

    m_scroll = stage::ScrollView::create(stage::Size(kViewWidth, kViewHeight));
    m_scroll->setPosition(kViewX, kViewY);
    m_scroll->setDirection(stage::ScrollDirection::Vertical);
    m_scroll->setBouncing(false);
    // An empty container holds the place until the list arrives, when DataReset() puts in the real
    // one under the same tag.
    stage::Node* empty = stage::Node::create();
    empty->setTag(kContainerTag);
    m_scroll->setContainer(empty);
    addChild(m_scroll);

    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    if (stage::MenuItemSprite* upgrade =
            stage::MenuItemSprite::create(frameSpriteOrPlaceholder("upgrade.png"), nullptr, this,
                                          stage::menuHandler(&SkillLayer::menuUpgradeCallback))) {
        // The button is there from the start, but its handler does nothing until an owned skill is
        // selected.
        upgrade->setPosition(w - 130, 155);
        buttons->addItem(upgrade);
    }
    if (stage::MenuItemSprite* back =
            ComClass::getMenuItemSprite(1, "fanhui.png", this, stage::menuHandler(&SkillLayer::menubreakCallback))) {
        back->setPosition(w - 100, 36);
        buttons->addItem(back);
    }
    addChild(buttons);

    if (stage::Label* hint = stage::Label::create(LoadText(kHintText), kFont, w / 20)) {
        hint->setColor({255, 255, 0});
        hint->setPosition(150, 50);
        addChild(hint);
    }
    // The topic has to be set before the help button is created, since the button takes the topic
    // in force.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpSkillWeapon);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// ---- The places --------------------------------------------------------------------------------

int SkillLayer::ownedIndex(int skillId) const {
    // Compares ids one by one and gives the index of the first match, so callers use -1 as the
    // sign for a skill not owned.
    for (size_t j = 0; j < m_skills.size(); ++j)
        if (m_skills[j].skillId == skillId) return static_cast<int>(j);
    return -1;
}

namespace {
// A place's button: the skill's icon when owned (and the table has one), otherwise the question mark.
stage::MenuItemSprite* placeButton(int skillId, bool owned, SkillLayer* screen) {
    // A skill that isn't owned is not looked up at all, which leads to the question mark. So does
    // an owned skill whose record or icon picture is missing.
    const SkillRecord* record = owned ? skillRecord(skillId) : nullptr;
    stage::Sprite* icon = record ? frameSpriteOrNull(record->icon) : nullptr;
    if (!icon) icon = frameSpriteOrPlaceholder(kUnknownPlace);
    // The last resort is an empty sprite, so each place still gets a button that can be tapped.
    if (!icon) icon = stage::Sprite::create();
    stage::MenuItemSprite* item =
        stage::MenuItemSprite::create(icon, nullptr, screen, stage::menuHandler(&SkillLayer::menuSkillSelectCallback));
    // The tag is the skill id itself, and menuSkillSelectCallback() reads the selection from it.
    item->setTag(skillId);
    return item;
}
} // namespace

void SkillLayer::GangSkillsDataReset() {
    // The old row is removed first, otherwise each redraw would lay another set of buttons over
    // the last. The selected id lives in the layer and outlasts this.
    removeChildByTag(kFactionPlacesTag, true);
    stage::Node* places = stage::Node::create();
    places->setTag(kFactionPlacesTag);
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    for (int k = 0; k < kFactionPlaces; ++k) {
        const int id = kFirstFactionSkill + k;
        const stage::Vec2 at = factionPlacePosition(k);
        stage::MenuItemSprite* item = placeButton(id, ownedIndex(id) >= 0, this);
        item->setPosition(at);
        menu->addItem(item);
        addFrameSprite(places, kPlaceFrame, at);
        // Each place gets a selection frame of its own, hidden unless its skill is selected. A
        // later selection then just changes visibility, finding the frames by tag.
        if (stage::Sprite* frame = addFrameSprite(places, kSelectionFrame, at)) {
            frame->setTag(kFactionFrameTag + k);
            frame->setVisible(id == m_selectedId);
        }
    }
    // The menu is added after the frames so that the icons lie above them.
    places->addChild(menu);
    addChild(places);
}

// Rebuilds both groups of places from m_skills and then brings the selection and its texts in
// line. It runs after the list has arrived and after each upgrade, so the list has to be up to
// date before the call.
void SkillLayer::DataReset() {
    GangSkillsDataReset();

    stage::Node* container = stage::Node::create();
    container->setTag(kContainerTag);
    container->setContentSize({kViewWidth, kViewHeight});
    MyMenu* menu = MyMenu::create();
    menu->setPosition(0, 0);
    // The rectangle is the scroll window's place on the layer, not an area within the container.
    menu->setVisibleRect({kViewX, kViewY}, {kViewWidth, kViewHeight});
    std::vector<stage::Vec2> guidePlaces;
    for (int i = 0; i < kRolePlaces; ++i) {
        const int id = kFirstRoleSkill + i;
        const stage::Vec2 at = rolePlacePosition(i);
        const bool owned = ownedIndex(id) >= 0;
        stage::MenuItemSprite* item = placeButton(id, owned, this);
        item->setPosition(at);
        menu->addItem(item);
        addFrameSprite(container, kPlaceFrame, at);
        if (stage::Sprite* frame = addFrameSprite(container, kSelectionFrame, at)) {
            frame->setTag(kRoleFrameTag + i);
            frame->setVisible(id == m_selectedId);
        }
        if (owned) guidePlaces.push_back(at);
    }
    container->addChild(menu);
    if (m_scroll) {
        // The finished container replaces the previous one whole, so the places of an earlier list
        // go with it.
        m_scroll->setContainer(container);
        m_scroll->setContainerSize({kViewWidth, kViewHeight});
    }

    // The selection, checked against the list it indexes.
    if (m_selectedIndex > kRolePlaces - 1) m_selectedIndex = kRolePlaces - 1;
    // A new list may be shorter than the one the index was taken from. With -1 the upgrade
    // handlers return early and no element past the end is read.
    if (m_selectedIndex >= static_cast<int>(m_skills.size())) m_selectedIndex = -1;
    // The id is the lasting selection and the index just a position in the current list, so the id
    // is looked up again.
    const int owned = ownedIndex(m_selectedId);
    if (owned >= 0) {
        if (m_level) m_level->setString(levelText(m_skills[static_cast<size_t>(owned)].level));
        // The index is taken afresh as long as no upgrade has been made on this screen, or when
        // the check above dropped it. After an upgrade a valid index is kept.
        if (!m_upgraded || m_selectedIndex < 0) m_selectedIndex = owned;
    }
    if (isRoleSkill(m_selectedId)) {
        const SkillRecord* record = skillRecord(m_selectedId);
        if (m_name) m_name->setString(record ? record->name : std::string());
        // The index may stand for another skill than the selected id, so the ids are compared
        // before the level is used. A skill not owned counts as level 0, which shows its base
        // effect.
        const int level = m_selectedIndex >= 0 && m_skills[static_cast<size_t>(m_selectedIndex)].skillId == m_selectedId
                              ? m_skills[static_cast<size_t>(m_selectedIndex)].level
                              : 0;
        showEffect(m_selectedId, level);
    }

    if (NewbieGuideRunning() && NewbieGuideLayer::newGuideStep == 14 && !guidePlaces.empty()) {
        // The first owned place drawn; the step then has moved on, so only one layer is made.
        const stage::Vec2 at = guidePlaces.front();
        // Works the index back out of the position. For (145, 130) the row is (195 - 130) / 65 = 1
        // and the column (145 - 25) / 60 = 2, so i = 6 + 2 = 8. The highlight then carries that
        // place's skill id as its tag, and touching it selects the skill like a tap on the place.
        const int i = static_cast<int>((195 - at.y) / 65) * kRolePerRow + static_cast<int>((at.x - 25) / 60);
        AddNewbieGuideLayer(this, stage::Rect(at.x + kGuidePlaceDX, at.y + kGuidePlaceDY, 50, 50), false, 0, this,
                            stage::menuHandler(&SkillLayer::menuSkillSelectCallback), kFirstRoleSkill + i);
    }
}

void SkillLayer::showEffect(int skillId, int level) {
    if (!m_effect) return;
    const SkillRecord* record = skillRecord(skillId);
    // Without a record there is no effect text, and the one of the previous selection must not
    // stay.
    if (!record) {
        m_effect->setString("");
        return;
    }
    // The level is widened before the multiplication, so the product is computed in long long.
    // With a base of 10, 5 per level and level 3, the effect shows 10 + 3 * 5 = 25.
    const long long value = static_cast<long long>(record->base) + static_cast<long long>(level) * record->perLevel;
    m_effect->setString(SafeFormat(record->effect, {value}));
}

void SkillLayer::showSelectionFrame(int skillId) {
    // The role frames are children of the scroll container and the faction frames of a node on the
    // layer, so both are searched. Setting each frame by comparison also hides the old selection.
    // Before the list arrives no frames exist and nothing happens.
    if (stage::Node* container = m_scroll ? m_scroll->container() : nullptr) {
        for (int i = 0; i < kRolePlaces; ++i)
            if (stage::Node* frame = container->getChildByTag(kRoleFrameTag + i))
                frame->setVisible(kFirstRoleSkill + i == skillId);
    }
    if (stage::Node* places = getChildByTag(kFactionPlacesTag)) {
        for (int k = 0; k < kFactionPlaces; ++k)
            if (stage::Node* frame = places->getChildByTag(kFactionFrameTag + k))
                frame->setVisible(kFirstFactionSkill + k == skillId);
    }
}

// ---- Buttons -----------------------------------------------------------------------------------

void SkillLayer::menuSkillSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int id = item->tag();
    // The guide can call this handler too, with a tag of its own choosing. A tag outside both
    // groups leaves the selection untouched.
    if (!isRoleSkill(id) && !isFactionSkill(id)) return;
    m_selectedId = id;
    const SkillRecord* record = skillRecord(id);
    if (m_name) m_name->setString(record ? record->name : std::string());
    // Cleared first, so a skill that isn't owned shows no level instead of the previous skill's.
    if (m_level) m_level->setString("");
    int level = 0;
    // For a skill not owned this is -1. Its name and effect are still shown, but the upgrade
    // button then does nothing.
    m_selectedIndex = ownedIndex(id);
    if (m_selectedIndex >= 0) {
        level = m_skills[static_cast<size_t>(m_selectedIndex)].level;
        if (m_level) m_level->setString(levelText(level));
    }
    showSelectionFrame(id);
    showEffect(id, level);

    // The next guide step points at the upgrade button. Touching the highlight runs the same
    // handler as the button.
    if (NewbieGuideRunning() && NewbieGuideLayer::newGuideStep == 15)
        AddNewbieGuideLayer(this, kGuideUpgrade, false, 0, this, stage::menuHandler(&SkillLayer::menuUpgradeCallback),
                            0);
}

void SkillLayer::menuUpgradeCallback(stage::Ref*) {
    // The negative case is tested before the cast to size_t, which would turn -1 into a huge
    // index.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_skills.size())) return;
    const SkillInfo& skill = m_skills[static_cast<size_t>(m_selectedIndex)];
    const SkillRecord* record = skillRecord(skill.skillId);
    // A base of 0 in the table marks a skill that can't be upgraded, and a skill without a record
    // is treated the same way. No request is sent for either.
    if (!record || record->base == 0) {
        showMessage(LoadString(kNotUpgradableText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    // Names the level to be reached: a skill at level 4 asks about level 5. The stored level stays
    // unchanged until the server agrees.
    const std::string question = SafeFormat(LoadString(kConfirmText), {skill.level + 1});
    // The request is sent from the box's handler and not here, so closing the box without agreeing
    // changes nothing.
    showMessage(question.c_str(), kMessageBoxChoice, this, stage::menuHandler(&SkillLayer::msgUpgradeCallback),
                nullptr);

    if (NewbieGuideRunning() && NewbieGuideLayer::newGuideStep == 16)
        AddNewbieGuideLayer(this, kGuideConfirm, false, 0, this, stage::menuHandler(&SkillLayer::msgUpgradeCallback), 0,
                            kGuideZOverBox);
}

void SkillLayer::msgUpgradeCallback(stage::Ref*) {
    // Checked again because time passes while the box is open, and a new list may have replaced
    // the old one meanwhile.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_skills.size())) return;
    const SkillInfo& skill = m_skills[static_cast<size_t>(m_selectedIndex)];
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The size counts the session fields, the id and one byte for the level. It must match the
    // three writes below, which also fix the order of the fields.
    auto* package = NewRequest(kUpgradeCommand, SessionFieldsBytes() + sizeof skill.skillId + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(skill.skillId);
    package->GetBuffer()->Write(static_cast<char>(skill.level + 1));
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&SkillLayer::httpResponseCallback));
}

void SkillLayer::isNewbieCallback(stage::Ref*) {
    // Runs when the success message is closed, so the guide's dialogue follows the message instead
    // of covering it. Outside step 17 nothing happens.
    if (NewbieGuideRunning() && NewbieGuideLayer::newGuideStep == 17) AddNewbieGuideDialogue(this, kGuideDialogue);
}

void SkillLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

void SkillLayer::sendSkillReq() {
    auto* package = NewRequest(kListCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&SkillLayer::httpResponseCallback));
}

void SkillLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The overlay goes first, so it doesn't stay up on any of the early returns below.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kListAnswer) {
        if (status == 0) {
            App::appLog("pack response!");
            // Reads into a list of its own, so an answer that was cut short leaves the skills on
            // the screen as they were.
            std::vector<SkillInfo> skills;
            ReadSkillList(*package->GetBuffer(), skills);
            // Must be asked after the reading, which is what shows whether the data ran out.
            if (AnswerCutShort(package, this)) return;
            m_skills = std::move(skills);
            DataReset();
        }
    } else if (command == kUpgradeAnswer) {
        if (status == 0) {
            // The index has to be valid for the current list, as the level is raised in place.
            if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_skills.size())) return;
            SkillInfo& skill = m_skills[static_cast<size_t>(m_selectedIndex)];
            // The answer's content isn't read here. Status 0 means the upgrade was accepted, and
            // the new level is counted on this side.
            skill.level += 1;
            // Set before DataReset(), which looks at it to decide whether the index is kept.
            m_upgraded = true;
            DataReset();
            // The reference is still good after DataReset(), since that changes the selection and
            // the nodes but not the list itself.
            const std::string text = SafeFormat(LoadString(kUpgradedText), {skill.level});
            showMessage(text.c_str(), kMessageBoxSuccess, this, stage::menuHandler(&SkillLayer::isNewbieCallback),
                        nullptr);
        } else if (status >= 1 && status <= static_cast<short>(std::size(kRefusalTexts))) {
            // Statuses count from 1 and the array from 0, so status 3 takes element 2, text 133. A
            // status beyond the array shows no message.
            showMessage(LoadString(kRefusalTexts[status - 1]), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    }
    App::appLog("Response: kResponseCodeOk");
}
