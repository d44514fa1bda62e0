// The scroll-like full-screen background with an ornamented title that secondary screens lie on,
// and the builders of the recurring pieces of those screens: the framed pop-up panel, a column of
// picture buttons in it, a framed button with a caption, a picture with a number badge, and a
// four-part border.
#pragma once
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/node/Scene.h"

namespace stage {
class Menu;
}

class BackGroundLayer : public stage::Layer {
public:
    // The title frame the next background shows; screens set it just before create(). Emptied when
    // any background layer is destroyed.
    static std::string biaotiname;

    // The layer (logs "all init finish,start backgroundLayer").
    static BackGroundLayer* create();
    // The layer's set-up (logs that it is built).
    bool init() override;
    // Empties biaotiname and logs "end BackGroundLayer".
    ~BackGroundLayer() override;
    // Builds the background on its first entry.
    void onEnter() override;
    // Never claimed.
    bool onTouchBegan(stage::Touch* touch) override;
    // The stretched parchment, the rolled edges, and the ornaments with the title when its frame exists.
    virtual void loadGameResouce();

    // A pop-up panel whose top-left corner is `point` and whose size is `size`, filled with the
    // frame `fillPicture` ("tankuang04.png" when not given).
    static stage::Node* tankuangBG(stage::Vec2 point, stage::Size size, const char* fillPicture);
    static stage::Node* tankuangBG(stage::Vec2 point, stage::Size size);
    // The default panel with one picture button per frame name of `pictures`, stacked evenly in it
    // from the top; button k has tag `tag` + k and calls `selector` on `target`.
    static stage::Node* tankuangBG(stage::Vec2 point, stage::Size size, const std::vector<std::string>& pictures,
                                   stage::Ref* target, stage::MenuHandler selector, int tag);
    // A menu at (0, 0) with one framed button at `position` (tag `tag`, calling `selector` on
    // `target`): the frame and its mirror when `doubled`, else the frame scaled by scaleX, scaleY;
    // the caption frame in the middle.
    static stage::Menu* m_addmenu(const char* framePicture, const char* captionPicture, stage::Vec2 position,
                                  stage::Ref* target, stage::MenuHandler selector, int tag, bool doubled, float scaleX,
                                  float scaleY);
    // A node with the frame `picture` at its origin and, when `number` is not 0, the badge frame
    // "number_0<number>.png" at its lower right (left out when the badge frame is missing).
    static stage::Node* m_addsprite(const char* picture, int number);
    // A border of four mirrored quarters of `picture` ("kuang.png" when not given) over `rect`;
    // each quarter is scaled to half the rectangle's right and top coordinates.
    static stage::Node* m_addlayer(stage::Rect rect, const char* picture);
    static stage::Node* m_addlayer(stage::Rect rect);

private:
    bool built_ = false;
};
