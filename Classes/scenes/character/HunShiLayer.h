// The soul-stone screen: the stones the player holds in a grid, the chosen stone's name and
// description, setting it into the slot the weapon screen handed over (command 31) and combining
// stones of one kind into a better one (command 33). The list comes with command 16; back leads
// to the weapon screen.
#pragma once
#include <vector>

#include "scenes/character/HunShiInfo.h"
#include "scenes/character/ItemGrid.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class Label;
class ScrollView;
} // namespace stage

class HunShiLayer : public BaseLayer {
public:
    // Commands.
    static constexpr short kListCommand = 16;
    static constexpr short kSetStoneCommand = 31;
    static constexpr short kCombineCommand = 33;
    // Children of the screen.
    static constexpr int kGridViewTag = 10;
    static constexpr int kGridContainerTag = 555;
    static constexpr int kSetButtonTag = 11;
    static constexpr int kCombineButtonTag = 12;
    static constexpr int kBackButtonTag = 13;

    static HunShiLayer* create();
    // Logs that the screen is made.
    bool init() override;
    // Logs that the screen goes.
    ~HunShiLayer() override;
    // The first time on the stage: builds, shows the waiting overlay and asks for the stones.
    void onEnter() override;

    // The weapon and the slot (1 or 2) a stone is to go into; set before the screen is shown.
    void setWeaponID(int weaponId, char slot);

    // Builds the whole screen from the list held (and selects stone 0 when there is one).
    void loadGameResource();
    // Command 16: the stones held.
    void sendHunShiReq();
    // Answers 1016, 1031 and 1033.
    void httpResponseCallback(int code, RecvPackage* package);

    // A grid place (tag = place index).
    void menuHunshiSelectCallback(stage::Ref* sender);
    // Set into slot: waiting overlay and command 31, while a stone and a weapon are chosen.
    void menuUseHunShiCallback(stage::Ref* sender);
    // Combine: asks first, while a stone is chosen.
    void menuHeHunShiCallback(stage::Ref* sender);
    // The combine question's OK: waiting overlay and command 33.
    void msgHeHunShiCallback(stage::Ref* sender);
    // The combined message's OK: the list again.
    void msgHeHunShiSuccessCallback(stage::Ref* sender);
    // The back button: the weapon screen replaces this one.
    void menubreakCallback(stage::Ref* sender);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<HunShiInfo>& stoneList() const { return m_list; }
    int stoneCount() const { return m_count; }
    int selectedStone() const { return m_selected; }
    int weaponId() const { return m_weaponId; }
    int targetSlot() const { return m_slot; }
    int placeCount() const { return m_places; }
    stage::Label* nameLabel() const { return m_nameLabel; }
    stage::Label* descriptionLabel() const { return m_descriptionLabel; }
    const ItemGrid& grid() const { return m_grid; }

private:
    bool hasSelectedStone() const { return m_selected >= 0 && m_selected < m_count; }
    // Selects stone `index` when the item table knows it; otherwise nothing is selected.
    void showStone(int index);
    void send(short command, bool withWeapon);

    std::vector<HunShiInfo> m_list;
    int m_count = 0;
    int m_selected = -1;
    int m_weaponId = -1;
    int m_slot = 255;
    int m_places = 0;
    ItemGrid m_grid;
    stage::Label* m_nameLabel = nullptr;
    stage::Label* m_descriptionLabel = nullptr;
    bool m_built = false;
};
