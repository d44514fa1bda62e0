// How a fighter is dressed: every fighter plays the same animation frames, and the colour his
// sprite is drawn in tells the two apart. The colour follows the fighter's own data (his id and
// whether his head is a woman's), so a player wears the same colours in every fight, and the two
// fighters of one fight never wear the same.
#pragma once
#include <string>
#include <utility>

#include "stage/base/Types.h"

struct FightingInfo;
class IFighter;

// The number of looks (colours of the clothes).
constexpr int kFighterLooks = 8;
// The look of a fighter with head picture index `head` (0-based) and user id `userId`: women's
// heads (12 .. 23) take the second half of the looks.
int FighterLook(int head, const std::string& userId);
// The looks of the left and right fighter of `info`; the right one takes the next look of his
// half when both would wear the same.
std::pair<int, int> FighterLooks(const FightingInfo& info);
// The colour a sprite of look `look` (any number; taken modulo the looks) is drawn in.
stage::Color3B FighterLookColour(int look);
// Dresses the two fighters of `info` (either may be null).
void DressFighters(const FightingInfo& info, IFighter* left, IFighter* right);
