// What a fighter's actions look like: the sheets, frame patterns, frame counts and positions of
// every animation, per held weapon and per skill. Positions are for the left fighter in design
// points; the right fighter mirrors them (x' = 480 - x).
#pragma once
#include "stage/base/Types.h"

// One animation: a sheet ("path" + ".plist" / ".png"), frames pattern %d with 1 .. frames.
struct FightAnimation {
    const char* sheet;
    const char* pattern;
    int frames;
    stage::Vec2 position;
};

// The pictures of one held weapon (row 0: empty hands).
struct WeaponArt {
    const char* teleportSheet; // also the stand sheet
    const char* teleportPattern;
    const char* standFrame;
    const char* hurtSheet;
    const char* hurtPattern;
    FightAnimation dodge;  // frames 1..6
    FightAnimation revive; // play dead and get up
    // The rest exists for the five weapons only (not for row 0).
    FightAnimation melee;    // strike up close
    stage::Vec2 meleeReturn; // where the teleport back ends
    FightAnimation ranged;   // strike from afar, frames 1..8
    FightAnimation toss;     // thrown away before the next attack, frames 1..5
};

// A skill attack (kind 2).
struct SkillArt {
    int skill;  // the message value
    int effect; // screen effect (tagbuffer) shown at (240, 400)
    FightAnimation strike;
    const float* frameDelay; // one of IFighter's shared delays
    const float* impactDelay;
    bool standAfter; // back to the stand pose after the animation
};

// The punch of the plain attack, the death, and the strike of the two-part skill 27.
extern const FightAnimation kPunchArt;
extern const FightAnimation kDeathArt;
extern const FightAnimation kSkill27StrikeArt;
constexpr int kSkill27 = 27;
constexpr int kSkill27Effect = 2;
constexpr int kTeleportFrames = 5;

// The row of a held weapon: 1..5 for weapons 1..5 and 29..33, 0 (empty hands) for anything else.
int WeaponRow(int weapon);
// True for the weapon ids that have pictures: 1..5 and 29..33.
bool IsKnownWeapon(int weapon);
// The pictures of weapon row 0..5 (any other row gives row 0).
const WeaponArt& WeaponArtFor(int row);
// The table row of a skill with a single animation (6, 7, 8, 9, 10, 28); null for any other.
const SkillArt* SkillArtFor(int skill);
