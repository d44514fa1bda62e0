// The armory: the seven equipment slots of a fighter with the nine bonus values his pieces give,
// the chosen slot's description, and taking a piece off into storage. The player's own armory is
// a scene (from the hub or storage); another player's lies over his role sheet and can only be
// looked at.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "scenes/trade/ArmoryRecords.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class ArmoryLayer : public BaseLayer {
public:
    // Buttons (ArmoryLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kUnloadTag = 1;
    static constexpr int kStorageTag = 2;
    // Children.
    static constexpr int kArmoryLayerTag = 1411;
    static constexpr int kDescribeLayerTag = 1412;
    static constexpr int kSlotMenuTag = 1413;
    static constexpr int kSelectionTag = 1414;
    static constexpr int kMaskTag = 1415;
    // Commands.
    static constexpr short kOwnArmoryCommand = 210;
    static constexpr short kOtherArmoryCommand = 220;
    static constexpr short kUnloadCommand = 216;
    // The slot whose piece never comes off.
    static constexpr int kBadgeIndex = 6;

    // The data index shown in screen slot `slot` (0 .. 6); -1 for any other slot.
    static int itok(int slot);
    // Where screen slot `slot` lies.
    static stage::Vec2 slotPosition(int slot);

    static ArmoryLayer* create();
    // Another player's armory, to be added over his role sheet.
    static ArmoryLayer* createOther(const std::string& userId);
    bool init() override;
    ~ArmoryLayer() override;
    // The first time on the stage: builds the screen and asks for the armory.
    void onEnter() override;
    // The Back key does nothing here.
    void onBackKey() override;

    // Empty for the own armory; set before the screen is shown.
    void setOtherUserID(const std::string& userId) { m_otherUserID = userId; }
    bool isOther() const { return !m_otherUserID.empty(); }

    // Background, buttons, the slot frames with their captions, help.
    void loadGameResource();
    // Command 210, or 220 with the other player's id.
    void sendArmoryReq();
    // Command 216 for the selected slot.
    void sendUnloadArmoryReq();
    // Answers 1210, 1220 and 1216.
    void httpResponseCallback(int code, RecvPackage* package);
    // The slots' pictures and the bonus values; then the badge slot's description.
    void printfArmoryInf();
    // The description of data index `index`.
    void printfArmoryDescribe(int index);
    // Back (0), unload (1), storage (2).
    void ArmoryLayerMenu(stage::Ref* sender);
    // A slot frame: the selection moves there and its piece is described.
    void SelectMenu(stage::Ref* sender);
    // The unload confirmation's OK.
    void UnloadMenu(stage::Ref* sender);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<ArmoryInf>& slots() const { return m_slots; }
    const std::array<short, kArmoryBonuses>& bonuses() const { return m_bonus; }
    int selectedIndex() const { return m_selected; }

private:
    bool equipped(int index) const;

    std::string m_otherUserID;
    std::vector<ArmoryInf> m_slots;
    std::array<short, kArmoryBonuses> m_bonus{};
    int m_selected = kBadgeIndex;
    bool m_built = false;
};
