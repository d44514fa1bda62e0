// The skill screen: eighteen hero-skill places in a scrolling grid and five faction-skill places,
// each showing its skill's icon when the fighter owns it; the chosen skill's name, level and
// effect; and the upgrade of the chosen skill by one level after a confirmation (command 30).
// It returns to a new hub. The newbie guide leads the player through it once.
#pragma once
#include <vector>

#include "scenes/character/SkillInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class Label;
class ScrollView;
} // namespace stage

class SkillLayer : public BaseLayer {
public:
    // Role place i shows skill 6 + i, faction place k skill 24 + k; a place's button carries its id.
    static constexpr int kFirstRoleSkill = 6;
    static constexpr int kRolePlaces = 18;
    static constexpr int kFirstFactionSkill = 24;
    static constexpr int kFactionPlaces = 5;
    // Selection frames: role place i has tag 100 + i (in the grid), faction place k tag 124 + k.
    static constexpr int kRoleFrameTag = 100;
    static constexpr int kFactionFrameTag = 124;
    // The grid's container and the faction places' node.
    static constexpr int kContainerTag = 555;
    static constexpr int kFactionPlacesTag = 556;
    // The scroll view (design points).
    static constexpr float kViewX = 65, kViewY = 400, kViewWidth = 350, kViewHeight = 220;
    // Commands.
    static constexpr short kListCommand = 13;
    static constexpr short kUpgradeCommand = 30;

    static SkillLayer* create();
    bool init() override;
    ~SkillLayer() override;
    // The first time on the stage: builds, shows the waiting overlay and asks for the skills.
    void onEnter() override;

    // Background, sections, labels, the grid's scroll view, the buttons, the hint and the help.
    void loadGameResource();
    // Command 13: the fighter's skills.
    void sendSkillReq();
    // Draws every place again from the owned list, keeping the selection.
    void DataReset();
    // A place (tag = skill id) was touched: that skill is shown and selected.
    void menuSkillSelectCallback(stage::Ref* sender);
    // The upgrade button: the confirmation for an owned skill; nothing for any other.
    void menuUpgradeCallback(stage::Ref* sender);
    // OK of the confirmation: command 30 for the next level.
    void msgUpgradeCallback(stage::Ref* sender);
    // OK of the upgrade's success message: where the guide goes on to its next dialogue.
    void isNewbieCallback(stage::Ref* sender);
    // Back: a new hub.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1013 and 1030.
    void httpResponseCallback(int code, RecvPackage* package);

    // Where role place i lies in the grid's container, and faction place k on the screen.
    static stage::Vec2 rolePlacePosition(int i);
    static stage::Vec2 factionPlacePosition(int k);

    const std::vector<SkillInfo>& skills() const { return m_skills; }
    int selectedSkillId() const { return m_selectedId; }
    int selectedIndex() const { return m_selectedIndex; }
    stage::Label* nameLabel() const { return m_name; }
    stage::Label* levelLabel() const { return m_level; }
    stage::Label* effectLabel() const { return m_effect; }
    stage::ScrollView* scrollView() const { return m_scroll; }

private:
    // The owned entry of `skillId`, or -1.
    int ownedIndex(int skillId) const;
    void GangSkillsDataReset();
    void showEffect(int skillId, int level);
    void showSelectionFrame(int skillId);

    std::vector<SkillInfo> m_skills;
    int m_selectedId = kFirstRoleSkill;
    int m_selectedIndex = -1;
    bool m_upgraded = false;
    stage::ScrollView* m_scroll = nullptr;
    stage::Label* m_name = nullptr;
    stage::Label* m_effect = nullptr;
    stage::Label* m_level = nullptr;
    bool m_built = false;
};
