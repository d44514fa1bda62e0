// The parchment background and the pop-up builders.
#include "shell/widgets/BackGroundLayer.h"

#include "shell/App.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

// Draws the parchment backdrop of a screen and builds pop-up panels, framed buttons, badges and
// borders from sprite frames. The layer itself is assembled on first entry, while the static
// builders need no layer and return nodes that the caller places. The title name is shared by all
// layers: it is read when a layer first enters, not when it is created, and any layer's
// destruction empties it. So the name has to be still set at that first entry.
std::string BackGroundLayer::biaotiname;

namespace {


// Scale that makes `sprite` `length` points wide (or high); 1 for a frame of no size.
float stretch(float length, float size) { return size > 0 ? length / size : 1.0f; }

} // namespace

BackGroundLayer* BackGroundLayer::create() { return stage::createObject<BackGroundLayer>(); }

// Adds no pictures; these wait for onEnter, which leaves time to set the title name after
// create().
bool BackGroundLayer::init() {
    if (!stage::Layer::init()) return false;
    App::appLog("all init finish,start backgroundLayer");
    return true;
}

BackGroundLayer::~BackGroundLayer() {
    biaotiname.clear();
    App::appLog("end BackGroundLayer");
}

void BackGroundLayer::onEnter() {
    stage::Layer::onEnter();
    // Built on the first entry only: a screen under a pushed scene enters again when it is popped.
    if (built_) return;
    built_ = true;
    loadGameResouce();
}

bool BackGroundLayer::onTouchBegan(stage::Touch*) { return false; }

// Puts down the parchment, then the edges, then the ornaments. It has no guard of its own against
// a second run; built_ in onEnter provides that.
void BackGroundLayer::loadGameResouce() {
    stage::Size win = winSize();
    if (stage::Sprite* parchment = addFrameSprite(this, "background.png", {win.width / 2, win.height / 2})) {
        stage::Size s = parchment->contentSize();
        // The axes are scaled separately, so the picture fills the window whatever its
        // proportions: a 480 x 320 frame in a 960 x 480 window gets scales 2 and 1.5.
        parchment->setScaleX(stretch(win.width, s.width));
        parchment->setScaleY(stretch(win.height, s.height));
    }
    ComClass::addScrollEdges(this);
    // Without a usable title frame the ornaments are left out as a whole, not just the title
    // picture.
    if (!biaotiname.empty() && stage::SpriteFrameCache::instance().hasFrame(biaotiname))
        ComClass::addScrollOrnaments(this, biaotiname.c_str());
}

// ---- Pop-up panel ------------------------------------------------------------------------------

stage::Node* BackGroundLayer::tankuangBG(stage::Vec2 point, stage::Size size, const char* fillPicture) {
    // Here y grows upwards and point is the top-left corner, so the panel reaches down to y - h.
    // Point (100, 400) with size 200 x 150 gives a right edge at 300, a bottom at 250 and a centre
    // of (200, 325).
    float x = point.x, y = point.y, w = size.width, h = size.height;
    stage::Node* panel = stage::Node::create();
    // Top side and the left and right sides, then their mirror images.
    addFrameSprite(panel, "tankuang01.png", {x, y});
    // The horizontal sides lie 2 points outside the rectangle and the vertical ones 6; each is
    // stretched along its own length only.
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang02.png", {x + w / 2, y + 2}))
        s->setScaleX(stretch(w, s->contentSize().width));
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang03.png", {x - 6, y - h / 2}))
        s->setScaleY(stretch(h, s->contentSize().height));
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang01.png", {x + w, y})) s->setFlipX(true);
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang02.png", {x + w / 2, y - h - 2})) {
        s->setFlipY(true);
        s->setScaleX(stretch(w, s->contentSize().width));
    }
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang03.png", {x + w + 6, y - h / 2})) {
        s->setFlipX(true);
        s->setScaleY(stretch(h, s->contentSize().height));
    }
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang01.png", {x, y - h})) s->setFlipY(true);
    if (stage::Sprite* s = addFrameSprite(panel, "tankuang01.png", {x + w, y - h})) {
        s->setFlipX(true);
        s->setFlipY(true);
    }
    if (stage::Sprite* fill = addFrameSprite(panel, fillPicture, {x + w / 2, y - h / 2})) {
        stage::Size fs = fill->contentSize();
        // The additions are to the scale, not in points, so the surplus depends on the frame: one
        // 100 wide in a panel 200 wide gets 2 + 0.4 and comes out 240 wide.
        fill->setScaleX(stretch(w, fs.width) + 0.4f);
        fill->setScaleY(stretch(h, fs.height) + 0.3f);
    }
    return panel;
}

stage::Node* BackGroundLayer::tankuangBG(stage::Vec2 point, stage::Size size) {
    return tankuangBG(point, size, "tankuang04.png");
}

stage::Node* BackGroundLayer::tankuangBG(stage::Vec2 point, stage::Size size, const std::vector<std::string>& pictures,
                                         stage::Ref* target, stage::MenuHandler selector, int tag) {
    stage::Node* panel = tankuangBG(point, size);
    int n = static_cast<int>(pictures.size());
    // An empty list gives the bare panel, and leaves before the height is divided by n.
    if (n == 0) return panel;
    // The middle index: the centre button of an odd column, half-way between two of an even one.
    float middle = n % 2 == 1 ? static_cast<float>(n / 2) : (n - 1) / 2.0f;
    // With three pictures in a height of 300, step is 100 and the offsets from the centre are
    // +100, 0 and -100. With four, step is 75 and they are +112.5, +37.5, -37.5 and -112.5.
    float x = point.x + size.width / 2, centreY = point.y - size.height / 2, step = size.height / n;
    for (int k = 0; k < n; ++k) {
        stage::Sprite* normal = frameSpriteOrPlaceholder(pictures[k]);
        // The normal picture is replaced by an empty sprite when none can be had, so the item
        // still gets a node for it.
        if (!normal) normal = stage::Sprite::create();
        stage::MenuItemSprite* button =
            stage::MenuItemSprite::create(normal, frameSpriteOrPlaceholder(pictures[k]), target, selector);
        // The tag tells a shared handler which button was pressed: a base of 10 gives 10, 11, 12
        // from the top down.
        button->setTag(tag + k);
        button->setPosition(x, centreY + (middle - k) * step);
        stage::Menu* menu = stage::Menu::create({button});
        // Each button has a menu of its own at the origin, so button positions are in panel
        // coordinates.
        menu->setPosition(0, 0);
        panel->addChild(menu);
    }
    return panel;
}

// ---- Framed button, badge, border ----------------------------------------------------------------

stage::Menu* BackGroundLayer::m_addmenu(const char* framePicture, const char* captionPicture, stage::Vec2 position,
                                        stage::Ref* target, stage::MenuHandler selector, int tag, bool doubled,
                                        float scaleX, float scaleY) {
    stage::Node* look = stage::Node::create();
    stage::Sprite* frame = frameSpriteOrNull(framePicture);
    // With the frame missing, the size is zero: the button then has no extent and the caption goes
    // to (0, 0).
    stage::Size fs = frame ? frame->contentSize() : stage::Size();
    stage::Vec2 captionAt;
    if (doubled) {
        if (frame) {
            frame->setAnchorPoint({0, 0});
            frame->setPosition(0, 0);
            look->addChild(frame);
        }
        if (stage::Sprite* mirror = frameSpriteOrNull(framePicture)) {
            mirror->setFlipX(true);
            mirror->setAnchorPoint({0, 0});
            // The mirrored half starts 2 points early, so the halves overlap. For a frame 100 wide
            // it covers 98 to 198, while the size below is 200 and the caption sits at 100. The
            // scale arguments play no part in this branch.
            mirror->setPosition(fs.width - 2, 0);
            look->addChild(mirror);
        }
        look->setContentSize({2 * fs.width, fs.height});
        captionAt = {fs.width, fs.height / 2};
    } else {
        if (frame) {
            frame->setAnchorPoint({0, 0});
            frame->setPosition(0, 0);
            frame->setScaleX(scaleX);
            frame->setScaleY(scaleY);
            look->addChild(frame);
        }
        look->setContentSize({fs.width * scaleX, fs.height * scaleY});
        // The caption's place follows the scale, but the caption picture itself is not scaled. An
        // 80 x 40 frame at scales 1.5 and 1 gives a size of 120 x 40 and a caption at (60, 20).
        captionAt = {fs.width / 2 * scaleX, fs.height / 2 * scaleY};
    }
    addFrameSprite(look, captionPicture, captionAt);
    // One node serves as both the normal and the selected picture.
    stage::MenuItemSprite* button = stage::MenuItemSprite::create(look, look, target, selector);
    button->setTag(tag);
    button->setPosition(position);
    stage::Menu* menu = stage::Menu::create({button});
    menu->setPosition(0, 0);
    return menu;
}

stage::Node* BackGroundLayer::m_addsprite(const char* picture, int number) {
    stage::Node* node = stage::Node::create();
    stage::Sprite* sprite = addFrameSprite(node, picture, {0, 0});
    if (number != 0) {
        // The badge is placed by the picture's size, which counts as zero when the picture is
        // missing.
        stage::Size s = sprite ? sprite->contentSize() : stage::Size();
        std::string badge = frameNameWithNumber("number_0%d.png", number);
        // Eight points in from the lower right corner: for a 60 x 60 picture, (22, -22).
        addFrameSprite(node, badge.c_str(), {s.width / 2 - 8, -s.height / 2 + 8});
    }
    return node;
}

stage::Node* BackGroundLayer::m_addlayer(stage::Rect rect, const char* picture) {
    stage::Node* border = stage::Node::create();
    float midX = rect.midX(), midY = rect.midY();
    // Order: top left, top right, bottom left, bottom right, the same as in the flip tables. Each
    // point is the lower-left corner of its quarter, as the anchor below is (0, 0). A rectangle of
    // 400 x 200 at the origin gives (0, 100), (200, 100), (0, 0) and (200, 0).
    const stage::Vec2 corners[4] = {{rect.minX(), midY}, {midX, midY}, {rect.minX(), rect.minY()}, {midX, rect.minY()}};
    const bool flipX[4] = {false, true, false, true};
    const bool flipY[4] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        stage::Sprite* quarter = addFrameSprite(border, picture, corners[i]);
        if (!quarter) continue;
        stage::Size s = quarter->contentSize();
        // Half the right and top coordinates, not half the size: away from the origin the quarters
        // overlap and reach past the rectangle's right and top edges.
        quarter->setAnchorPoint({0, 0});
        quarter->setScaleX(stretch(rect.maxX() / 2, s.width));
        quarter->setScaleY(stretch(rect.maxY() / 2, s.height));
        quarter->setFlipX(flipX[i]);
        quarter->setFlipY(flipY[i]);
    }
    return border;
}

stage::Node* BackGroundLayer::m_addlayer(stage::Rect rect) { return m_addlayer(rect, "kuang.png"); }
