// What the faction screens share: the framed buttons, the text labels, the four corner frames,
// and the ten-row list with its headers, separators, page arrows and page label (the faction list,
// the applications and the members lie on the same geometry).
#pragma once
#include <string>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/text/Label.h"

namespace stage {
class Menu;
class MenuItemSprite;
class Node;
} // namespace stage

namespace factionframe {

constexpr int kRows = 10;
constexpr int kPreviousTag = 20;
constexpr int kNextTag = 21;
// The list's children besides the rows' labels.
constexpr int kPageLabelTag = 9001;

// A label in the parchment's ink, anchored at `anchor`, at `at` (box width 0: one line).
stage::Label* addText(stage::Node* parent, const std::string& text, float size, stage::Vec2 anchor, stage::Vec2 at,
                      float boxWidth = 0, int tag = -1);
// A framed button with the caption picture, in a menu of its own at the origin; the item is tagged.
stage::MenuItemSprite* addButton(stage::Node* parent, const char* picture, stage::Vec2 at, stage::Ref* target,
                                 stage::MenuHandler handler, int tag = -1);
// The back button "fanhui.png" at (screen width − 100, 36).
stage::MenuItemSprite* addBackButton(stage::Node* parent, stage::Ref* target, stage::MenuHandler handler);
// Four "kuang.png" corners, flipped so that they face inwards, at the given left/right x and top/bottom y.
void addCorners(stage::Node* parent, float left, float right, float top, float bottom);

// Where row i lies (its centre line), and the rectangle a touch on it must hit.
float rowY(int i);
stage::Rect rowRect(int i);
// The place 0 .. 9 a touch at `p` hits, or -1.
int rowAt(stage::Vec2 p);

// The headers at y 642, ten rows of three labels tagged nameTag + i, middleTag + i and rightTag + i
// at x 62 (left), middleX (centred) and 418 (right), the two separators, the page arrows (tags
// 20 and 21, reporting to `handler`) and the page label.
void addList(stage::Node* parent, float fontSize, float middleX, const std::string& nameHeader,
             const std::string& middleHeader, const std::string& rightHeader, int nameTag, int middleTag, int rightTag,
             stage::Ref* target, stage::MenuHandler handler);
// Writes the label with this tag under `parent` (nothing when there is none).
void setText(stage::Node* parent, int tag, const std::string& text);
// "%d/%d" of the page shown and the page count.
void setPageLabel(stage::Node* parent, int page, int pages);

} // namespace factionframe
