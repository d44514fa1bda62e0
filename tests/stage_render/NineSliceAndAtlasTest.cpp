// Nine-slice sprites keep their corners when stretched; character-atlas labels place each glyph
// from its cell of the character map.
#include "RenderFixture.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/text/LabelAtlas.h"

namespace rendertest {
namespace {

using stage::LabelAtlas;
using stage::Rect;
using stage::Scale9Sprite;
using stage::Size;

// The nine cells of a 30 × 30 picture, 10 × 10 each, row by row from the top.
constexpr Color4B kCells[9] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                               {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255},
                               {128, 0, 0, 255},   {0, 128, 0, 255},   {0, 0, 128, 255}};

class NineSliceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        writePng("panel.png", 30, 30, [](int x, int y) { return kCells[(y / 10) * 3 + x / 10]; });
    }
};

TEST_F(NineSliceTest, CornersKeepTheirSizeAndTheMiddleStretches) {
    stage::Scene* scene = runScene();
    Scale9Sprite* panel = Scale9Sprite::create("panel.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->capInsets(), Rect(10, 10, 10, 10)); // the middle third
    EXPECT_EQ(panel->contentSize(), Size(30, 30));
    panel->setPreferredSize(Size(200, 100));
    panel->setAnchorPoint({0, 0});
    panel->setPosition(100, 300); // covers 100..300 × 300..400
    scene->addChild(panel);
    shoot();
    struct Probe {
        float x, y;
        int cell;
    };
    const Probe probes[] = {
        {100, 399, 0}, {109, 390, 0}, {110, 399, 1}, {289, 399, 1}, {290, 399, 2}, {299, 390, 2}, // top row
        {100, 389, 3}, {105, 310, 3}, {200, 350, 4}, {111, 311, 4}, {288, 388, 4}, {295, 350, 5}, // middle
        {100, 300, 6}, {109, 309, 6}, {150, 305, 7}, {290, 300, 8}, {299, 309, 8},                // bottom
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), kCells[p.cell])) << p.x << "," << p.y;
    EXPECT_TRUE(near(at(301, 350), kBlack));
}

TEST_F(NineSliceTest, CustomInsetsAndShrinking) {
    stage::Scene* scene = runScene();
    // Only the top-left cell is a cap: 10 wide on the left, 10 high at the top, the rest stretches.
    Scale9Sprite* panel = Scale9Sprite::create("panel.png", Rect(10, 10, 20, 20));
    panel->setContentSize(Size(100, 100));
    panel->setAnchorPoint({0, 0});
    panel->setPosition(0, 0);
    scene->addChild(panel);
    // Smaller than its corners: the corners shrink to fit, nothing draws outside.
    Scale9Sprite* tiny = Scale9Sprite::create("panel.png");
    tiny->setContentSize(Size(10, 10));
    tiny->setAnchorPoint({0, 0});
    tiny->setPosition(300, 0);
    scene->addChild(tiny);
    shoot();
    EXPECT_TRUE(near(at(5, 95), kCells[0]));
    EXPECT_TRUE(near(at(12, 95), kCells[1])); // the top edge starts after 10 points
    EXPECT_TRUE(near(at(5, 85), kCells[3]));
    EXPECT_TRUE(near(at(301, 8), kCells[0]));
    EXPECT_TRUE(near(at(308, 1), kCells[8]));
    EXPECT_TRUE(near(at(311, 5), kBlack));
    EXPECT_TRUE(near(at(305, 11), kBlack));
}

TEST_F(NineSliceTest, MissingPictureOrFrameGivesNull) {
    EXPECT_EQ(Scale9Sprite::create("none.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithFrameName("none.png"), nullptr);
    EXPECT_TRUE(logged("none.png"));
    EXPECT_EQ(Scale9Sprite::create("panel.png")->inspectFrame(), "panel.png");
}

// ---- Character atlas ------------------------------------------------------------------------

// Glyph i of a digit map has the colour (20 × i, 255 − 20 × i, 100).
Color4B glyphColour(int i) { return {uint8_t(20 * i), uint8_t(255 - 20 * i), 100, 255}; }

class LabelAtlasTest : public RenderTest {};

TEST_F(LabelAtlasTest, GlyphsComeFromTheirCells) {
    // Eleven glyphs "0".."9" and ":" in one row of 8 × 12 cells.
    writePng("digits.png", 88, 12, [](int x, int) { return glyphColour(x / 8); });
    // The same glyphs in a picture only 3 cells wide: they wrap onto the following rows.
    writePng("digits3.png", 24, 48, [](int x, int y) { return glyphColour((y / 12) * 3 + x / 8); });
    struct Case {
        const char* picture;
        std::string text;
        std::vector<int> glyphs;
    };
    const Case cases[] = {
        {"digits.png", "0123", {0, 1, 2, 3}},  {"digits.png", ":905", {10, 9, 0, 5}},
        {"digits.png", "1x2 ", {1, 2}},        // characters without a glyph take no room
        {"digits3.png", "5709", {5, 7, 0, 9}}, // 5 is row 1 column 2, 9 is row 3 column 0
        {"digits3.png", ":<", {10}},           // 3 × 4 cells: '<' (index 12) lies beyond the picture
    };
    for (const Case& c : cases) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        LabelAtlas* label = LabelAtlas::create(c.text, c.picture, 8, 12, '0');
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->contentSize(), Size(8.0f * c.glyphs.size(), 12)) << c.text;
        EXPECT_EQ(label->inspectText(), c.text);
        label->setAnchorPoint({0, 0});
        label->setPosition(100, 100);
        scene->addChild(label);
        shoot();
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_TRUE(near(at(100 + 8.0f * i + 1, 101), glyphColour(c.glyphs[i]))) << c.text << " glyph " << i;
            EXPECT_TRUE(near(at(100 + 8.0f * i + 6, 110), glyphColour(c.glyphs[i]))) << c.text << " glyph " << i;
        }
        EXPECT_TRUE(near(at(100 + 8.0f * c.glyphs.size() + 1, 105), kBlack)) << c.text;
    }
}

TEST_F(LabelAtlasTest, TextChangesAndBadMaps) {
    writePng("digits.png", 80, 12, [](int x, int) { return glyphColour(x / 8); });
    LabelAtlas* label = LabelAtlas::create("1000", "digits.png", 8, 12, '0');
    EXPECT_EQ(label->glyphCount(), 4);
    label->setString(":" + std::to_string(35)); // no ':' glyph in a ten-digit map
    EXPECT_EQ(label->glyphCount(), 2);
    EXPECT_EQ(label->contentSize(), Size(16, 12));
    label->setString("");
    EXPECT_EQ(label->contentSize(), Size(0, 12));
    EXPECT_EQ(LabelAtlas::create("1", "none.png", 8, 12, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "digits.png", 0, 12, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "digits.png", 100, 100, '0')->glyphCount(), 0);
}

} // namespace
} // namespace rendertest
