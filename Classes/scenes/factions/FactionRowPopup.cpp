// The row pop-up and the row highlight.
#include "scenes/factions/FactionRowPopup.h"

#include "scenes/factions/FactionFrame.h"
#include "shell/layers/MaskLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace factionframe {

// Builds the pop-up opened on a touched row and the marker that shows which row it is. The pop-up
// is a mask holding a framed background and a menu, added to the parent last under the given tag,
// which is how a caller removes it again. The highlight is built once and hidden, then found by
// its tag and moved from row to row. A picture that can't be had is skipped and the rest still
// goes up.
void addRowPopup(stage::Node* parent, int z, int tag, const std::vector<PopupItem>& items, stage::Ref* target,
                 stage::MenuHandler handler) {
    MaskLayer* mask = MaskLayer::create();
    if (!mask) return;
    if (stage::Sprite* standing = frameSpriteOrNull("Bg_menu.png")) {
        standing->setAnchorPoint({0.5f, 0});
        standing->setPosition(240, 400);
        mask->addChild(standing);
    }
    if (stage::Sprite* hanging = frameSpriteOrNull("Bg_menu.png")) {
        // The same picture upside down and anchored at its opposite edge, so the two halves meet
        // at y 400.
        hanging->setFlipY(true);
        hanging->setAnchorPoint({0.5f, 1});
        hanging->setPosition(240, 400);
        mask->addChild(hanging);
    }
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(240, 400);
    for (const PopupItem& it : items) {
        stage::MenuItemImage* item =
            stage::MenuItemImage::createWithFrameNames(it.picture, it.picture, "", target, handler);
        if (!item) continue;
        item->setTag(it.tag);
        // Relative to the menu: an offset of 90 puts the item at y 490.
        item->setPosition(0, it.offset);
        menu->addItem(item);
    }
    mask->addChild(menu);
    parent->addChild(mask, z, tag);
}

void addHighlight(stage::Node* parent, int tag) {
    stage::Node* highlight = stage::Node::create();
    highlight->setPosition(240, rowY(0));
    // Set on the parent node, so both halves grow from their shared edge and no gap opens between
    // them.
    highlight->setScale(1.1f);
    if (stage::Sprite* left = frameSpriteOrNull("YQselectkuang.png")) {
        left->setAnchorPoint({1, 0.5f});
        highlight->addChild(left);
    }
    if (stage::Sprite* right = frameSpriteOrNull("YQselectkuang.png")) {
        right->setFlipX(true);
        right->setAnchorPoint({0, 0.5f});
        highlight->addChild(right);
    }
    highlight->setVisible(false);
    parent->addChild(highlight, 0, tag);
}

void showHighlight(stage::Node* parent, int tag, int i) {
    stage::Node* highlight = parent->getChildByTag(tag);
    if (!highlight) return;
    // A negative row only hides it; the old position stays until the next row is shown.
    highlight->setVisible(i >= 0);
    if (i >= 0) highlight->setPosition(240, rowY(i));
}

} // namespace factionframe
