// The renderer's shortcuts draw what the long way would, and no worse:
//  - a clip to an upright rectangle on whole pixels, drawn straight through a scissor, shows
//    exactly the unclipped drawing inside the rectangle and leaves everything outside it as it
//    was (the layer it replaces copied the clipped pixels through triangles, which SDL resamples:
//    a row doubled here and there);
//  - any other clip still takes the layer, with the same pixels as before;
//  - an opaque picture copied without blending gives the blended pixels.
#include <SDL.h>

#include <functional>

#include "RenderFixture.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/render/SdlRenderer.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/ScrollView.h"

namespace rendertest {
namespace {

using stage::ClippingNode;
using stage::ColorLayer;
using stage::DrawNode;
using stage::Node;
using stage::Sprite;
using stage::Vec2;

DrawNode* polygonStencil(std::vector<Vec2> corners) {
    DrawNode* d = DrawNode::create();
    d->drawPolygon(corners.data(), static_cast<int>(corners.size()), {1, 1, 1, 1}, 0, {1, 1, 1, 1});
    return d;
}

// A clipping node to the design rectangle (x0, y0) – (x1, y1).
ClippingNode* clipTo(float x0, float y0, float x1, float y1) {
    return ClippingNode::create(polygonStencil({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
}

// How the clipped part of a case is put in the scene.
enum class Clip { On, Off, Absent };

// One pixel picture of the canvas, top row first.
using Picture = std::vector<Color4B>;

struct Difference {
    long pixels = 0;    // pixels that differ at all
    int largest = 0;    // the largest difference in one channel
    int x = -1, y = -1; // the first pixel that differs (canvas, top left)
};

Difference compare(const Picture& a, const Picture& b, const std::function<bool(int, int)>& where) {
    Difference d;
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 480; ++x) {
            if (!where(x, y)) continue;
            const Color4B p = a[static_cast<size_t>(y * 480 + x)], q = b[static_cast<size_t>(y * 480 + x)];
            const int most =
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            if (most == 0) continue;
            if (d.pixels++ == 0) d.x = x, d.y = y;
            d.largest = std::max(d.largest, most);
        }
    }
    return d;
}

std::ostream& operator<<(std::ostream& os, const Difference& d) {
    return os << d.pixels << " pixels differ (by up to " << d.largest << "), the first at (" << d.x << ", " << d.y
              << ")";
}

class ShortcutsMatchTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // An opaque ground, a picture with see-through and half-see-through parts, and stripes
        // one pixel high that show any row doubled or lost.
        writePng("ground.png", 24, 40, [](int x, int y) {
            return Color4B{uint8_t(180 + x), uint8_t(140 + y), 90, 255};
        });
        writePng("plain.png", 24, 40, [](int, int) { return Color4B{200, 170, 90, 255}; });
        writePng("panel.png", 30, 30, [](int x, int y) {
            if (x < 3 || y < 3) return Color4B{90, 60, 30, 255};
            return Color4B{uint8_t(8 * x), 120, uint8_t(8 * y), uint8_t(8 * x)};
        });
        writePng("rows.png", 40, 60, [](int x, int y) {
            return y % 2 ? Color4B{255, uint8_t(4 * x), 0, 255} : Color4B{0, 90, uint8_t(200 + y / 2), 255};
        });
    }

    Picture grab() const {
        Picture p(480 * 800);
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 480; ++x) p[static_cast<size_t>(y * 480 + x)] = canvas_.pixel(x, y);
        }
        return p;
    }
    // The running scene drawn with the shortcuts on or off.
    Picture draw(bool shortcuts) {
        canvas_.renderer().setShortcuts(shortcuts);
        shoot();
        Picture p = grab();
        canvas_.renderer().setShortcuts(true);
        return p;
    }
    // A scene of the background and, over it, what `build` adds with the clip as asked.
    Picture drawScene(const std::function<void(Node*, Clip)>& build, Clip clip, bool shortcuts = true) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        Sprite* ground = Sprite::create(ground_);
        ground->setPosition(240, 400);
        ground->setScaleX(20);
        ground->setScaleY(20);
        scene->addChild(ground);
        build(scene, clip);
        stage::Director::instance().mainLoop(1.0 / 60);
        return draw(shortcuts);
    }
    // The full-screen picture under every scene (24 x 40 stretched 20 times).
    std::string ground_ = "ground.png";
};

// Content that shows any fault of a clip: stripes at a half-point place, a see-through panel
// stretched over the edge, a see-through colour and text.
Node* content(float x, float y) {
    Node* n = Node::create();
    Sprite* rows = Sprite::create("rows.png");
    rows->setPosition(x + 0.5f, y + 0.5f);
    n->addChild(rows);
    Sprite* panel = Sprite::create("panel.png");
    panel->setPosition(x + 60, y - 10);
    panel->setScale(3.3f);
    n->addChild(panel);
    ColorLayer* tint = ColorLayer::create({20, 200, 120, 90}, 120, 50);
    tint->setPosition(x - 90, y - 90);
    n->addChild(tint);
    stage::Label* label = stage::Label::create("Clipped 金币", "DroidSansFallback", 26);
    label->setPosition(x, y + 45);
    label->setColor({250, 250, 200});
    n->addChild(label);
    return n;
}

TEST_F(ShortcutsMatchTest, AnUprightRectangleClipShowsTheUnclippedPixelsInsideAndNothingOutside) {
    struct Case {
        const char* name;
        std::function<void(Node*, Clip)> build;
        // The clip's rectangle in canvas pixels (origin top left): [x0, x1) × [y0, y1).
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"a clipping node with a rectangle stencil",
         [](Node* scene, Clip clip) {
             if (clip == Clip::Absent) return;
             Node* holder = clip == Clip::On ? clipTo(100, 300, 300, 500) : Node::create();
             holder->addChild(content(150, 400));
             scene->addChild(holder);
         },
         100, 300, 300, 500},
        {"a scroll view moved by a fraction of a point",
         [](Node* scene, Clip clip) {
             if (clip == Clip::Absent) return;
             stage::ScrollView* view = stage::ScrollView::create({380, 580});
             view->setPosition(55, 120);
             view->setClipsToView(clip == Clip::On);
             view->container()->setContentSize({380, 900});
             view->container()->addChild(content(190, 560));
             view->container()->addChild(content(150, 330));
             view->container()->addChild(content(20, 790));
             view->setContentOffset({0, -203.25f});
             scene->addChild(view);
         },
         55, 100, 435, 680},
        {"nested rectangles clip to their intersection",
         [](Node* scene, Clip clip) {
             if (clip == Clip::Absent) return;
             Node* outer = clip == Clip::On ? clipTo(60, 200, 260, 600) : Node::create();
             Node* inner = clip == Clip::On ? clipTo(120, 380, 420, 460) : Node::create();
             inner->addChild(content(170, 420));
             outer->addChild(inner);
             scene->addChild(outer);
         },
         120, 340, 260, 420},
        {"a rectangle reaching past the screen's edge",
         [](Node* scene, Clip clip) {
             if (clip == Clip::Absent) return;
             Node* holder = clip == Clip::On ? clipTo(-40, 700, 200, 900) : Node::create();
             holder->addChild(content(60, 760));
             scene->addChild(holder);
         },
         0, 0, 200, 100},
        {"a layer clip (a triangle) inside a rectangle",
         [](Node* scene, Clip clip) {
             if (clip == Clip::Absent) return;
             Node* outer = clip == Clip::On ? clipTo(80, 250, 330, 520) : Node::create();
             ClippingNode* triangle = ClippingNode::create(polygonStencil({{40, 240}, {400, 300}, {140, 560}}));
             triangle->addChild(content(160, 390));
             outer->addChild(triangle);
             scene->addChild(outer);
         },
         80, 280, 330, 550},
    };
    for (const Case& c : cases) {
        const Picture clipped = drawScene(c.build, Clip::On);
        const Picture unclipped = drawScene(c.build, Clip::Off);
        const Picture without = drawScene(c.build, Clip::Absent);
        auto inside = [&c](int x, int y) { return x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1; };
        // The content reaches both sides of every edge: a clip that keeps nothing, or everything,
        // cannot pass.
        EXPECT_GT(compare(unclipped, without, inside).pixels, 0) << c.name;
        EXPECT_GT(compare(unclipped, without, [&](int x, int y) { return !inside(x, y); }).pixels, 0) << c.name;
        EXPECT_EQ(compare(clipped, unclipped, inside).pixels, 0)
            << c.name << ", inside: " << compare(clipped, unclipped, inside);
        const Difference outside = compare(clipped, without, [&](int x, int y) { return !inside(x, y); });
        EXPECT_EQ(outside.pixels, 0) << c.name << ", outside: " << outside;
    }
}

TEST_F(ShortcutsMatchTest, ClipsThatAreNoUprightRectangleOnWholePixelsKeepTheLayer) {
    struct Case {
        const char* name;
        std::function<Node*()> clip;
    };
    const Case cases[] = {
        {"a rectangle off whole pixels", [] { return clipTo(100.5f, 300, 300, 500.25f); }},
        {"a turned rectangle",
         [] {
             ClippingNode* n = clipTo(100, 300, 300, 500);
             n->setRotation(10);
             return n;
         }},
        {"an inverted rectangle",
         [] {
             ClippingNode* n = clipTo(100, 300, 300, 500);
             n->setInverted(true);
             return n;
         }},
        {"two rectangles",
         [] {
             DrawNode* d = polygonStencil({{100, 300}, {200, 300}, {200, 400}, {100, 400}});
             const Vec2 second[4] = {{220, 420}, {300, 420}, {300, 500}, {220, 500}};
             d->drawPolygon(second, 4, {1, 1, 1, 1}, 0, {1, 1, 1, 1});
             return static_cast<Node*>(ClippingNode::create(d));
         }},
    };
    for (const Case& c : cases) {
        auto build = [&c](Node* scene, Clip) {
            Node* holder = c.clip();
            holder->addChild(content(150, 400));
            scene->addChild(holder);
        };
        const Picture shortcut = drawScene(build, Clip::On, true);
        const Picture longWay = drawScene(build, Clip::On, false);
        EXPECT_EQ(compare(shortcut, longWay, [](int, int) { return true; }).pixels, 0) << c.name;
    }
}

TEST_F(ShortcutsMatchTest, AnEmptyRectangleShowsNothingAndTheNextClipIsWhole) {
    const Picture drawn = drawScene(
        [](Node* scene, Clip) {
            // Nothing shows in a rectangle of no width, not even through a clip nested in it.
            Node* empty = clipTo(200, 300, 200, 500);
            empty->addChild(content(200, 400));
            Node* nested = clipTo(0, 0, 480, 800);
            nested->addChild(content(200, 300));
            empty->addChild(nested);
            scene->addChild(empty);
            // A clip after it is not cut by it.
            Node* after = clipTo(0, 0, 480, 800);
            after->addChild(content(300, 600));
            scene->addChild(after);
        },
        Clip::On);
    const Picture afterOnly = drawScene([](Node* scene, Clip) { scene->addChild(content(300, 600)); }, Clip::On);
    const Picture nothing = drawScene([](Node*, Clip) {}, Clip::On);
    EXPECT_EQ(compare(drawn, afterOnly, [](int, int) { return true; }).pixels, 0);
    EXPECT_GT(compare(afterOnly, nothing, [](int, int) { return true; }).pixels, 0);
}

TEST_F(ShortcutsMatchTest, AFrameDrawnWithinSomePixelsClipsStraightWithinThem) {
    // The window draws again only where something changed: a clip drawn straight stays within
    // those pixels too, and they end as the whole frame drawn the long way. (A ground of one
    // colour: SDL's clipping moves the texel boundaries of a stretched copy across those pixels.)
    ground_ = "plain.png";
    auto build = [](Node* scene, Clip) {
        Node* holder = clipTo(100, 300, 300, 500);
        holder->addChild(content(150, 400));
        scene->addChild(holder);
    };
    const Picture longWay = drawScene(build, Clip::On, false);
    const Picture whole = drawScene(build, Clip::On, true);
    // Over a canvas of another picture, only the pixels [150, 350) × [250, 450) drawn again.
    canvas_.renderer().beginFrame({255, 0, 255, 255});
    canvas_.renderer().endFrame();
    canvas_.renderer().beginFrameIn(150, 250, 200, 200);
    stage::Director::instance().render(canvas_.renderer());
    canvas_.renderer().endFrame();
    SDL_RenderPresent(canvas_.renderer().sdlRenderer());
    const Picture partial = grab();
    auto within = [](int x, int y) { return x >= 150 && x < 350 && y >= 250 && y < 450; };
    EXPECT_EQ(compare(partial, whole, within).pixels, 0) << compare(partial, whole, within);
    const Difference outside =
        compare(partial, Picture(480 * 800, Color4B{255, 0, 255, 255}), [&](int x, int y) { return !within(x, y); });
    EXPECT_EQ(outside.pixels, 0) << outside;
    // Outside the clip's rectangle the long way and the straight one agree exactly.
    auto outsideClip = [](int x, int y) { return !(x >= 100 && x < 300 && y >= 300 && y < 500); };
    EXPECT_EQ(compare(whole, longWay, outsideClip).pixels, 0);
}

TEST_F(ShortcutsMatchTest, WhereAPictureIsOpaqueIsFoundOnceWithItsPixels) {
    // A sheet: an opaque block at (4, 4) 20 x 12 with one see-through pixel at (10, 9), see-through
    // elsewhere, and a run of opaque pixels too short to be kept.
    writePng("sheet.png", 40, 24, [](int x, int y) {
        if (x == 10 && y == 9) return Color4B{9, 9, 9, 254};
        if (x >= 4 && x < 24 && y >= 4 && y < 16) return Color4B{200, 10, 10, 255};
        if (y == 20 && x >= 30 && x < 30 + stage::OpaqueRuns::kShortestRun - 1) return Color4B{0, 0, 0, 255};
        return Color4B{0, 0, 0, 0};
    });
    struct Case {
        const char* name;
        int x, y, w, h;
        bool opaque;
    };
    const Case cases[] = {
        {"the block above the see-through pixel", 4, 4, 20, 5, true},
        {"the block right of it", 11, 4, 13, 12, true},
        {"the block with it", 4, 4, 20, 12, false},
        {"one pixel past the block", 4, 4, 21, 5, false},
        {"above the block", 4, 3, 20, 2, false},
        {"a run too short to be kept", 30, 20, 5, 1, false},
        {"nothing", 5, 5, 0, 3, false},
        {"outside the picture", 30, 20, 20, 1, false},
    };
    stage::RefPtr<stage::Texture> now(stage::Texture::createFromFile("sheet.png"));
    stage::RefPtr<stage::Texture> later(stage::Texture::createDeferred("sheet.png"));
    ASSERT_TRUE(now && later);
    EXPECT_FALSE(later->opaqueIn(4, 4, 20, 5)) << "known before the pixels are";
    later->image();
    for (const Case& c : cases) {
        EXPECT_EQ(now->opaqueIn(c.x, c.y, c.w, c.h), c.opaque) << c.name;
        EXPECT_EQ(later->opaqueIn(c.x, c.y, c.w, c.h), c.opaque) << c.name;
    }
    // Known still once the renderer holds the picture and the pixels went.
    stage::Scene* scene = runScene();
    scene->addChild(Sprite::createWithTexture(now.get()));
    shoot();
    EXPECT_FALSE(now->hasPixels());
    EXPECT_TRUE(now->opaqueIn(4, 4, 20, 5));
    // Text and other pictures made in memory are not searched.
    stage::Image solid = stage::Image::filled(30, 30, {1, 2, 3, 255});
    stage::RefPtr<stage::Texture> made(stage::Texture::createFromImage(solid));
    EXPECT_FALSE(made->opaqueIn(0, 0, 30, 30));
}

TEST_F(ShortcutsMatchTest, OpaquePicturesCopiedWithoutBlendingGiveTheBlendedPixels) {
    // A sheet with an opaque frame beside a see-through one, and a picture opaque throughout.
    writePng("frames.png", 64, 32, [](int x, int y) {
        if (x < 32) return Color4B{uint8_t(7 * x), uint8_t(255 - 7 * y), uint8_t(3 * (x + y)), 255};
        return Color4B{uint8_t(5 * x), 90, uint8_t(7 * y), uint8_t(8 * (x - 32))};
    });
    struct Case {
        const char* name;
        std::function<Node*()> make;
    };
    auto frame = [](bool opaque) {
        stage::Texture* t = stage::TextureCache::instance().textureForFile("frames.png");
        return Sprite::createWithTexture(t, stage::Rect(opaque ? 0 : 32, 0, 32, 32));
    };
    const Case cases[] = {
        {"one texel a pixel", [] { return static_cast<Node*>(Sprite::create("rows.png")); }},
        {"stretched",
         [] {
             Sprite* s = Sprite::create("ground.png");
             s->setScaleX(7.3f);
             s->setScaleY(4.1f);
             return static_cast<Node*>(s);
         }},
        {"an opaque frame of a sheet, stretched",
         [&frame] {
             Sprite* s = frame(true);
             s->setScale(5.5f);
             return static_cast<Node*>(s);
         }},
        {"a see-through frame of the same sheet",
         [&frame] {
             Sprite* s = frame(false);
             s->setScale(5.5f);
             return static_cast<Node*>(s);
         }},
        {"faded",
         [] {
             Sprite* s = Sprite::create("ground.png");
             s->setScale(6);
             s->setOpacity(140);
             return static_cast<Node*>(s);
         }},
        {"tinted",
         [] {
             Sprite* s = Sprite::create("ground.png");
             s->setScale(6);
             s->setColor({200, 100, 255});
             return static_cast<Node*>(s);
         }},
        {"mirrored",
         [] {
             Sprite* s = Sprite::create("ground.png");
             s->setScale(6);
             s->setFlipX(true);
             return static_cast<Node*>(s);
         }},
    };
    for (const Case& c : cases) {
        auto build = [&c](Node* scene, Clip) {
            // Over see-through colour, so that a blend that was wrongly skipped shows.
            scene->addChild(ColorLayer::create({0, 60, 200, 120}, 300, 500));
            Node* n = c.make();
            n->setPosition(190.5f, 330.5f);
            scene->addChild(n);
        };
        const Picture shortcut = drawScene(build, Clip::On, true);
        const Picture longWay = drawScene(build, Clip::On, false);
        const Difference d = compare(shortcut, longWay, [](int, int) { return true; });
        EXPECT_EQ(d.pixels, 0) << c.name << ": " << d;
    }
}

} // namespace
} // namespace rendertest
