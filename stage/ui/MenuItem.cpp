/*
 * Keeps an item's enabled and selected flags in the base class and lets the sprite and label
 * variants turn them into a look. The sprite variant updates the flag first and then picks the
 * image from it. The label variant changes its look first, because it compares the request with
 * the old flag to save the resting scale or colour just once. Activation goes through the base
 * alone, which calls the stored handler.
 */
#include "stage/ui/MenuItem.h"

namespace stage {

// ---- MenuItem -------------------------------------------------------------------------------

MenuItem* MenuItem::create(Ref* target, MenuHandler handler) { return createObject<MenuItem>(target, handler); }

bool MenuItem::init(Ref* target, MenuHandler handler) {
    // The centre anchor makes a pressed item scale around its middle, and the menu's align methods
    // count on it when they set positions.
    setAnchorPoint({0.5f, 0.5f});
    setTarget(target, handler);
    return true;
}

void MenuItem::activate() {
    if (!enabled_) return;
    // The handler may remove this item (or its whole screen); keep it alive through the call.
    RefPtr<MenuItem> self(this);
    handler_(static_cast<Ref*>(this));
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool on) { enabled_ = on; }

bool MenuItem::containsWorldPoint(Vec2 world) const {
    // Testing in the item's own space takes its scale and rotation into account: a 100-point item
    // scaled by 1.2 is hit across 120 points of its parent.
    Vec2 local = convertToNodeSpace(world);
    return Rect({0, 0}, contentSize()).contains(local);
}

// ---- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage, Ref* target,
                                       MenuHandler handler) {
    return createObject<MenuItemSprite>(normalImage, selectedImage, disabledImage, target, handler);
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Ref* target, MenuHandler handler) {
    return create(normalImage, selectedImage, nullptr, target, handler);
}

bool MenuItemSprite::init(Node* normalImage, Node* selectedImage, Node* disabledImage, Ref* target,
                          MenuHandler handler) {
    if (!MenuItem::init(target, handler)) return false;
    // The normal image goes first because placeImage centres the other two on its size.
    setNormalImage(normalImage);
    setSelectedImage(selectedImage);
    setDisabledImage(disabledImage);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    Node* old = slot;
    // The slot refers to one of the three members, so it must hold the new node before the test
    // below asks whether the old one is still in use.
    slot = image;
    // A node shared with another slot stays a child until no slot names it.
    if (old && old != normal_ && old != selectedImage_ && old != disabled_) removeChild(old, true);
    // A node that already serves another slot is a child by now and must not be added twice.
    if (image && image->parent() != this) {
        placeImage(image);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::placeImage(Node* image) {
    // When the normal image itself is being placed, normal_ already names it, so it is centred on
    // its own size.
    Size s = normal_ ? normal_->contentSize() : image->contentSize();
    image->setAnchorPoint({0.5f, 0.5f});
    image->setPosition(s.width / 2, s.height / 2);
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // This runs even when the same node is passed again, so doing that picks up a changed size.
    // The loop then recentres all images: a 100 x 40 normal image puts them at (50, 20).
    setContentSize(normal_ ? normal_->contentSize() : Size());
    Size s = contentSize();
    for (Node* n : {normal_, selectedImage_, disabled_}) {
        if (n) n->setPosition(s.width / 2, s.height / 2);
    }
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    // Disabled wins over selected. A state without an image of its own falls back to the normal
    // one.
    if (!isEnabled()) {
        if (disabled_) shown = disabled_;
    } else if (isSelected() && selectedImage_) {
        shown = selectedImage_;
    }
    // All are hidden before one is shown, because a node may fill two slots and hiding the unused
    // slots afterwards could hide the shown node.
    for (Node* n : {normal_, selectedImage_, disabled_}) {
        if (n) n->setVisible(false);
    }
    if (shown) shown->setVisible(true);
}

// ---- MenuItemLabel --------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, MenuHandler handler) {
    return createObject<MenuItemLabel>(label, target, handler);
}

bool MenuItemLabel::init(Node* label, Ref* target, MenuHandler handler) {
    if (!label) return false;
    if (!MenuItem::init(target, handler)) return false;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label_) {
        label_->setAnchorPoint({0, 0});
        label_->setPosition(0, 0);
        // The colour is read before the disabled tint is applied, so enabling the item later
        // brings back the label's own colour.
        enabledColor_ = label_->color();
        addChild(label_);
        if (!isEnabled()) label_->setColor(disabledColor_);
    }
    followLabelSize();
}

void MenuItemLabel::followLabelSize() {
    Size s = label_ ? label_->contentSize() : Size();
    // This runs on each visit, so the size is set only when it has changed.
    if (!(s == contentSize())) setContentSize(s);
}

void MenuItemLabel::setDisabledColor(Color3B color) {
    disabledColor_ = color;
    if (label_ && !isEnabled()) label_->setColor(color);
}

void MenuItemLabel::selected() {
    // Only the first call of a press saves the resting scale. With a pressed scale of 1.2, a
    // second save would store 1.2 as the rest and grow the item to 1.44.
    if (!isSelected() && pressedScale_ != 1.0f) {
        restScaleX_ = scaleX();
        restScaleY_ = scaleY();
        setScaleX(restScaleX_ * pressedScale_);
        setScaleY(restScaleY_ * pressedScale_);
        scaledDown_ = true;
    }
    MenuItem::selected();
}

void MenuItemLabel::unselected() {
    // Tests the flag rather than pressedScale_, which may have been set back to 1 during the
    // press.
    if (scaledDown_) {
        setScaleX(restScaleX_);
        setScaleY(restScaleY_);
        scaledDown_ = false;
    }
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool on) {
    // Disabling twice would otherwise save the disabled colour as the enabled one and lose the
    // original.
    if (on == isEnabled()) return;
    if (label_) {
        if (!on) {
            enabledColor_ = label_->color();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(enabledColor_);
        }
    }
    MenuItem::setEnabled(on);
}

bool MenuItemLabel::containsWorldPoint(Vec2 world) const {
    if (!label_) return false;
    // The label's own size: it may have changed since the last frame.
    Vec2 local = convertToNodeSpace(world);
    return Rect({0, 0}, label_->contentSize()).contains(local);
}

void MenuItemLabel::visit(Renderer& renderer, const DrawContext& parent) {
    // Must come before the base visit, so that this frame is drawn with the item centred on the
    // label's current size.
    followLabelSize();
    MenuItem::visit(renderer, parent);
}

} // namespace stage
