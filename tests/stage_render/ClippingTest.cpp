// Clipping nodes on the software canvas: children show only inside the stencil (or only outside
// it when inverted), nested clips intersect, overlapping stencil shapes clip to their union, and
// see-through content keeps its exact colour through the clip layers.
#include "RenderFixture.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::ClippingNode;
using stage::Color4F;
using stage::ColorLayer;
using stage::DrawNode;
using stage::Vec2;

constexpr Color4F kWhiteF{1, 1, 1, 1};

DrawNode* rectStencil(float x0, float y0, float x1, float y1) {
    DrawNode* d = DrawNode::create();
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    d->drawPolygon(corners, 4, kWhiteF, 0, kWhiteF);
    return d;
}

// A clipping node over the whole window holding a full-window layer of `colour`.
ClippingNode* clippedLayer(stage::Node* stencil, bool inverted, Color4B colour) {
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(inverted);
    clip->addChild(ColorLayer::create(colour));
    return clip;
}

class ClippingTest : public RenderTest {};

struct Probe {
    float x, y;
    Color4B expected;
};

TEST_F(ClippingTest, NormalShowsOnlyInsideAndInvertedOnlyOutside) {
    struct Case {
        const char* name;
        bool inverted;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"normal",
         false,
         {{150, 150, kRed}, {101, 101, kRed}, {198, 198, kRed}, {99, 150, kBlue}, {150, 201, kBlue}, {20, 20, kBlue}}},
        {"inverted",
         true,
         {{150, 150, kBlue}, {101, 101, kBlue}, {99, 150, kRed}, {150, 201, kRed}, {20, 20, kRed}, {400, 700, kRed}}},
    };
    for (const Case& c : cases) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        scene->addChild(ColorLayer::create({0, 0, 255, 255}));
        scene->addChild(clippedLayer(rectStencil(100, 100, 200, 200), c.inverted, {255, 0, 0, 255}));
        shoot();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST_F(ClippingTest, NestedClipsShowTheIntersection) {
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 0, 255, 255}));
    ClippingNode* outer = ClippingNode::create(rectStencil(100, 100, 300, 300));
    ClippingNode* inner = clippedLayer(rectStencil(200, 200, 400, 400), false, {255, 0, 0, 255});
    outer->addChild(ColorLayer::create({0, 255, 0, 255})); // seen inside the outer clip only
    outer->addChild(inner);
    scene->addChild(outer);
    // An inverted clip inside a normal one: the outer rectangle minus a hole.
    ClippingNode* frame = ClippingNode::create(rectStencil(100, 500, 300, 700));
    frame->addChild(clippedLayer(rectStencil(150, 550, 250, 650), true, {255, 255, 0, 255}));
    scene->addChild(frame);
    shoot();
    const Probe probes[] = {
        {250, 250, kRed},                        // in both
        {150, 150, kGreen},                      // outer only
        {350, 350, kBlue},                       // inner only: outside the outer clip
        {50, 50, kBlue},    {120, 520, kYellow}, // in the frame, outside the hole
        {200, 600, kBlue},                       // the hole
        {350, 600, kBlue},                       // outside the frame
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << p.x << "," << p.y;
}

TEST_F(ClippingTest, OverlappingStencilShapesClipToTheirUnionExactly) {
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 0, 255, 255}));
    DrawNode* two = DrawNode::create();
    const Vec2 a[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    const Vec2 b[4] = {{150, 150}, {250, 150}, {250, 250}, {150, 250}};
    two->drawPolygon(a, 4, kWhiteF, 0, kWhiteF);
    two->drawPolygon(b, 4, kWhiteF, 0, kWhiteF);
    // Half-transparent content: a doubled copy in the overlap would show as a different colour.
    scene->addChild(clippedLayer(two, false, {255, 0, 0, 128}));
    shoot();
    Color4B once = at(120, 120);
    EXPECT_TRUE(near(once, {128, 0, 127, 255}, 2));
    EXPECT_TRUE(near(at(175, 175), once)); // the overlap
    EXPECT_TRUE(near(at(230, 230), once));
    EXPECT_TRUE(near(at(230, 120), kBlue)); // in neither
}

TEST_F(ClippingTest, SeeThroughContentKeepsItsColourThroughTheClip) {
    // A see-through layer over white, through a clip that keeps it whole (normal: a stencil over
    // it; inverted: a stencil elsewhere), shows the colour of plain alpha blending.
    const Color4B colours[] = {
        {255, 0, 0, 128}, {0, 200, 100, 64}, {10, 20, 30, 250}, {255, 255, 255, 1}, {0, 0, 0, 255}};
    for (Color4B colour : colours) {
        auto over = [&](uint8_t c) {
            return static_cast<uint8_t>((c * colour.a + 255 * (255 - colour.a) + 127) / 255);
        };
        const Color4B expected{over(colour.r), over(colour.g), over(colour.b), 255};
        for (bool inverted : {false, true}) {
            stage::Director::instance().reset();
            stage::Scene* scene = runScene();
            scene->addChild(ColorLayer::create({255, 255, 255, 255}));
            ClippingNode* clip = inverted ? ClippingNode::create(rectStencil(0, 0, 10, 10))
                                          : ClippingNode::create(rectStencil(200, 300, 300, 500));
            clip->setInverted(inverted);
            clip->addChild(ColorLayer::create(colour));
            scene->addChild(clip);
            shoot();
            Color4B shown = at(240, 400);
            shown.a = 255;
            EXPECT_TRUE(near(shown, expected, 2)) << "colour " << colour << (inverted ? " inverted" : " normal");
        }
    }
}

TEST_F(ClippingTest, StencilFollowsTheClippingNodesTransform) {
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 0, 255, 255}));
    // The stencil is in the clipping node's space: moving the node moves the window with it.
    ClippingNode* clip = ClippingNode::create(rectStencil(0, 0, 50, 50));
    clip->setPosition(300, 300);
    stage::Node* content = ColorLayer::create({255, 0, 0, 255}, 100, 100);
    clip->addChild(content);
    scene->addChild(clip);
    shoot();
    EXPECT_TRUE(near(at(325, 325), kRed));
    EXPECT_TRUE(near(at(375, 375), kBlue)); // content, but outside the moved stencil
    EXPECT_TRUE(near(at(25, 25), kBlue));
}

TEST_F(ClippingTest, NonDrawNodeStencilClipsToItsContentRectangle) {
    writePng("mask.png", 40, 20, [](int, int) { return kNone; }); // fully transparent: only its rectangle counts
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 0, 255, 255}));
    stage::Sprite* mask = stage::Sprite::create("mask.png");
    mask->setPosition(240, 400); // covers 220..260 × 390..410
    scene->addChild(clippedLayer(mask, false, {255, 0, 0, 255}));
    shoot();
    EXPECT_TRUE(near(at(221, 391), kRed));
    EXPECT_TRUE(near(at(258, 408), kRed));
    EXPECT_TRUE(near(at(262, 400), kBlue));
    EXPECT_TRUE(near(at(240, 412), kBlue));
}

TEST_F(ClippingTest, EmptyStencilHidesEverythingUnlessInverted) {
    for (bool inverted : {false, true}) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        scene->addChild(ColorLayer::create({0, 0, 255, 255}));
        scene->addChild(clippedLayer(DrawNode::create(), inverted, {255, 0, 0, 255}));
        scene->addChild(clippedLayer(nullptr, inverted, {255, 0, 0, 255}));
        shoot();
        EXPECT_TRUE(near(at(240, 400), inverted ? kRed : kBlue)) << inverted;
    }
}

TEST_F(ClippingTest, StencilRedrawnEachFrameRevealsMore) {
    // A typewriter-like reveal: the stencil grows by 10 points per frame.
    stage::Scene* scene = runScene();
    DrawNode* stencil = DrawNode::create();
    scene->addChild(clippedLayer(stencil, false, {255, 255, 255, 255}));
    for (int frame = 1; frame <= 3; ++frame) {
        stencil->clear();
        float w = 10.0f * frame;
        const Vec2 r[4] = {{0, 0}, {w, 0}, {w, 20}, {0, 20}};
        stencil->drawPolygon(r, 4, kWhiteF, 1, kWhiteF);
        shoot();
        EXPECT_TRUE(near(at(w - 2, 10), kWhite)) << frame;
        EXPECT_TRUE(near(at(w + 2, 10), kBlack)) << frame;
    }
}

TEST_F(ClippingTest, StencilEntersAndLeavesWithTheClippingNode) {
    stage::Scene* scene = runScene();
    DrawNode* stencil = DrawNode::create();
    ClippingNode* clip = ClippingNode::create(stencil);
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_EQ(stencil->parent(), nullptr); // never a child
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
}

} // namespace
} // namespace rendertest
