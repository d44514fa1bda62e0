// The framed buttons and full-screen backgrounds every screen shares.
#pragma once
#include "stage/base/Ref.h"

namespace stage {
class MenuItemSprite;
class Node;
} // namespace stage

class ComClass {
public:
    // A framed button: the frame of `kind` (1 "Bg_button1.png", 2 "Bg_button2.png") and its mirror
    // side by side with the caption frame `picture` in the middle (5 points lower for kind 2);
    // pressing it calls `selector` on `target` with the item. Null for any other kind.
    static stage::MenuItemSprite* getMenuItemSprite(int kind, const char* picture, stage::Ref* target,
                                                    stage::MenuHandler selector);
    // A full-screen background for screens to add first: kind 1 the coloured field with title and
    // bottom bars, kind 2 the scroll-like parchment frame; `decorated` adds the ornaments; the title
    // frame may be null or missing. Any other kind gives an empty node.
    static stage::Node* getBgSprite(int kind, bool decorated, const char* titlePicture);

    // The rolled edges and corners of the parchment frame, added to `parent` (design points of the window).
    static void addScrollEdges(stage::Node* parent);
    // The ornaments at the top of the parchment frame and the title frame when it exists.
    static void addScrollOrnaments(stage::Node* parent, const char* titlePicture);
};
