// The faction screens' shared pieces.
#include "scenes/factions/FactionFrame.h"

#include "shell/widgets/GameStyle.h"

#include <cstdio>

#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace factionframe {
namespace {

// Builds the labels, buttons, corners and ten-row list of the faction screens, and turns touches
// back into row numbers. addList creates the row labels empty, under tags based on the caller's
// numbers; the caller later fills them through setText and setPageLabel, which find them by tag
// under the same parent. Text and touch areas are computed separately, by rowY and rowRect, so
// moving the rows means changing both. The functions keep no state of their own: what they create
// hangs under the parent passed in.
const char* const kFont = kGameFont;
constexpr float kNameX = 62, kRightX = 418, kHeaderY = 642;
constexpr float kRowWidth = 356, kRowHeight = 44;

// Derives the alignment from the anchor, so anchor x 0 gives left, 0.5 centre and 1 right. The
// limits at 0.25 and 0.75 avoid comparing floats for equality.
stage::TextHAlign alignFor(stage::Vec2 anchor) {
    if (anchor.x < 0.25f) return stage::TextHAlign::Left;
    if (anchor.x > 0.75f) return stage::TextHAlign::Right;
    return stage::TextHAlign::Center;
}

stage::MenuItemSprite* arrow(stage::Ref* target, stage::MenuHandler handler, bool flipped, int tag) {
    stage::Sprite* normal = frameSpriteOrPlaceholder("jiantou.png");
    if (!normal) return nullptr;
    // Both arrows use one picture; the next arrow is its mirror image.
    normal->setFlipX(flipped);
    stage::MenuItemSprite* item = stage::MenuItemSprite::create(normal, nullptr, target, handler);
    if (item) item->setTag(tag);
    return item;
}

} // namespace

stage::Label* addText(stage::Node* parent, const std::string& text, float size, stage::Vec2 anchor, stage::Vec2 at,
                      float boxWidth, int tag) {
    stage::Label* label = stage::Label::create(text, kFont, size, stage::Size(boxWidth, 0), alignFor(anchor));
    if (!label) return nullptr;
    label->setColor(kParchmentInk);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label, 1, tag);
    return label;
}

stage::MenuItemSprite* addButton(stage::Node* parent, const char* picture, stage::Vec2 at, stage::Ref* target,
                                 stage::MenuHandler handler, int tag) {
    stage::MenuItemSprite* item = ComClass::getMenuItemSprite(1, picture, target, handler);
    if (!item) return nullptr;
    item->setPosition(at);
    // A negative tag, the default, leaves the item's own tag untouched.
    if (tag >= 0) item->setTag(tag);
    stage::Menu* menu = stage::Menu::create();
    // With the menu at the origin, the item's position is in the parent's coordinates.
    menu->setPosition(0, 0);
    menu->addItem(item);
    parent->addChild(menu, 1);
    return item;
}

stage::MenuItemSprite* addBackButton(stage::Node* parent, stage::Ref* target, stage::MenuHandler handler) {
    const float w = stage::Director::instance().winSize().width;
    // Measured from the right edge: on a screen 480 wide the button lies at x 380.
    return addButton(parent, "fanhui.png", {w - 100, 36}, target, handler);
}

void addCorners(stage::Node* parent, float left, float right, float top, float bottom) {
    // The picture as drawn fits the top left; the other corners mirror it, the bottom right in
    // both directions.
    const struct {
        float x, y;
        bool flipX, flipY;
    } corners[] = {
        {left, top, false, false}, {right, top, true, false}, {left, bottom, false, true}, {right, bottom, true, true}};
    for (const auto& c : corners) {
        if (stage::Sprite* corner = addFrameSprite(parent, "kuang.png", {c.x, c.y})) {
            corner->setFlipX(c.flipX);
            corner->setFlipY(c.flipY);
        }
    }
}

// Rows go down in steps of 45: row 0 at 600, row 9 at 195.
float rowY(int i) { return 600.0f - 45.0f * static_cast<float>(i); }

stage::Rect rowRect(int i) {
    // The rectangle is centred on rowY: row 0 covers 578 to 622, around 600. With a height of 44
    // and a step of 45, a gap of 1 stays between rows, so no touch can hit two.
    return stage::Rect(kNameX, 578.0f - 45.0f * static_cast<float>(i), kRowWidth, kRowHeight);
}

int rowAt(stage::Vec2 p) {
    for (int i = 0; i < kRows; ++i)
        if (rowRect(i).contains(p)) return i;
    return -1;
}

void addList(stage::Node* parent, float fontSize, float middleX, const std::string& nameHeader,
             const std::string& middleHeader, const std::string& rightHeader, int nameTag, int middleTag, int rightTag,
             stage::Ref* target, stage::MenuHandler handler) {
    addText(parent, nameHeader, 20, {0, 0.5f}, {kNameX, kHeaderY});
    addText(parent, middleHeader, 20, {0.5f, 0.5f}, {middleX, kHeaderY});
    addText(parent, rightHeader, 20, {1, 0.5f}, {kRightX, kHeaderY});
    for (float y : {625.0f, 175.0f})
        if (stage::Sprite* line = addFrameSprite(parent, "fengexian.png", {240, y})) line->setScaleX(2);
    // The three tag bases must lie at least 10 apart, or labels of different columns would share a
    // tag and setText could not tell them apart.
    for (int i = 0; i < kRows; ++i) {
        addText(parent, "", fontSize, {0, 0.5f}, {kNameX, rowY(i)}, 0, nameTag + i);
        addText(parent, "", fontSize, {0.5f, 0.5f}, {middleX, rowY(i)}, 0, middleTag + i);
        addText(parent, "", fontSize, {1, 0.5f}, {kRightX, rowY(i)}, 0, rightTag + i);
    }
    stage::Menu* arrows = stage::Menu::create();
    arrows->setPosition(0, 0);
    // Both arrows report to the same handler, which tells them apart by tag. They sit at x 182.4
    // and 297.6, each 57.6 from the page label at 240.
    if (stage::MenuItemSprite* prev = arrow(target, handler, false, kPreviousTag)) {
        prev->setPosition(480 * 0.38f, 96);
        arrows->addItem(prev);
    }
    if (stage::MenuItemSprite* next = arrow(target, handler, true, kNextTag)) {
        next->setPosition(480 * 0.62f, 96);
        arrows->addItem(next);
    }
    parent->addChild(arrows, 1);
    addText(parent, "1/1", 20, {0.5f, 0.5f}, {240, 96}, 0, kPageLabelTag);
}

void setText(stage::Node* parent, int tag, const std::string& text) {
    // The cast also skips a child that has the tag but is not a label.
    if (auto* label = dynamic_cast<stage::Label*>(parent->getChildByTag(tag))) label->setString(text);
}

void setPageLabel(stage::Node* parent, int page, int pages) {
    // Two ints of up to 11 characters each, the slash and the terminator need 24 bytes, so 32 are
    // enough for any values.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", page, pages);
    setText(parent, kPageLabelTag, text);
}

} // namespace factionframe
