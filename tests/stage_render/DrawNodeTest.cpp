// Draw nodes and the triangulation under them and under clip stencils.
#include <cmath>

#include "RenderFixture.h"
#include "stage/draw/DrawNode.h"
#include "stage/render/Triangulate.h"

namespace rendertest {
namespace {

using stage::Color4F;
using stage::DrawNode;
using stage::Vec2;

// Checks triangulation by arithmetic and draw nodes by their pixels. The plain tests pass point
// lists to triangulatePolygon and measure the index triples it returns with this shoelace sum,
// whose sign tells which way the points turn: (0,0), (10,0), (0,10) gives +50, the reverse order
// -50, and an empty list 0. The fixture tests put a DrawNode in a scene, render a frame and sample
// it, or count the polygons the node keeps.
double signedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

TEST(Triangulate, CoversSimplePolygonsExactly) {
    // Triangles that all turn the same way and whose areas add up to the polygon's cannot overlap
    // or reach outside it.
    struct Case {
        const char* name;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"square clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}},
        {"comb",
         {{0, 0},
          {30, 0},
          {30, 20},
          {25, 20},
          {25, 5},
          {20, 5},
          {20, 20},
          {10, 20},
          {10, 5},
          {5, 5},
          {5, 20},
          {0, 20}}},
        {"collinear point", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"repeated point", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<int> idx = stage::triangulatePolygon(c.points);
        ASSERT_EQ(idx.size() % 3, 0u) << c.name;
        // An upper limit and not an exact count, because a repeated or collinear point may need no
        // triangle of its own: the square with a repeated point has 5 points, so up to 3
        // triangles, yet 2 can cover it.
        EXPECT_LE(idx.size() / 3, c.points.size() - 2) << c.name;
        double covered = 0, firstTurn = 0;
        for (size_t i = 0; i < idx.size(); i += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_LT(size_t(idx[i + k]), c.points.size());
            // The first triangle sets the direction the others must share, so either winding is
            // accepted. A triangle of zero area fails as well, since the product is then 0.
            double a = signedArea({c.points[idx[i]], c.points[idx[i + 1]], c.points[idx[i + 2]]});
            if (i == 0) firstTurn = a;
            EXPECT_GT(a * firstTurn, 0) << c.name << ": triangles turn different ways (overlap)";
            covered += std::fabs(a);
        }
        // An area too small means a gap, and an empty result fails here too. The L must add up to
        // 20 × 10 + 10 × 10 = 300, the comb to 600 less two notches of 75, so 450.
        EXPECT_DOUBLE_EQ(covered, std::fabs(signedArea(c.points))) << c.name;
    }
}

// There is no right covering for most of these, so only the form of the answer is checked: whole
// triples with indices in range. For the empty list no index is in range, so the result must be
// empty.
TEST(Triangulate, OddInputEndsWithoutHanging) {
    // Comparisons with NaN are false, so a search that waits for one to succeed could loop
    // forever.
    const float nan = std::nanf("");
    const std::vector<std::vector<Vec2>> inputs = {
        {},
        {{0, 0}, {1, 1}},
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, // crosses itself
        {{0, 0}, {5, 0}, {10, 0}},            // a line
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
        {{0, 0}, {nan, 0}, {0, 10}},
    };
    for (const auto& p : inputs) {
        std::vector<int> idx = stage::triangulatePolygon(p);
        EXPECT_EQ(idx.size() % 3, 0u);
        for (int i : idx) EXPECT_LT(size_t(i), p.size());
    }
}

class DrawNodeTest : public RenderTest {};

TEST_F(DrawNodeTest, ShapesDrawInTheirColours) {
    stage::Scene* scene = runScene();
    DrawNode* d = DrawNode::create();
    // The shapes below are in the node's space and the probes in the window's, 100 further along
    // both axes: the dot at (300, 300) is probed at (400, 400).
    d->setPosition(100, 100);
    // A concave L with a 4-point blue border: the notch stays empty.
    const std::vector<Vec2> shape = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    // The border straddles the edge, 2 points to each side. The left edge at window x 100 is
    // therefore blue from 98 to 102, which the probes at 99, 101 and 106 bracket.
    d->drawPolygon(shape, Color4F{1, 0, 0, 1}, 4, Color4F{0, 0, 1, 1});
    d->drawDot({300, 300}, 20, Color4F{0, 1, 0, 1});
    d->drawSegment({0, 300}, {100, 300}, 5, Color4F{1, 1, 0, 1});
    d->drawSolidRect({200, 0}, {250, 50}, Color4F{1, 1, 1, 1});
    d->drawRect({300, 0}, {350, 50}, Color4F{1, 1, 1, 1});
    scene->addChild(d);
    shoot();
    struct Probe {
        float x, y;
        Color4B expected;
        const char* what;
    };
    const Probe probes[] = {
        {125, 125, kRed, "fill"},
        {175, 125, kRed, "fill, right arm"},
        {175, 175, kBlack, "the notch"},
        {99, 125, kBlue, "border outside the edge"},
        {101, 125, kBlue, "border inside the edge"},
        {106, 125, kRed, "past the border"},
        {400, 400, kGreen, "dot centre"},
        {400, 422, kBlack, "outside the dot"},
        {150, 400, kYellow, "segment"},
        {150, 407, kBlack, "beside the segment"},
        {325, 125, kWhite, "solid rectangle"},
        {425, 125, kBlack, "inside the outline"},
        {400, 100, kWhite, "the outline's edge"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << p.what;
}

TEST_F(DrawNodeTest, PolygonsAreKeptAndCleared) {
    stage::Scene* scene = runScene();
    DrawNode* d = DrawNode::create();
    const Vec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // With border width 0 only the fill is kept, whatever the border colour.
    d->drawPolygon(square, 4, Color4F{1, 1, 1, 1}, 0, Color4F{});
    ASSERT_EQ(d->polygons().size(), 1u);
    EXPECT_EQ(d->polygons()[0], std::vector<Vec2>(square, square + 4));
    // Adds to what is there: 1 kept before, plus 1 fill and 4 bands, makes 6.
    d->drawPolygon(square, 4, Color4F{1, 1, 1, 1}, 1, Color4F{1, 1, 1, 1});
    EXPECT_EQ(d->polygons().size(), 6u); // the fill and one band per edge
    // Two points enclose nothing, so the call leaves the list as it was.
    d->drawPolygon(square, 2, Color4F{}, 0, Color4F{});
    EXPECT_EQ(d->polygons().size(), 6u);
    scene->addChild(d);
    // Cleared after joining the scene but before the frame, so the square must not reach the
    // pixels.
    d->clear();
    EXPECT_TRUE(d->isEmpty());
    shoot();
    EXPECT_TRUE(near(at(5, 5), kBlack));
}

TEST_F(DrawNodeTest, NodeColourAndOpacityApply) {
    stage::Scene* scene = runScene();
    scene->addChild(stage::ColorLayer::create({0, 0, 255, 255}));
    DrawNode* d = DrawNode::create();
    d->drawSolidRect({0, 0}, {50, 50}, Color4F{1, 1, 1, 1});
    // The node's colour multiplies the shape's, so the white must be drawn red. At opacity 128
    // over blue that gives red 128 and blue 255 - 128 = 127.
    d->setColor({255, 0, 0});
    d->setOpacity(128);
    scene->addChild(d);
    shoot();
    EXPECT_TRUE(near(at(25, 25), {128, 0, 127, 255}, 2));
}

} // namespace
} // namespace rendertest
