// The boss screen: up to six bosses of one place on their plaques; a touched plaque is selected
// and the challenge button fights its boss (command 111), followed by the settlement with its award
// button. It serves the five adventure places of the hub and the faction boss of the faction hall,
// and it is where the newbie guide runs its fights.
#pragma once
#include <vector>

#include "scenes/contests/BossInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class ChallengeBossLayer : public BaseLayer {
public:
    // Children of the screen: what a list answer draws (plaques, bosses, selection, challenge).
    static constexpr int kBossesTag = 10001;
    static constexpr int kSelectionTag = 10002;
    static constexpr int kPlaques = 6;
    // Commands.
    static constexpr short kListCommand = 3;
    static constexpr short kFightCommand = 111;

    static ChallengeBossLayer* create();
    bool init() override;
    ~ChallengeBossLayer() override;
    // The first time on the stage: builds the frame, shows the waiting overlay, asks for the bosses.
    void onEnter() override;

    // The adventure place 1 .. 5 (the hub's place buttons); the screen is then not the faction boss.
    void setCopyID(int placeId);

    // The frame: background, empty plaques, the texts and the back button.
    void loadGameResource();
    // Command 3: the bosses of the place.
    void sendChallengeBossReq();
    // The bosses of the last list on their plaques, boss 0 selected, and the challenge button.
    void printfBossInf();
    // A plaque (tag 0 .. 5) was touched: its boss is selected, if it has one.
    void menuSelectCallback(stage::Ref* sender);
    // The challenge button: command 111 against the selected boss; nothing without one.
    void menuChallengeBossCallback(stage::Ref* sender);
    // Asks for the bosses again.
    void menuChallengedCallback(stage::Ref* sender);
    // Back: the hub for an adventure place, the faction entry for the faction boss.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1003 and 1111.
    void httpResponseCallback(int code, RecvPackage* package);

    // Where plaque `i` lies.
    static stage::Vec2 plaquePosition(int i);

    const std::vector<BossInfo>& bosses() const { return m_bosses; }
    int bossCount() const { return static_cast<int>(m_bosses.size()); }
    int placeId() const { return m_placeId; }
    bool factionBoss() const { return m_factionBoss; }
    int selectedBoss() const { return m_selectedBoss; }

private:
    void startFight(RecvPackage* package);
    bool hasValidSelection() const { return m_selectedBoss >= 0 && m_selectedBoss < bossCount(); }

    std::vector<BossInfo> m_bosses;
    int m_placeId = 0;
    bool m_factionBoss = true;
    int m_selectedBoss = -1;
    bool m_built = false;
};
