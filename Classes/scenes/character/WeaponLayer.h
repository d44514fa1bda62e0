// The weapon screen: the weapons the fighter owns in a row of places (at least ten; the empty ones
// show a question mark), the chosen weapon's name, level and effect text and its two soul-stone
// slots, and a pop-up menu to upgrade the weapon (command 30), add a stone (the soul-stone screen)
// or take the stone out of the chosen slot (command 32). The list comes with command 11.
#pragma once
#include <vector>

#include "scenes/character/WeaponInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class Label;
class Menu;
class MenuItemSprite;
class ScrollView;
} // namespace stage

class WeaponLayer : public BaseLayer {
public:
    // Commands.
    static constexpr short kListCommand = 11;
    static constexpr short kUpgradeCommand = 30;
    static constexpr short kRemoveStoneCommand = 32;
    // The slot buttons; place i of the list has tag i.
    static constexpr int kSlot1Tag = 201;
    static constexpr int kSlot2Tag = 202;
    // Children of the screen.
    static constexpr int kListViewTag = 10;
    static constexpr int kSlotMenuTag = 11;
    static constexpr int kMenuButtonTag = 12;
    static constexpr int kBackButtonTag = 13;
    static constexpr int kMenuLayerZ = 1;
    // The list shows at least this many places, and never so many that a place's tag reaches the
    // slot buttons' tags.
    static constexpr int kMinPlaces = 10;
    static constexpr int kMaxPlaces = 200;

    static WeaponLayer* create();
    // Logs that the screen is made.
    bool init() override;
    // Logs that the screen goes.
    ~WeaponLayer() override;
    // The first time on the stage: builds with an empty list, shows the waiting overlay and asks
    // for the list.
    void onEnter() override;

    // Builds the whole screen from the list held (and selects weapon 0 when there is one).
    void loadGameResource();
    // Command 11: the weapon list.
    void sendWeaponReq();
    // Answers 1011, 1030 and 1032.
    void httpResponseCallback(int code, RecvPackage* package);

    // A list place (tag = place index) or a slot button (tags 201, 202).
    void menuWeaponSelectCallback(stage::Ref* sender);
    // The menu button: the pop-up menu of actions while a weapon is selected.
    void menustorageCallback(stage::Ref* sender);
    // The back button: the hub replaces this screen.
    void menubreakCallback(stage::Ref* sender);
    // The pop-up's upgrade: asks whether to upgrade to the next level.
    void menuWeaponUpgradeCallback(stage::Ref* sender);
    // The upgrade question's OK: waiting overlay and command 30.
    void msgWeaponUpgradeCallback(stage::Ref* sender);
    // The pop-up's add stone: the soul-stone screen for the selected weapon and slot.
    void menuHunShiCallback(stage::Ref* sender);
    // The pop-up's take stone: asks whether to take the stone of the selected slot out.
    void menuRemoveHunshiCallback(stage::Ref* sender);
    // The take-out question's OK: waiting overlay and command 32.
    void msgRemoveHunshiCallback(stage::Ref* sender);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<WeaponInfo>& weaponList() const { return m_list; }
    int weaponCount() const { return m_count; }
    int selectedWeapon() const { return m_selected; }
    int selectedSlot() const { return m_slot; }
    int placeCount() const { return m_places; }
    stage::Label* nameLabel() const { return m_nameLabel; }
    stage::Label* levelLabel() const { return m_levelLabel; }
    stage::Label* effectLabel() const { return m_effectLabel; }
    // The name and description labels of slot 1 or 2.
    stage::Label* slotNameLabel(int slot) const;
    stage::Label* slotDescriptionLabel(int slot) const;
    // The selection frame of list place `index`, of slot 1 or 2.
    stage::Node* placeSelectionFrame(int index) const;
    stage::Node* slotSelectionFrame(int slot) const;
    stage::MenuItemSprite* slotButton(int slot) const;

private:
    bool hasSelectedWeapon() const { return m_selected >= 0 && m_selected < m_count; }
    void sendWith(short command, int weaponId, const int* stoneId, int level, int slot);
    void buildList();
    void showWeapon(int index);
    void showSlot(int slot, int stoneId);
    void clearWeaponLabels();
    void closeMenuLayer(stage::Ref* sender);
    stage::Label* addLabel(float size, stage::Vec2 at, float width);

    std::vector<WeaponInfo> m_list;
    int m_count = 0;
    int m_selected = -1;
    int m_slot = 0; // 0 none, 1 or 2
    int m_places = 0;
    int m_pendingStone = 0; // the stone and slot a take-out waits for
    int m_pendingSlot = 0;
    stage::Label* m_nameLabel = nullptr;
    stage::Label* m_levelLabel = nullptr;
    stage::Label* m_effectLabel = nullptr;
    stage::Label* m_slotName[2] = {};
    stage::Label* m_slotDescription[2] = {};
    stage::Node* m_slotFrame[2] = {};
    std::vector<stage::WeakRef<stage::Node>> m_placeFrames;
    stage::Menu* m_slotMenu = nullptr;
    bool m_built = false;
};
