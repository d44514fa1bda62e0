// Framed buttons and backgrounds.
#include "shell/widgets/ComClass.h"

#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/MenuItem.h"

namespace {


// Assembles two-part buttons and full-window backgrounds from sprite frames, placing the
// background pieces by the window size. getBgSprite chooses between a plain coloured field and a
// parchment scroll; the scroll's edges and ornaments are separate methods, so a layer can also add
// them to itself. Symmetric pieces are made by using one frame twice, the second time flipped or
// turned.
void addFieldBackground(stage::Node* bg, bool decorated, const char* title) {
    stage::Size win = winSize();
    float W = win.width, H = win.height;
    stage::ColorLayer* field = stage::ColorLayer::create({16, 74, 99, 255}, W, H);
    field->setPosition(0, 0);
    bg->addChild(field);
    if (stage::Sprite* s = addFrameSprite(bg, "Bg_title.png", {W / 2, H})) s->setAnchorPoint({1, 1});
    // The anchor is in the middle here, so the offset has to be half the frame's width for the
    // halves to meet: a frame 240 wide begins exactly at W / 2.
    if (stage::Sprite* s = addFrameSprite(bg, "Bg_title.png", {W / 2 + 120, H})) {
        s->setRotationY(180);
        s->setAnchorPoint({0.5f, 1});
    }
    addFrameSprite(bg, title, {W / 2, H - 43});
    // Anchored at its top, so the piece hangs down from y = 45.
    if (stage::Sprite* s = addFrameSprite(bg, "Bottom1.png", {W / 2, 45})) s->setAnchorPoint({1, 1});
    if (stage::Sprite* s = addFrameSprite(bg, "Bottom1.png", {W / 2 + 120.5f, 45})) {
        s->setRotationY(180);
        s->setAnchorPoint({0.5f, 1});
    }
    if (decorated) {
        if (stage::Sprite* s = addFrameSprite(bg, "Bg_weapon.png", {W / 2, H / 2})) s->setAnchorPoint({0.5f, 0});
        // The same picture and bottom anchor, turned about the horizontal axis to mirror the upper
        // one below the middle of the window.
        if (stage::Sprite* s = addFrameSprite(bg, "Bg_weapon.png", {W / 2, H / 2})) {
            s->setAnchorPoint({0.5f, 0});
            s->setRotationX(180);
        }
    }
}

} // namespace

stage::MenuItemSprite* ComClass::getMenuItemSprite(int kind, const char* picture, stage::Ref* target,
                                                   stage::MenuHandler selector) {
    const char* frameName = kind == 1 ? "Bg_button1.png" : kind == 2 ? "Bg_button2.png" : nullptr;
    // Any kind but 1 and 2 gives null, so a caller with a variable kind has to check the result.
    if (!frameName) return nullptr;
    stage::Node* button = stage::Node::create();
    stage::Sprite* left = frameSpriteOrNull(frameName);
    stage::Size frame = left ? left->contentSize() : stage::Size();
    float w = frame.width, h = frame.height;
    if (left) {
        left->setAnchorPoint({1, 0.5f});
        left->setPosition(w, h / 2);
        button->addChild(left);
    }
    if (stage::Sprite* right = frameSpriteOrNull(frameName)) {
        right->setFlipX(true);
        right->setAnchorPoint({0, 0.5f});
        // The halves overlap by half a point. For an 80 x 60 frame the left one covers 0 to 80 and
        // the right one 79.5 to 159.5, and the button measures 160 x 60.
        right->setPosition(w - 0.5f, h / 2);
        button->addChild(right);
    }
    button->setContentSize({2 * w, h});
    // The caption is centred on the seam; kind 2 lowers it by 5 points, to (80, 25) in an 80 x 60
    // frame.
    addFrameSprite(button, picture, {w, kind == 2 ? h / 2 - 5 : h / 2});
    return stage::MenuItemSprite::create(button, button, target, selector);
}

stage::Node* ComClass::getBgSprite(int kind, bool decorated, const char* titlePicture) {
    // An unknown kind returns this node empty rather than null.
    stage::Node* bg = stage::Node::create();
    if (kind == 1) {
        addFieldBackground(bg, decorated, titlePicture);
    } else if (kind == 2) {
        stage::Size win = winSize();
        if (stage::Sprite* s = addFrameSprite(bg, "background.png", {win.width / 2, win.height / 2})) s->setScale(20);
        addScrollEdges(bg);
        // For this kind the title comes with the ornaments, so an undecorated scroll has none;
        // kind 1 shows its title either way.
        if (decorated) addScrollOrnaments(bg, titlePicture);
    }
    return bg;
}

void ComClass::addScrollEdges(stage::Node* parent) {
    stage::Size win = winSize();
    float W = win.width, H = win.height;
    // The upright edge picture is stretched along its height and then turned by 90 degrees to lie
    // across the bottom.
    if (stage::Sprite* s = addFrameSprite(parent, "juanzhou04.png", {W / 2, 3})) {
        s->setScaleY(9);
        s->setRotation(90);
    }
    for (int i = 0; i < 2; ++i) {
        // i = 0 is the left or bottom side and i = 1 the right or top one. In a window 960 wide
        // the outer strips stand at 10 and 931.6, the inner ones at 24 and 888.
        if (stage::Sprite* s = addFrameSprite(parent, "juanzhou04.png", {i * W * 0.96f + 10, H / 2})) s->setScaleY(16);
        if (stage::Sprite* s = addFrameSprite(parent, "juanzhou03.png", {i * W * 0.9f + 24, H / 2})) s->setScaleY(16);
        if (stage::Sprite* s = addFrameSprite(parent, "juanzhou02.png", {W / 2, i * H * 0.94f + 24}))
            s->setScaleX(1.02f);
    }
    // The four corners: bottom left mirrored upside down, the right ones turned half round, the top
    // right one mirrored as well, so that the four are mirror images of one another.
    for (int i = 0; i < 2; ++i) {
        // In a window 640 high the corners are at 37 and 619.4.
        float y = i * H * 0.91f + 37;
        if (stage::Sprite* s = addFrameSprite(parent, "juanzhou01.png", {18, y})) s->setFlipY(i == 0);
        if (stage::Sprite* s = addFrameSprite(parent, "juanzhou01.png", {W - 18, y})) {
            s->setRotation(180);
            s->setFlipY(i == 1);
        }
    }
}

void ComClass::addScrollOrnaments(stage::Node* parent, const char* titlePicture) {
    stage::Size win = winSize();
    float W = win.width, H = win.height;
    for (int i = 0; i < 2; ++i) {
        // The two copies sit 8 points above and 8 below the title line, the lower one turned half
        // round.
        if (stage::Sprite* s = addFrameSprite(parent, "huawenkuang02.png", {W / 2, H * 0.97f + (0.5f - i) * 16})) {
            s->setScale(1.8f);
            s->setRotation(i * 180.0f);
        }
    }
    for (int i = 0; i < 2; ++i) {
        // One at each side of the title, 70 points from the middle.
        if (stage::Sprite* s = addFrameSprite(parent, "huawenkuang01.png", {W / 2 + (i - 0.5f) * 140, H * 0.97f}))
            s->setRotation(i * 180.0f);
    }
    // On the same line as the side ornaments, midway between them.
    addFrameSprite(parent, titlePicture, {W / 2, H * 0.97f});
}
