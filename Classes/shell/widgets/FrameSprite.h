// Sprites from sheet frames whose names may not exist (names built from server or table numbers,
// or content that lacks a picture): the missing piece is left out instead of adding a null child.
#pragma once
#include <string>

#include "stage/base/Types.h"

namespace stage {
class Node;
class Sprite;
} // namespace stage

// A sprite of the loaded frame `name`, or null when no sheet has it (decorative pieces are skipped).
stage::Sprite* frameSpriteOrNull(const std::string& name);
// A sprite of `name`, or of the question-mark frame "wenhao.png" when `name` is missing (places that
// must stay touchable); null only when both are missing.
stage::Sprite* frameSpriteOrPlaceholder(const std::string& name);
// A frame name from a printf format with exactly one %d ("number_0%d.png", 3 gives "number_03.png").
std::string frameNameWithNumber(const char* format, int number);
// Adds the frame `name` to `parent` at `at` and returns it; a missing frame (or null name) is left
// out and gives null.
stage::Sprite* addFrameSprite(stage::Node* parent, const char* name, stage::Vec2 at);
