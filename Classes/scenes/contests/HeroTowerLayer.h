// The hero tower's selection screen: the two towers with their entry price, a touched tower
// selected with its description and best floor, and the enter button (command 251, after
// confirming the price where the tower asks for it), which leads inside the tower.
#pragma once
#include <vector>

#include "scenes/contests/TowerInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;
namespace stage {
class Label;
}

class HeroTowerLayer : public BaseLayer {
public:
    // The two tower pictures (menu item tags) and their glows.
    static constexpr int kFirstTowerTag = 0;
    static constexpr int kSecondTowerTag = 1;
    static constexpr int kFirstGlowTag = 10010;
    static constexpr int kSecondGlowTag = 10011;
    // Commands.
    static constexpr short kTowersCommand = 250;
    static constexpr short kEnterCommand = 251;

    static HeroTowerLayer* create();
    bool init() override;
    ~HeroTowerLayer() override;
    // The first time on the stage: builds the screen, shows the waiting overlay, asks for the towers.
    void onEnter() override;

    // Builds the whole screen from the towers held (removing what was there first).
    void loadGameResource();
    // Command 250.
    void sendHeroTowerReq();
    // Command 251 for the selected tower; `confirmed` 1 after the price was confirmed.
    void sendComeInReq(int confirmed);
    // A tower picture (tag 0 or 1): its glow, and the tower selected when the list has it.
    void menuSelectCallback(stage::Ref* sender);
    // The enter button: nothing without a selection; a confirmation first for a priced tower that asks.
    void menuComeInTowerCallback(stage::Ref* sender);
    // OK of the price confirmation: enters with confirmed = 1.
    void msgComeInTowerCallback(stage::Ref* sender);
    // Back: the hub.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1250 and 1251.
    void httpResponseCallback(int code, RecvPackage* package);

    const std::vector<TowerInfo>& towers() const { return m_towers; }
    int selectedTower() const { return m_selectedTower; }

private:
    bool hasSelection() const { return m_selectedTower >= 0 && m_selectedTower < static_cast<int>(m_towers.size()); }
    void showServerText(RecvPackage* package);

    std::vector<TowerInfo> m_towers;
    int m_selectedTower = -1;
    stage::Node* m_glows[2] = {nullptr, nullptr};
    stage::Label* m_descriptionLabel = nullptr;
    stage::Label* m_valueLabel = nullptr;
    bool m_built = false;
};
