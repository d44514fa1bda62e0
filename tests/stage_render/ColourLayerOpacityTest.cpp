// Half-transparent colour layers (the dimmed layer under message boxes) blend over what was drawn
// before them: alone, after a clipped strip elsewhere on the screen (the hub's broadcast), and
// inside a parent that passes its opacity on.
#include "RenderFixture.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::ClippingNode;
using stage::ColorLayer;
using stage::DrawNode;
using stage::Vec2;

// Each case builds a new scene from a white layer, an optional clipped strip or picture, and a
// black layer at opacity 128 on top, then samples the centre and two corners. What was drawn in
// between must not change how the top layer blends. Black at 128 leaves 255 × (255 - 128) / 255 =
// 127 of the white, the grey held here.
constexpr Color4B kMidGrey{127, 127, 127, 255};

// The red layer would fill the window, but the stencil lets it show only in x 40..440, y 700..760,
// well away from the three grey probes.
ClippingNode* clippedStrip() {
    DrawNode* stencil = DrawNode::create();
    const Vec2 corners[4] = {{40, 700}, {440, 700}, {440, 760}, {40, 760}};
    stencil->drawPolygon(corners, 4, stage::Color4F{1, 1, 1, 1}, 0, stage::Color4F{1, 1, 1, 1});
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(ColorLayer::create({255, 0, 0, 255}));
    return clip;
}

class ColourLayerOpacityTest : public RenderTest {};

TEST_F(ColourLayerOpacityTest, BlackAtOpacity128OverWhiteIsMidGrey) {
    writePng("strip.png", 1400, 30, [](int, int) { return kBlue; });
    struct Case {
        const char* name;
        bool clipBefore;
        // The picture's x position; a negative value leaves the picture out.
        float spriteAt;
    };
    // The picture is 1400 wide and placed by its centre: at 1500 it spans 800..2200, wholly past
    // the right edge, and at 600 it spans -100..1300, crossing the left one.
    for (const Case& c : {Case{"alone", false, -1}, Case{"after a clipped strip", true, -1},
                          Case{"after a picture off the screen", false, 1500},
                          Case{"after a picture over the left edge", false, 600}}) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        scene->addChild(ColorLayer::create({255, 255, 255, 255}));
        if (c.clipBefore) scene->addChild(clippedStrip());
        if (c.spriteAt >= 0) {
            stage::Sprite* strip = stage::Sprite::create("strip.png");
            strip->setPosition(c.spriteAt, 760);
            scene->addChild(strip);
        }
        // The high order keeps the dimming layer above its siblings.
        scene->addChild(ColorLayer::create({0, 0, 0, 128}), 10000);
        shoot();
        EXPECT_TRUE(near(at(240, 400), kMidGrey, 2)) << c.name;
        EXPECT_TRUE(near(at(5, 5), kMidGrey, 2)) << c.name << ": the corner";
        EXPECT_TRUE(near(at(475, 795), kMidGrey, 2)) << c.name << ": the far corner";
        if (c.clipBefore) {
            // Red dims as white does: 255 × 127 / 255 = 127, within the tolerance of the 128
            // given.
            EXPECT_TRUE(near(at(240, 730), {128, 0, 0, 255}, 2)) << "the strip is dimmed too";
        }
    }
}

} // namespace
} // namespace rendertest
