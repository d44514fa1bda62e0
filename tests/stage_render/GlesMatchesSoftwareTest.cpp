// The OpenGL ES 2 renderer (on Mesa's software EGL) draws the scenes of the software renderer's
// pixel checks with the same pixels, within a small tolerance: tinted and faded sprites, flips,
// rotation, nine-slice, labels, draw nodes, clipping (normal, inverted, nested) and see-through
// colours inside clips. The two rasterisers may put an edge one pixel apart (where a scaled texel
// or a half-pixel position ends), so a pixel matches when the other picture has its colour within
// the tolerance at the same place or next to it. A case that fails writes both pictures.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "RenderFixture.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/render/gles/EglOffscreen.h"
#include "stage/render/gles/GlesRenderer.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/text/Label.h"

namespace rendertest {
namespace {

using stage::ClippingNode;
using stage::ColorLayer;
using stage::DrawNode;
using stage::Vec2;

constexpr int kTolerance = 3;

DrawNode* polygonStencil(std::vector<Vec2> corners) {
    DrawNode* d = DrawNode::create();
    d->drawPolygon(corners.data(), static_cast<int>(corners.size()), {1, 1, 1, 1}, 0, {1, 1, 1, 1});
    return d;
}

class GlesMatchesSoftwareTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gl_ = std::make_unique<stage::EglOffscreen>(480, 800);
        if (!gl_->valid()) GTEST_SKIP() << "no EGL: " << gl_->error();
        gles_ = std::make_unique<stage::GlesRenderer>();
        ASSERT_TRUE(gles_->valid());
        // A checkered picture with see-through cells, a ring for nine-slice, both tiny.
        writePng("checker.png", 16, 8, [](int x, int y) {
            if (x < 2) return Color4B{255, 0, 0, 255};
            return ((x / 4 + y / 4) % 2) ? Color4B{0, 200, 255, 255} : Color4B{255, 255, 0, 128};
        });
        writePng("frame.png", 12, 12, [](int x, int y) {
            bool edge = x < 3 || y < 3 || x > 8 || y > 8;
            return edge ? Color4B{40, 160, 40, 255} : Color4B{240, 240, 240, 200};
        });
        // A packed sheet of an odd size: a 9 x 7 frame stored whole at (0, 0), and the same frame
        // cut to its 5 x 4 opaque block, stored at (11, 0) and drawn at (2, 1) inside 9 x 7.
        auto block = [](int x, int y) {
            if (x == 0 && y == 0) return Color4B{0, 0, 255, 255};
            return ((x + y) % 2) ? Color4B{255, 60, 0, 255} : Color4B{255, 255, 255, 255};
        };
        writePng("sheets/cut.png", 17, 7, [block](int x, int y) {
            if (x >= 2 && x < 7 && y >= 1 && y < 5) return block(x - 2, y - 1);
            if (x >= 11 && x < 16 && y < 4) return block(x - 11, y);
            return Color4B{0, 0, 0, 0};
        });
        writeFile("sheets/cut.plist", "stage-sheet 1\nframe whole.png 0 0 9 7\nframe cut.png 11 0 5 4 2 1 9 7\n");
    }
    void TearDown() override {
        gles_.reset();
        gl_.reset();
        RenderTest::TearDown();
    }

    // Draws the running scene with both renderers; counts the pixels of either picture that have no
    // match in the other (writing both pictures when any do).
    int differingPixels(const std::string& name) {
        shoot();
        gl_->makeCurrent();
        gles_->beginFrame(480, 800);
        stage::Director::instance().render(*gles_);
        gles_->endFrame();
        stage::Image gles = gl_->image();
        stage::Image software = stage::Image::filled(480, 800);
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 480; ++x) {
                // What a screen shows is opaque; colours are compared.
                Color4B c = canvas_.pixel(x, y);
                software.setPixel(x, y, {c.r, c.g, c.b, 255});
                Color4B g = gles.pixel(x, y);
                gles.setPixel(x, y, {g.r, g.g, g.b, 255});
            }
        }
        auto matchedNearby = [](const stage::Image& in, int x, int y, Color4B c) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx < 0 || y + dy < 0 || x + dx >= in.width || y + dy >= in.height) continue;
                    if (near(in.pixel(x + dx, y + dy), c, kTolerance)) return true;
                }
            }
            return false;
        };
        int differing = 0;
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 480; ++x) {
                if (near(software.pixel(x, y), gles.pixel(x, y), kTolerance)) continue;
                if (!matchedNearby(gles, x, y, software.pixel(x, y)) ||
                    !matchedNearby(software, x, y, gles.pixel(x, y)))
                    ++differing;
            }
        }
        if (differing > 0) {
            canvas_.savePng(name + "-software.png");
            SDL_Surface* s = stage::surfaceFromImage(gles);
            IMG_SavePNG(s, (name + "-gles.png").c_str());
            SDL_FreeSurface(s);
        }
        return differing;
    }

    std::unique_ptr<stage::EglOffscreen> gl_;
    std::unique_ptr<stage::GlesRenderer> gles_;
};

TEST_F(GlesMatchesSoftwareTest, SceneTableDrawsTheSamePixels) {
    struct Case {
        const char* name;
        void (*build)(stage::Scene* scene);
    };
    const Case cases[] = {
        {"sprites tinted, faded and flipped",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({30, 30, 90, 255}));
             auto add = [&](float x, float y, bool fx, bool fy, stage::Color3B tint, uint8_t opacity, float scale) {
                 stage::Sprite* s = stage::Sprite::create("checker.png");
                 s->setPosition(x, y);
                 s->setFlipX(fx);
                 s->setFlipY(fy);
                 s->setColor(tint);
                 s->setOpacity(opacity);
                 s->setScale(scale);
                 scene->addChild(s);
             };
             add(100, 700, false, false, {255, 255, 255}, 255, 4);
             add(300, 700, true, false, {255, 255, 255}, 255, 4);
             add(100, 600, false, true, {255, 128, 0}, 255, 4);
             add(300, 600, true, true, {255, 255, 255}, 100, 4);
             add(200, 500, false, false, {255, 255, 255}, 255, 1);
         }},
        {"solid layers and a see-through layer",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({200, 40, 40, 255}));
             ColorLayer* half = ColorLayer::create({0, 0, 255, 128});
             half->setContentSize({240, 400});
             scene->addChild(half);
         }},
        {"nine-slice stretched",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({0, 0, 0, 255}));
             stage::Scale9Sprite* box = stage::Scale9Sprite::create("frame.png", {3, 3, 6, 6});
             box->setPreferredSize({200, 120});
             box->setPosition(240, 400);
             scene->addChild(box);
         }},
        {"draw node polygon",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({10, 10, 10, 255}));
             DrawNode* d = DrawNode::create();
             const Vec2 star[5] = {{240, 700}, {300, 500}, {420, 480}, {240, 300}, {80, 480}};
             d->drawPolygon(star, 5, {1, 0.5f, 0, 1}, 0, {1, 0.5f, 0, 1});
             scene->addChild(d);
         }},
        {"label",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({0, 0, 0, 255}));
             stage::Label* label = stage::Label::create("Household Heroes 金币", "DroidSansFallback", 28);
             label->setPosition(240, 400);
             label->setColor({255, 220, 120});
             scene->addChild(label);
         }},
        {"clip normal and inverted",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({0, 0, 255, 255}));
             ClippingNode* clip = ClippingNode::create(polygonStencil({{100, 100}, {300, 120}, {200, 350}}));
             clip->addChild(ColorLayer::create({255, 0, 0, 255}));
             scene->addChild(clip);
             ClippingNode* hole =
                 ClippingNode::create(polygonStencil({{100, 500}, {300, 500}, {300, 700}, {100, 700}}));
             hole->setInverted(true);
             hole->addChild(ColorLayer::create({0, 255, 0, 90}));
             scene->addChild(hole);
         }},
        {"nested clips with a sprite inside",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({50, 50, 50, 255}));
             ClippingNode* outer = ClippingNode::create(polygonStencil({{50, 50}, {400, 50}, {400, 600}, {50, 600}}));
             outer->addChild(ColorLayer::create({0, 120, 0, 255}));
             ClippingNode* inner =
                 ClippingNode::create(polygonStencil({{200, 200}, {460, 200}, {460, 780}, {200, 780}}));
             stage::Sprite* s = stage::Sprite::create("checker.png");
             s->setScale(4);
             s->setPosition(300, 400);
             inner->addChild(s);
             outer->addChild(inner);
             scene->addChild(outer);
         }},
        {"frames of a packed sheet, cut or whole, flipped and scaled",
         [](stage::Scene* scene) {
             scene->addChild(ColorLayer::create({20, 60, 20, 255}));
             stage::SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cut.plist", "sheets/cut.png");
             int n = 0;
             for (const char* name : {"whole.png", "cut.png"}) {
                 for (int flips = 0; flips < 4; ++flips) {
                     stage::Sprite* s = stage::Sprite::createWithFrameName(name);
                     s->setFlipX(flips & 1);
                     s->setFlipY(flips & 2);
                     s->setScale(6);
                     s->setPosition(70.0f + 110 * flips, 250.0f + 300 * n);
                     scene->addChild(s);
                 }
                 ++n;
             }
         }},
    };
    for (const Case& c : cases) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        c.build(scene);
        EXPECT_EQ(differingPixels(c.name), 0) << c.name;
    }
}

// A phone's screen is larger than the design area: the design area is stretched over it, clips
// included (probed in design points, since the software canvas is not compared at this size).
TEST_F(GlesMatchesSoftwareTest, AStretchedOutputKeepsTheLayout) {
    constexpr int kW = 720, kH = 1280;
    stage::EglOffscreen gl(kW, kH);
    ASSERT_TRUE(gl.valid()) << gl.error();
    stage::GlesRenderer gles;
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({30, 30, 90, 255}));
    ClippingNode* clip = ClippingNode::create(polygonStencil({{60, 60}, {420, 100}, {240, 700}}));
    clip->addChild(ColorLayer::create({255, 120, 0, 255}));
    scene->addChild(clip);
    DrawNode* d = DrawNode::create();
    const Vec2 box[4] = {{300, 600}, {460, 600}, {460, 780}, {300, 780}};
    d->drawPolygon(box, 4, {0, 1, 0, 0.5f}, 0, {0, 1, 0, 0.5f});
    scene->addChild(d);
    gles.beginFrame(kW, kH);
    stage::Director::instance().render(gles);
    gles.endFrame();
    // Design (x, y) from the bottom left → surface pixels from the top left.
    auto atDesign = [&](float x, float y) { return gl.pixel(int(x * 1.5f), int((800 - y) * 1.5f) - 1); };
    const struct {
        float x, y;
        Color4B expected;
    } probes[] = {
        {240, 300, {255, 120, 0, 255}}, // inside the clip
        {70, 650, {30, 30, 90, 255}},   // outside it
        {430, 90, {30, 30, 90, 255}},   // beside its lower corner
        {380, 700, {15, 143, 45, 255}}, // the half-green box over the background
    };
    for (const auto& p : probes) EXPECT_TRUE(near(atDesign(p.x, p.y), p.expected, kTolerance)) << p.x << "," << p.y;
}

// A sheet's pixels stay until both renderers hold the picture, and go then.
TEST_F(GlesMatchesSoftwareTest, ASheetDrawnByBothRenderersIsLetGoOnce) {
    ASSERT_TRUE(stage::SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cut.plist", "sheets/cut.png"));
    stage::Texture* sheet = stage::SpriteFrameCache::instance().sheetTexture("sheets/cut.plist");
    ASSERT_NE(sheet, nullptr);
    stage::Scene* scene = runScene();
    stage::Sprite* s = stage::Sprite::createWithFrameName("cut.png");
    s->setAnchorPoint({0, 0}); // on whole pixels, where both renderers cover the same ones
    s->setScale(3);
    s->setPosition(240, 400);
    scene->addChild(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(differingPixels("sheet-both-renderers"), 0);
        EXPECT_FALSE(sheet->hasPixels());
        EXPECT_TRUE(sheet->isResident());
    }
}

TEST_F(GlesMatchesSoftwareTest, TexturesUploadOnceAndBatchesShareThem) {
    stage::Scene* scene = runScene();
    for (int i = 0; i < 50; ++i) {
        stage::Sprite* s = stage::Sprite::create("checker.png");
        s->setPosition(20.0f + 8 * i, 400);
        scene->addChild(s);
    }
    gles_->beginFrame(480, 800);
    stage::Director::instance().render(*gles_);
    gles_->endFrame();
    EXPECT_EQ(gles_->drawCalls(), 1) << "fifty sprites of one texture are one batch";
    EXPECT_EQ(gles_->triangles(), 100);
}

} // namespace
} // namespace rendertest
