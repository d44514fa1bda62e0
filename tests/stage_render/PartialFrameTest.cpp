// A frame drawn again only within some pixels (what the window does when a few pictures moved)
// ends exactly as the same frame drawn whole, as long as those pixels hold everything that
// changed: inside them everything is drawn afresh (clipped strips and see-through layers too),
// outside them the frame before stays untouched.
#include <SDL.h>

#include "RenderFixture.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/render/SdlRenderer.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::ClippingNode;
using stage::ColorLayer;
using stage::DrawNode;
using stage::Sprite;
using stage::Vec2;

// A clipped strip at design y 700..760 holding a wide picture that scrolls.
ClippingNode* strip(Sprite* content) {
    DrawNode* stencil = DrawNode::create();
    const Vec2 corners[4] = {{40, 700}, {440, 700}, {440, 760}, {40, 760}};
    stencil->drawPolygon(corners, 4, stage::Color4F{1, 1, 1, 1}, 0, stage::Color4F{1, 1, 1, 1});
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(content);
    return clip;
}

class PartialFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        writePng("wide.png", 900, 30, [](int x, int) { return x % 40 < 20 ? kRed : kYellow; });
        writePng("walker.png", 20, 40, [](int x, int y) { return y < 10 ? kGreen : (x < 10 ? kBlue : kWhite); });
    }

    // Draws the running scene on `canvas` within the pixels [x, x + w) × [y, y + h) only.
    static void drawWithin(stage::OffscreenCanvas& canvas, int x, int y, int w, int h) {
        canvas.renderer().beginFrameIn(x, y, w, h);
        stage::Director::instance().render(canvas.renderer());
        canvas.renderer().endFrame();
        SDL_RenderPresent(canvas.renderer().sdlRenderer());
    }
};

TEST_F(PartialFrameTest, RedrawingTheChangedPixelsGivesTheWholeFrame) {
    stage::Scene* scene = runScene();
    // See-through ground over the cleared canvas: drawn twice anywhere, it would show.
    scene->addChild(ColorLayer::create({40, 90, 40, 160}));
    Sprite* wide = Sprite::create("wide.png");
    ASSERT_NE(wide, nullptr);
    wide->setPosition(300, 730);
    scene->addChild(strip(wide));
    Sprite* walker = Sprite::create("walker.png");
    walker->setPosition(100, 200);
    scene->addChild(walker);
    // A see-through layer over part of the screen: drawn twice it would darken.
    scene->addChild(ColorLayer::create({0, 0, 0, 100}, 480, 400));

    stage::OffscreenCanvas partial(480, 800), whole(480, 800);
    partial.render(stage::Director::instance());
    // The strip scrolls by 7 points and the walker steps 3 to the right.
    wide->setPosition(293, 730);
    walker->setPosition(103, 200);
    whole.render(stage::Director::instance());
    // Canvas pixels (origin top left): the strip's row, and the walker's old and new place.
    drawWithin(partial, 0, 38, 480, 64);
    drawWithin(partial, 88, 578, 28, 44);

    long differing = 0;
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 480; ++x) differing += !near(partial.pixel(x, y), whole.pixel(x, y), 1);
    }
    EXPECT_EQ(differing, 0) << "first difference near the strip: " << partial.pixel(200, 70) << " vs "
                            << whole.pixel(200, 70);
    // The strip really did change, and the parts outside every redrawn rectangle kept their pixels.
    EXPECT_FALSE(near(partial.pixel(60, 70), partial.pixel(20, 70), 1));
}

TEST_F(PartialFrameTest, NothingOutsideThePixelsIsTouched) {
    stage::Scene* scene = runScene();
    ColorLayer* ground = ColorLayer::create({255, 255, 255, 255});
    scene->addChild(ground);
    stage::OffscreenCanvas canvas(480, 800);
    canvas.render(stage::Director::instance());
    ground->setColor({0, 0, 255});
    drawWithin(canvas, 100, 100, 50, 20);
    EXPECT_TRUE(near(canvas.pixel(120, 110), kBlue));
    for (auto [x, y] : {std::pair{99, 110}, {150, 110}, {120, 99}, {120, 120}, {0, 0}, {479, 799}}) {
        EXPECT_TRUE(near(canvas.pixel(x, y), kWhite)) << x << "," << y;
    }
    // A whole frame afterwards draws everywhere again.
    canvas.render(stage::Director::instance());
    EXPECT_TRUE(near(canvas.pixel(0, 0), kBlue));
}

} // namespace
} // namespace rendertest
