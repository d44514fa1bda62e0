// What every screen draws with: the game font, the design area's size, and labels in that font
// placed in one call. Screens take these from here rather than naming the font themselves.
#pragma once
#include <string>

#include "stage/base/Types.h"
#include "stage/text/Label.h"

namespace stage {
class Node;
} // namespace stage

// The game's TrueType font (the asset font of that name, with the Latin face beside it).
inline constexpr const char* kGameFont = "DroidSansFallback";

// The window in design points (480 x 800).
stage::Size winSize();

// A label of `text` in the game font at `size` points, anchored at `anchor` and placed at `at` in
// `parent`, in parchment ink unless `ink` is false; null (and nothing added) when no font opens.
stage::Label* addGameLabel(stage::Node* parent, const std::string& text, float size, stage::Vec2 at,
                           stage::Vec2 anchor = {0, 0.5f}, stage::Size box = {},
                           stage::TextHAlign align = stage::TextHAlign::Left, bool ink = true);
