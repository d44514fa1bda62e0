// Inside a hero tower: the current floor and the three lines about it with the reward so far;
// fight the floor (command 252, no skip button and no settlement), collect the reward (253), or
// go back to the selection screen.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"

class RecvPackage;
namespace stage {
class Label;
}

class InTowerLayer : public BaseLayer {
public:
    static constexpr int kFightTag = 1;
    static constexpr int kAwardTag = 2;
    static constexpr int kBackTag = 3;
    // Commands.
    static constexpr short kEnterCommand = 251;
    static constexpr short kFightCommand = 252;
    static constexpr short kAwardCommand = 253;

    static InTowerLayer* create();
    bool init() override;
    ~InTowerLayer() override;
    // The tower and what the enter answer said of it; call before the screen is shown.
    void setParameter(int towerId, int floor, const std::string& line1, const std::string& line2,
                      const std::string& line3, int number);
    // The first time on the stage: builds the screen.
    void onEnter() override;

    // Builds the whole screen (removing what was there first).
    void loadGameResource();
    // Command 251 (a refresh, never confirming a price).
    void sendComeInReq();
    // Command 252.
    void menuMakeWarCallback(stage::Ref* sender);
    // A confirmation, then command 253 from its OK (msgAwardCallback).
    void menuAwardCallback(stage::Ref* sender);
    void msgAwardCallback(stage::Ref* sender);
    // Back (and the OK of the lost and collected messages): the selection screen.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1251, 1252 and 1253.
    void httpResponseCallback(int code, RecvPackage* package);

    int towerId() const { return m_towerId; }
    int floor() const { return m_floor; }

private:
    void showLabels();
    void showServerText(RecvPackage* package);

    int m_towerId = 1;
    int m_floor = 0;
    std::string m_infoLine1, m_infoLine2, m_infoLine3;
    int m_infoNumber = 0;
    stage::Label* m_floorLabel = nullptr;
    stage::Label* m_lineLabels[3] = {nullptr, nullptr, nullptr};
    stage::Label* m_numberLabel = nullptr;
    bool m_fightPending = false;
    bool m_built = false;
};
