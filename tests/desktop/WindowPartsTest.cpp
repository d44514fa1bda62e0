// The window's pure parts: where the design area sits in a window of any shape and how a click
// there becomes a design point, the first window size, the title, and the frame comparison that
// lets a still screen skip drawing.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/window/FrameRecorder.h"
#include "desktop/window/Letterbox.h"
#include "desktop/window/WindowTitle.h"
#include "stage/render/Image.h"
#include "stage/render/Texture.h"

using kav::desktop::FrameRecorder;
using kav::desktop::Letterbox;

namespace {

const stage::Size kDesign{480, 800};

TEST(Letterbox, KeepsTheDesignShapeWithBarsOnTheFreeSides) {
    struct Case {
        int w, h;
        Letterbox expected;
    };
    const Case cases[] = {
        {480, 800, {0, 0, 480, 800}},    {960, 1600, {0, 0, 960, 1600}},
        {800, 600, {220, 0, 360, 600}},  // wide window: bars left and right
        {480, 1000, {0, 100, 480, 800}}, // tall window: bars above and below
        {241, 800, {0, 199, 241, 402}},  {1, 1, {0, 0, 1, 1}},
        {0, -5, {0, 0, 1, 1}}, // a window reported as empty still gives an area
    };
    for (const Case& c : cases) {
        Letterbox b = Letterbox::fit(kDesign, c.w, c.h);
        EXPECT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, ClicksMapThroughTheBars) {
    // 800 × 600: the area is 360 × 600 from x = 220, 0.75 pixels a point.
    Letterbox b = Letterbox::fit(kDesign, 800, 600);
    struct Case {
        int px, py;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {220, 0, 0.67f, 799.33f, true},     // the area's top left pixel
        {579, 599, 479.33f, 0.67f, true},   // its bottom right pixel
        {400, 300, 240.67f, 399.33f, true}, // the middle
        {100, 300, 0.0f, 399.33f, false},   // in the left bar: the nearest edge
        {700, 300, 480.0f, 399.33f, false}, // in the right bar
    };
    for (const Case& c : cases) {
        stage::Vec2 p = b.toDesign(kDesign, c.px, c.py);
        EXPECT_NEAR(p.x, c.x, 0.01) << c.px << "," << c.py;
        EXPECT_NEAR(p.y, c.y, 0.01) << c.px << "," << c.py;
        EXPECT_EQ(b.contains(c.px, c.py), c.inside) << c.px << "," << c.py;
    }
}

TEST(Letterbox, FirstWindowSizeIsTheDesignSizeWhereTheScreenAllows) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {
        {1920, 1040, 480, 800}, {480, 800, 480, 800}, {1024, 720, 432, 720}, // too low: the largest of the same shape
        {400, 1000, 400, 667},                                               // too narrow
        {0, 0, 480, 800},                                                    // unknown screen
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        kav::desktop::initialWindowSize(kDesign, c.usableW, c.usableH, &w, &h);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    }
}

TEST(WindowTitle, NamesTheCharacterOnceKnown) {
    EXPECT_EQ(kav::desktop::windowTitle(""), "kav");
    EXPECT_EQ(kav::desktop::windowTitle("GoldHawk"), "GoldHawk - kav");
    EXPECT_EQ(kav::desktop::windowTitle("Gold\nHawk\t"), "GoldHawk - kav");
    EXPECT_EQ(kav::desktop::windowTitle("\x01\x7f"), "kav");
}

// A white texture; the caller owns one reference (the autorelease pool holds none).
stage::Texture* plainTexture(int w, int h) {
    stage::Texture* t = stage::Texture::createFromImage(stage::Image::filled(w, h, {255, 255, 255, 255}));
    t->retain();
    stage::AutoreleasePool::current().drain();
    return t;
}

struct Quad {
    stage::Vertex v[4];
    int i[6] = {0, 1, 2, 2, 1, 3};
    explicit Quad(float x, float y = 0, stage::Color4B color = {255, 255, 255, 255}) {
        for (int k = 0; k < 4; ++k) {
            v[k].position = {x + (k & 1) * 10.0f, y + (k >> 1) * 10.0f};
            v[k].color = color;
            v[k].uv = {static_cast<float>(k & 1), static_cast<float>(k >> 1)};
        }
    }
    void draw(FrameRecorder& r, const stage::Texture* t) const { r.drawTriangles(t, v, 4, i, 6); }
};

// Records one frame with `draw` and says whether it differs from the frame before.
template <class F>
bool frameChanged(FrameRecorder& r, F draw) {
    r.beginFrame();
    draw();
    return r.changed();
}

TEST(FrameRecorder, OnlyAnIdenticalFrameCountsAsUnchanged) {
    stage::Texture* a = plainTexture(4, 4);
    stage::Texture* b = plainTexture(4, 4);
    const stage::Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    auto base = [&](FrameRecorder& r) {
        Quad(0).draw(r, a);
        r.beginClip();
        Quad(5).draw(r, nullptr);
        r.endClip({square}, false);
    };
    struct Case {
        const char* what;
        std::function<void(FrameRecorder&)> draw;
        bool changed;
    };
    const Case cases[] = {
        {"the same calls", base, false},
        {"a quad moved by a hundredth",
         [&](FrameRecorder& r) {
             Quad(0.01f).draw(r, a);
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, false);
         },
         true},
        {"another colour",
         [&](FrameRecorder& r) {
             Quad(0, 0, {255, 255, 255, 254}).draw(r, a);
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, false);
         },
         true},
        {"another texture, same geometry",
         [&](FrameRecorder& r) {
             Quad(0).draw(r, b);
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, false);
         },
         true},
        {"the clip inverted",
         [&](FrameRecorder& r) {
             Quad(0).draw(r, a);
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, true);
         },
         true},
        {"one draw fewer",
         [&](FrameRecorder& r) {
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, false);
         },
         true},
        {"the same quads split into two calls instead of one",
         [&](FrameRecorder& r) {
             Quad(0).draw(r, a);
             r.beginClip();
             Quad(5).draw(r, nullptr);
             r.endClip({square}, false);
             Quad(5).draw(r, nullptr);
         },
         true},
    };
    for (const Case& c : cases) {
        FrameRecorder r;
        EXPECT_TRUE(frameChanged(r, [&] { base(r); })) << "the first frame is always drawn";
        EXPECT_EQ(frameChanged(r, [&] { c.draw(r); }), c.changed) << c.what;
        // And back again: a change is a change in both directions.
        EXPECT_EQ(frameChanged(r, [&] { base(r); }), c.changed) << c.what << ", back";
    }
    a->release();
    b->release();
}

// A label whose text changes makes a new texture of the same size while the old one goes: the old
// one stays retained by the recorder, so the new one cannot take its address and pass as the same.
TEST(FrameRecorder, AReplacedTextureOfTheSameSizeIsAChange) {
    FrameRecorder r;
    for (int frame = 0; frame < 50; ++frame) {
        stage::Texture* t = plainTexture(8, 8);
        bool changed = frameChanged(r, [&] { Quad(0).draw(r, t); });
        t->release();
        EXPECT_TRUE(changed) << "frame " << frame;
    }
}

TEST(FrameRecorder, ReplaysWhatItRecorded) {
    FrameRecorder r;
    r.beginFrame();
    Quad(0).draw(r, nullptr);
    r.beginClip();
    Quad(1).draw(r, nullptr);
    Quad(2).draw(r, nullptr);
    r.endClip({{{0, 0}, {1, 0}, {1, 1}}}, false);
    stage::NullRenderer out;
    r.replay(out);
    EXPECT_EQ(out.triangles, 6);
    EXPECT_EQ(out.clips, 1);
}

} // namespace
