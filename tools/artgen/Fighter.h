// The fighter figure and its poses over the frames of every fight animation, and the walker of
// the main hub.
#pragma once
#include "artgen/Canvas.h"
#include "common/Manifest.h"

namespace kavart {

// One frame of a fight animation: params anim (teleport, punch, skill, melee, ranged, throw,
// hurt, dodge, revive, death), weapon (0..5), skill (6..10, 27, 28), ox/oy (where the body's
// centre and feet lie, in pixels from the left and the bottom edge).
void drawFighterFrame(Canvas& c, const kavtools::ArtItem& item, Fonts& fonts);

// One frame of the hub walker (frames 1..123: walk, speak, walk back, speak, walk on).
void drawWalkerFrame(Canvas& c, const kavtools::ArtItem& item);

} // namespace kavart
