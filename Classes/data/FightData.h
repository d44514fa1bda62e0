// The decoded form of a fight: which screen started it, the header describing both fighters and
// the outcome, and the fight messages replayed step by step.
#pragma once
#include <cstdint>
#include <string>

// Which screen started the current fight; it decides the skip button, settlement and rematch.
enum FightSource : int32_t {
    kFightSourceChallenge = 0,
    kFightSourceNearUser = 1,
    kFightSourceBoss = 2,
    kFightSourceTower = 3,
    kFightSourceFriend = 4,
    kFightSourceFriendChallenge = 5,
    kFightSourceRank = 6,
    kFightSourceReplay = 7,
    kFightSourceChat = 8,
    kFightSourceWuLin = 9,
    kFightSourceWuLinReplay = 10,
    kFightSourceKing = 11,
};

// What a fighter does in one message.
enum FightEventKind : int32_t {
    kTageventComAtk = 1,
    kTageventSkillAtk = 2,
    kTageventWeaponAtk = 3,
    kTageventHurt = 4,
    kTageventCritHurt = 5,
    kTageventDodge = 6,
    kTageventRevive = 7,
    kTageventDeath = 8,
    kTageventNone = 9,
};

// Header of a fight: the left fighter is always the player's side.
struct FightingInfo {
    std::string leftId;
    std::string leftName;
    int leftLevel = 0;
    int leftHead = 0; // 0-based head picture index
    int leftLife = 0;
    std::string rightId;
    std::string rightName;
    int rightLevel = 0;
    int rightHead = 0;
    int rightLife = 0;
    int isLost = 0; // non-zero: the player's side lost
    int winAmount = 0;
    int loseAmount = 0;
};

// One fight message as decoded.
struct VideoInfo {
    int step = 0;          // messages with the same step in a row start together
    int kind = 0;          // a FightEventKind, or anything else (logged when played)
    bool leftSide = false; // played by the left fighter
    int sub = 0;           // weapon attacks: 0 strikes up close, else from afar
    int value = 0;         // meaning depends on the kind
};

// One fight message as the action playing it holds it.
struct msgObject {
    int step = 0;
    int kind = 0;
    bool leftSide = false;
    int sub = 0;
    int value = 0;

    msgObject() = default;
    explicit msgObject(const VideoInfo& v)
        : step(v.step), kind(v.kind), leftSide(v.leftSide), sub(v.sub), value(v.value) {}
};
