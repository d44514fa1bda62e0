// Small pieces the trade screens share: the window size, labels and pictures placed in one call,
// the "name: value" lines of prices and wear, and the grid picture of an equipment piece.
#pragma once
#include <string>

#include "stage/base/Types.h"
#include "stage/text/Label.h"

namespace stage {
class Node;
class Sprite;
} // namespace stage

namespace trade {

// The window in design points.
stage::Size winSize();
// A label in the game font, anchored at `anchor` and placed at `at` in `parent`, in parchment ink
// unless `ink` is false; null (and nothing added) when no font opens.
stage::Label* addLabel(stage::Node* parent, const std::string& text, float size, stage::Vec2 at,
                       stage::Vec2 anchor = {0, 0.5f}, stage::Size box = {},
                       stage::TextHAlign align = stage::TextHAlign::Left, bool ink = true);
// The frame `frame` centred at `at` in `parent`, or null when the frame is missing.
stage::Sprite* addPicture(stage::Node* parent, const std::string& frame, stage::Vec2 at, float scale = 1);
// "Price:120 gold": text 24, the price and text 25 for currency 1, else text 26.
std::string priceLine(int price, int currency);
// The wear line: text 225 with "current/limit", or text 225 and text 226 when the piece never
// wears out (limit 0) or `unbreakable` is set.
std::string wearLine(int current, int limit, bool unbreakable = false);
// The frame name of equipment picture `number` ("zhuangbei_0%d.png").
std::string equipmentFrame(int number);

} // namespace trade
