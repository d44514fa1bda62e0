/*
 * Builds sprite menu items from picture or sprite frame names instead of ready nodes. Each public
 * create call turns its names into nodes, with null for an empty name, and passes them to one
 * shared helper that makes and initialises the item.
 */
#include "stage/ui/MenuItemImage.h"

#include "stage/sprite/Sprite.h"

namespace stage {
namespace {

Node* pictureOrNull(const std::string& name) { return name.empty() ? nullptr : Sprite::create(name); }
Node* frameOrNull(const std::string& name) { return name.empty() ? nullptr : Sprite::createWithFrameName(name); }

MenuItemImage* make(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler) {
    // The normal image gives the item its size, so no item is made without one; the other two may
    // be null.
    if (!normal) return nullptr;
    auto* item = new MenuItemImage();
    if (!item->initWithImages(normal, selected, disabled, target, handler)) {
        delete item;
        return nullptr;
    }
    // The caller gets an autoreleased item and must add it to a parent or retain it to keep it.
    item->autorelease();
    return item;
}

} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalPicture, const std::string& selectedPicture, Ref* target,
                                     MenuHandler handler) {
    // The empty third name becomes a null disabled image, so the normal image is shown while the
    // item is disabled.
    return create(normalPicture, selectedPicture, std::string(), target, handler);
}

MenuItemImage* MenuItemImage::create(const std::string& normalPicture, const std::string& selectedPicture,
                                     const std::string& disabledPicture, Ref* target, MenuHandler handler) {
    return make(pictureOrNull(normalPicture), pictureOrNull(selectedPicture), pictureOrNull(disabledPicture), target,
                handler);
}

MenuItemImage* MenuItemImage::createWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                   const std::string& disabledFrame, Ref* target, MenuHandler handler) {
    return make(frameOrNull(normalFrame), frameOrNull(selectedFrame), frameOrNull(disabledFrame), target, handler);
}

bool MenuItemImage::initWithImages(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler) {
    return MenuItemSprite::init(normal, selected, disabled, target, handler);
}

} // namespace stage
