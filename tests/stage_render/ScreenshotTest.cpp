// A small scene drawn on the software canvas shows what was drawn: colour layer, sprites (plain,
// flipped, faded, inside a rotated and scaled parent) and the PNG written from it.
#include <SDL_image.h>

#include "RenderFixture.h"
#include "stage/render/SdlRenderer.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::ColorLayer;
using stage::Node;
using stage::Sprite;

// Each test builds a scene with runScene, draws it on the 480 × 800 software canvas and reads
// single pixels back. The two-coloured picture gives away a flip or a turn, which a plain one
// would hide.
class ScreenshotTest : public RenderTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: it makes the temporary asset folder that writePng
        // writes into.
        RenderTest::SetUp();
        // 20 × 10: left half red, right half green.
        writePng("half.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; });
    }
};

TEST_F(ScreenshotTest, PixelsShowTheSceneAsDrawn) {
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 0, 255, 255}));

    Sprite* plain = Sprite::create("half.png");
    ASSERT_NE(plain, nullptr);
    plain->setPosition(100, 700); // covers x 90..110, y 695..705
    scene->addChild(plain);

    Sprite* flipped = Sprite::create("half.png");
    flipped->setFlipX(true);
    flipped->setPosition(200, 700);
    scene->addChild(flipped);

    Sprite* faded = Sprite::create("half.png");
    // Blended over the blue layer, red gives 255 × 128/255 = 128 and leaves 255 × 127/255 = 127 of
    // the blue, hence the probes' (128, 0, 127).
    faded->setOpacity(128);
    faded->setPosition(300, 700);
    scene->addChild(faded);

    // A parent turned 90° clockwise and scaled 2: the child's left (red) half ends up on top.
    Node* turned = Node::create();
    turned->setPosition(240, 400);
    turned->setRotation(90);
    turned->setScale(2);
    Sprite* child = Sprite::create("half.png");
    turned->addChild(child); // centred on the parent's origin: 40 × 20 after scaling, then upright 20 × 40
    scene->addChild(turned);

    Sprite* hidden = Sprite::create("half.png");
    hidden->setPosition(400, 700);
    hidden->setVisible(false);
    scene->addChild(hidden);

    // Draws the running scene straight away; no further main loop frame is needed for nodes added
    // since runScene.
    shoot();
    struct Probe {
        float x, y;
        Color4B expected;
        int tolerance;
        const char* what;
    };
    // A probe at x reads the pixel spanning x to x + 1, so with the plain sprite over 90..110, 89
    // is the last column before it and 110 the first after it; likewise y 705 is the first row
    // above. Only the blended colours get a tolerance, for rounding.
    const Probe probes[] = {
        {20, 20, kBlue, 0, "colour layer"},
        {95, 700, kRed, 0, "sprite left half"},
        {105, 700, kGreen, 0, "sprite right half"},
        {89, 700, kBlue, 0, "left of the sprite"},
        {110, 700, kBlue, 0, "right of the sprite"},
        {100, 705, kBlue, 0, "above the sprite"},
        {195, 700, kGreen, 0, "flipped: left half green"},
        {205, 700, kRed, 0, "flipped: right half red"},
        {295, 700, {128, 0, 127, 255}, 1, "half opacity red over blue"},
        {305, 700, {0, 128, 127, 255}, 1, "half opacity green over blue"},
        {240, 410, kRed, 0, "rotated child: red half on top"},
        {240, 390, kGreen, 0, "rotated child: green half below"},
        {240, 419, kRed, 0, "rotated child reaches 20 points up"},
        {240, 421, kBlue, 0, "and no further"},
        {251, 400, kBlue, 0, "rotated child is 20 points wide"},
        {400, 700, kBlue, 0, "hidden sprite"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(at(p.x, p.y), p.expected, p.tolerance)) << p.what;
}

TEST_F(ScreenshotTest, TurnedSpritesKeepTheirPicture) {
    // The red half of the picture (its left) ends up where the turn takes it.
    struct Case {
        float degrees;
        float redX, redY, greenX, greenY;
    };
    // Angles run clockwise about the centre (240, 400). Each probe lies 5 points from it, in the
    // middle of a 10-point half: unturned, red spans x 230..240 and is read at 235; at 90° it
    // spans y 400..410 and is read at 405.
    const Case cases[] = {
        {0, 235, 400, 245, 400},
        {90, 240, 405, 240, 395},
        {180, 245, 400, 235, 400},
        {270, 240, 395, 240, 405},
    };
    for (const Case& c : cases) {
        // Drops the scene of the case before, so that each angle is drawn alone.
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        Sprite* s = Sprite::create("half.png");
        s->setPosition(240, 400);
        s->setRotation(c.degrees);
        scene->addChild(s);
        shoot();
        EXPECT_TRUE(near(at(c.redX, c.redY), kRed)) << c.degrees << "°";
        EXPECT_TRUE(near(at(c.greenX, c.greenY), kGreen)) << c.degrees << "°";
    }
}

TEST_F(ScreenshotTest, AFractionalPositionNeverStretchesAPictureByAPixel) {
    // Columns red, green, blue, green, red: stretched by one pixel, one column would show twice.
    const Color4B columns[5] = {kRed, kGreen, kBlue, kGreen, kRed};
    writePng("stripes.png", 5, 2, [&](int x, int) { return columns[x]; });
    // The three positions are a whole one, one that rounds down and one that rounds up.
    for (float x : {100.0f, 100.4f, 100.6f}) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        Sprite* s = Sprite::create("stripes.png");
        s->setAnchorPoint({0, 0});
        s->setPosition(x, 400);
        scene->addChild(s);
        shoot();
        // The left edge is expected on the nearest whole pixel: 100.0 and 100.4 give 100, 100.6
        // gives 101.
        int first = static_cast<int>(std::lround(x));
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(near(at(float(first + k), 400), columns[k])) << x << " column " << k;
        // The sixth column must be background; a picture drawn six pixels wide would colour it.
        EXPECT_TRUE(near(at(float(first + 5), 400), kBlack)) << x;
    }
}

TEST_F(ScreenshotTest, ColourTintsTheSpriteAndCascadesWhenAsked) {
    stage::Scene* scene = runScene();
    writePng("white.png", 10, 10, [](int, int) { return kWhite; });
    Sprite* tinted = Sprite::create("white.png");
    // The tint multiplies the channels: white times (255, 255, 0) loses its blue and comes out
    // yellow.
    tinted->setColor({255, 255, 0});
    tinted->setPosition(50, 50);
    scene->addChild(tinted);

    Node* parent = Node::create();
    // The child keeps its own full opacity, so only the parent's 0 passed down can hide it;
    // without the cascade the probe at (150, 50) would find white.
    parent->setCascadeOpacity(true);
    parent->setOpacity(0);
    Sprite* inherited = Sprite::create("white.png");
    inherited->setPosition(150, 50);
    parent->addChild(inherited);
    scene->addChild(parent);

    shoot();
    EXPECT_TRUE(near(at(50, 50), kYellow));
    EXPECT_TRUE(near(at(150, 50), kBlack));
}

TEST_F(ScreenshotTest, CanvasStretchesTheDesignArea) {
    stage::Scene* scene = runScene();
    Sprite* s = Sprite::create("half.png");
    s->setAnchorPoint({0, 0});
    s->setPosition(0, 0);
    scene->addChild(s);
    // At half scale the 20 × 10 sprite covers columns 0..9 and rows 395..399. Design (5, 5) falls
    // at 2.5 across and 400 - 2.5 = 397.5 down, which is pixel (2, 397).
    stage::OffscreenCanvas small(240, 400); // half the design size each way
    small.render(stage::Director::instance());
    EXPECT_TRUE(near(small.pixel(2, 397), kRed));    // design (5, 5)
    EXPECT_TRUE(near(small.pixel(7, 397), kGreen));  // design (15, 5)
    EXPECT_TRUE(near(small.pixel(12, 397), kBlack)); // design (25, 5)
    EXPECT_TRUE(near(small.pixel(2, 392), kBlack));  // design (5, 15)
}

TEST_F(ScreenshotTest, SavedPngIsTheCanvas) {
    stage::Scene* scene = runScene();
    scene->addChild(ColorLayer::create({0, 255, 0, 255}));
    Sprite* s = Sprite::create("half.png");
    s->setPosition(100, 700);
    scene->addChild(s);
    shoot();
    // Nothing here creates the shots folder, so savePng has to make it.
    std::string path = root_ + "/shots/frame.png";
    std::string error;
    ASSERT_TRUE(canvas_.savePng(path, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 480);
    EXPECT_EQ(loaded->h, 800);
    // The loaded surface may have another pixel layout; converting it puts the bytes in the order
    // r, g, b, a that px reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto px = [&](int x, int y) {
        auto* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // Rows count from the top here: the sprite at design y 695..705 fills rows 95..104.
    EXPECT_TRUE(near(px(95, 100), kRed));
    EXPECT_TRUE(near(px(10, 10), kGreen));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

TEST_F(ScreenshotTest, JpegPicturesLoad) {
    // Full-screen backgrounds ship as JPEG.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SaveJPG(s, (root_ + "/bg.jpg").c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    Sprite* bg = Sprite::create("bg.jpg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->contentSize(), stage::Size(16, 8));
    // JPEG is lossy, so the green may come back slightly off; the pixel is read from the texture
    // itself, without drawing.
    EXPECT_TRUE(near(bg->texture()->pixel(8, 4), kGreen, 8));
}

TEST_F(ScreenshotTest, MissingPictureGivesNullAndALogLine) {
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_TRUE(logged("nope.png"));
    // A name that climbs out of the asset folder must give null as well.
    EXPECT_EQ(Sprite::create("../outside.png"), nullptr);
}

TEST_F(ScreenshotTest, TexturesOutliveTheirRendererSafely) {
    stage::Scene* scene = runScene();
    Sprite* s = Sprite::create("half.png");
    s->setPosition(100, 700);
    scene->addChild(s);
    {
        // The inner scope destroys this canvas and its renderer while the scene's sprite still
        // holds the texture, so the second canvas has to draw from a texture that has outlived a
        // renderer.
        stage::OffscreenCanvas first;
        first.render(stage::Director::instance());
        EXPECT_TRUE(near(first.pixel(95, 100), kRed));
    }
    // The texture made for the first canvas's renderer is gone with it; the next one makes its own.
    stage::OffscreenCanvas second;
    second.render(stage::Director::instance());
    EXPECT_TRUE(near(second.pixel(95, 100), kRed));
}

} // namespace
} // namespace rendertest
