// A menu item made of pictures: normal, selected and disabled images from picture files or from
// sprite-sheet frames. The images are sprites (children of the item), so the tree and the driver
// see the picture or frame name of the image that shows.
#pragma once
#include <string>

#include "stage/ui/MenuItem.h"

namespace stage {

class MenuItemImage : public MenuItemSprite {
public:
    // From picture files; an empty name means no such image. Null when the normal picture is
    // missing (with a log line); a missing selected or disabled picture is left out.
    static MenuItemImage* create(const std::string& normalPicture, const std::string& selectedPicture, Ref* target,
                                 MenuHandler handler);
    static MenuItemImage* create(const std::string& normalPicture, const std::string& selectedPicture,
                                 const std::string& disabledPicture, Ref* target, MenuHandler handler);
    // The same from loaded sheet frames.
    static MenuItemImage* createWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                               const std::string& disabledFrame, Ref* target, MenuHandler handler);
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler);
};

} // namespace stage
