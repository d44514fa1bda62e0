// What a fight is made of: the two fighters going in, and the messages and outcome coming out.
// The message kinds, skill ids and weapon ids are those the client's fight scene plays.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kav::server {

// Message kinds of a fight script.
enum FightKind : int8_t {
    kFightPlainAttack = 1,  // value 1 plain, 2 with the screen-centre effect
    kFightSkillAttack = 2,  // value: skill id
    kFightWeaponAttack = 3, // value: weapon id; sub 0 close up (the weapon stays in hand), 1 from afar
    kFightHurt = 4,         // value: damage
    kFightCritHurt = 5,     // value: damage
    kFightDodge = 6,
    kFightRevive = 7, // plays dead and gets up with 1 life
    kFightDeath = 8,
    kFightNone = 9, // the fighter loses its turn
};

// The skills and weapons the client can animate.
inline constexpr int kFightSkillIds[] = {6, 7, 8, 9, 10, 27, 28};
inline constexpr int kSealSkill = 28;                       // the locked fighter loses its next turn
inline constexpr int kFirstWeaponId = 1, kLastWeaponId = 5; // fork, small knife, bamboo pole, broom, big knife

struct FightSkill {
    int id = 0;
    int level = 1;
};

struct FightWeapon {
    int id = 0;
    int level = 1;
    int stonePower = 0; // what the soul stones set into it add to its blows
};

// One side of a fight, as the simulator needs it.
struct FighterSpec {
    std::string userId;
    std::string name;
    int level = 1;
    int head = 0;
    int life = 1; // full life, 1 .. 32767
    int attack = 1;
    int defence = 0;
    int agility = 0; // dodges and criticals
    std::vector<FightSkill> skills;
    std::vector<FightWeapon> weapons;
};

// One 11-byte record of a fight script.
struct FightMessage {
    int32_t step = 0;
    int8_t kind = 0;
    bool leftSide = false;
    int8_t sub = 0;
    int32_t value = 0;
    bool operator==(const FightMessage&) const = default;
};

struct FightOutcome {
    std::vector<FightMessage> messages;
    bool leftWon = false;
    int leftLifeLeft = 0; // life of each side after the last message
    int rightLifeLeft = 0;
};

} // namespace kav::server
