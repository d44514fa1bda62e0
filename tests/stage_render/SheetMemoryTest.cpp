// What sheets cost in memory: frames stored without their transparent border draw as the whole
// frame would, a picture's pixels are held in one place at a time, sheets can be let go, and the
// picture loader decodes ahead of use.
#include <memory>

#include "RenderFixture.h"
#include "stage/render/PictureLoader.h"
#include "stage/sprite/SheetList.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::PictureLoader;
using stage::Sprite;
using stage::SpriteFrameCache;
using stage::Texture;
using stage::TextureCache;

// A 16 x 16 frame, transparent but for a red 4 x 6 block at (3, 2) from the top left with one
// blue pixel in its top left corner (so that flips show).
Color4B wholeFrame(int x, int y) {
    if (x == 3 && y == 2) return kBlue;
    return x >= 3 && x < 7 && y >= 2 && y < 8 ? kRed : kNone;
}

class SheetMemoryTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The same frame twice: whole at (0, 0), and cut to its block at (20, 0).
        writePng("sheets/both.png", 24, 16, [](int x, int y) {
            if (x < 16) return wholeFrame(x, y);
            if (x >= 20) return wholeFrame(x - 20 + 3, y + 2);
            return kNone;
        });
        writeFile("sheets/both.plist", "stage-sheet 1\nframe whole.png 0 0 16 16\nframe cut.png 20 0 4 6 3 2 16 16\n");
        writePng("sheets/plain.png", 8, 8, [](int, int) { return kGreen; });
        writeFile("sheets/plain.plist", "stage-sheet 1\nframe plain.png 0 0 8 8\n");
        writePng("sheets/alone.png", 4, 4, [](int, int) { return kBlue; });
    }
    bool loadBoth() {
        return SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/both.plist", "sheets/both.png");
    }
    bool loadPlain() {
        return SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/plain.plist", "sheets/plain.png");
    }
};

TEST_F(SheetMemoryTest, ACutFrameDrawsAsTheWholeFrameWouldFlippedOrNot) {
    ASSERT_TRUE(loadBoth());
    struct Case {
        const char* name;
        bool flipX, flipY;
        float scale;
    };
    const Case cases[] = {{"upright", false, false, 1},
                          {"mirrored", true, false, 1},
                          {"upside down", false, true, 1},
                          {"both flips, twice the size", true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage::Scene* scene = runScene();
        Sprite* whole = Sprite::createWithFrameName("whole.png");
        Sprite* cut = Sprite::createWithFrameName("cut.png");
        ASSERT_TRUE(whole && cut);
        EXPECT_EQ(cut->contentSize(), stage::Size(16, 16)) << "a cut frame keeps its whole size";
        int n = 0;
        for (Sprite* s : {whole, cut}) {
            s->setAnchorPoint({0, 0});
            s->setPosition(100.0f + 100 * n++, 100);
            s->setFlipX(c.flipX);
            s->setFlipY(c.flipY);
            s->setScale(c.scale);
            scene->addChild(s);
        }
        shoot();
        int differing = 0, coloured = 0;
        for (int y = 0; y < 16 * c.scale; ++y) {
            for (int x = 0; x < 16 * c.scale; ++x) {
                const Color4B a = at(100.0f + x, 100.0f + y), b = at(200.0f + x, 100.0f + y);
                differing += !(a == b);
                coloured += !(a == kBlack);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(coloured, static_cast<int>(24 * c.scale * c.scale));
    }
}

TEST_F(SheetMemoryTest, CutFrameLinesMustFitTheirFrame) {
    struct Case {
        const char* line;
        bool kept;
    };
    const Case cases[] = {
        {"frame a.png 0 0 4 6 3 2 16 16", true},
        {"frame a.png 0 0 4 6 12 10 16 16", true}, // touching the frame's far corner
        {"frame a.png 0 0 4 6 13 2 16 16", false}, // sticks out on the right
        {"frame a.png 0 0 4 6 3 11 16 16", false}, // and below
        {"frame a.png 0 0 4 6 -1 2 16 16", false},
        {"frame a.png 0 0 4 6 3 2 16", false},
        {"frame a.png 0 0 4 6 3 2 16 16 1", false},
        {"frame a.png 0 0 4 6 3 2 2147483647 16", true},
        {"frame a.png 0 0 4 6 2147483647 0 16 16", false},
    };
    for (const Case& c : cases) {
        auto list = stage::parseSheetList(std::string("stage-sheet 1\n") + c.line + "\n");
        ASSERT_TRUE(list) << c.line;
        EXPECT_EQ(list->frames.size(), c.kept ? 1u : 0u) << c.line;
    }
    const stage::SheetEntry cut{"a.png", 1, 2, 4, 6, 3, 2, 16, 16};
    auto back = stage::parseSheetList(stage::formatSheetList({cut, {"b.png", 0, 0, 5, 5, 0, 0, 5, 5}}));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.size(), 2u);
    EXPECT_EQ(back->frames[0].offsetY, 2);
    EXPECT_EQ(back->frames[0].frameWidth, 16);
    EXPECT_EQ(back->frames[1].frameWidth, 5);
}

TEST_F(SheetMemoryTest, APictureIsHeldOnceAndDecodedAgainWhenWanted) {
    ASSERT_TRUE(loadPlain());
    Texture* sheet = SpriteFrameCache::instance().sheetTexture("sheets/plain.plist");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), 8);
    EXPECT_FALSE(sheet->isResident()) << "a sheet is decoded when it is first needed";

    stage::Scene* scene = runScene();
    Sprite* s = Sprite::createWithFrameName("plain.png");
    s->setPosition(50, 50);
    scene->addChild(s);
    shoot();
    EXPECT_TRUE(near(at(50, 50), kGreen));
    EXPECT_TRUE(sheet->isResident());
    EXPECT_FALSE(sheet->hasPixels()) << "the renderer holds the picture; the texture lets go of its copy";

    // Pixels asked for later come from the file again, and a second renderer gets the picture too.
    EXPECT_EQ(sheet->pixel(1, 1), kGreen);
    stage::OffscreenCanvas other(480, 800);
    other.render(stage::Director::instance());
    EXPECT_TRUE(near(other.pixel(50, 749), kGreen));
    EXPECT_FALSE(sheet->hasPixels());

    // Pictures made in memory (text) have no file to come back from: they keep their pixels.
    stage::RefPtr<Texture> inMemory(Texture::createFromImage(stage::Image::filled(4, 4, kGreen), "made"));
    Sprite* m = Sprite::createWithTexture(inMemory.get());
    scene->addChild(m);
    shoot();
    EXPECT_TRUE(inMemory->hasPixels());
}

// Unloading drops every renderer's copy: each draws the picture again from the file, whole, and
// a pixel read gets it too; a picture made in memory has no file and is kept.
TEST_F(SheetMemoryTest, AnUnloadedPictureIsDecodedAgainWholeForEveryRendererThatDrawsIt) {
    ASSERT_TRUE(loadBoth());
    Texture* sheet = SpriteFrameCache::instance().sheetTexture("sheets/both.plist");
    ASSERT_NE(sheet, nullptr);
    stage::Scene* scene = runScene();
    Sprite* cut = Sprite::createWithFrameName("cut.png");
    cut->setAnchorPoint({0, 0});
    cut->setPosition(100, 100);
    scene->addChild(cut);
    stage::RefPtr<Texture> inMemory(Texture::createFromImage(stage::Image::filled(4, 4, kGreen), "made"));
    Sprite* made = Sprite::createWithTexture(inMemory.get());
    made->setPosition(300, 300);
    scene->addChild(made);
    stage::OffscreenCanvas other(480, 800);
    auto drawnBoth = [&] {
        shoot();
        other.render(stage::Director::instance());
        int same = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const Color4B want = near(wholeFrame(x, y), kNone) ? kBlack : wholeFrame(x, y);
                same += near(at(100.0f + x, 115.0f - y), want) && near(other.pixel(100 + x, 800 - 116 + y), want);
            }
        }
        return same == 16 * 16 && near(at(300, 300), kGreen) && near(other.pixel(300, 499), kGreen);
    };
    frames(1);
    ASSERT_TRUE(drawnBoth());
    EXPECT_EQ(sheet->lastDrawnFrame(), stage::Director::instance().frameCount());
    EXPECT_FALSE(sheet->hasPixels()) << "both renderers hold it";

    sheet->unload();
    inMemory->unload();
    EXPECT_FALSE(sheet->isResident()) << "no renderer keeps its copy";
    EXPECT_FALSE(sheet->hasPixels());
    EXPECT_TRUE(inMemory->hasPixels()) << "a picture made in memory could not be had again";
    EXPECT_EQ(sheet->pixel(23, 0), kRed) << "read from the file again";
    frames(1);
    EXPECT_TRUE(drawnBoth()) << "each renderer uploads it again, whole";
    EXPECT_FALSE(sheet->hasPixels());

    // Brought back ahead of its drawing by the loader, it is drawn the same.
    sheet->unload();
    PictureLoader::instance().load(sheet);
    PictureLoader::instance().finish();
    EXPECT_TRUE(sheet->hasPixels());
    EXPECT_TRUE(drawnBoth());
    EXPECT_FALSE(sheet->hasPixels());
}

TEST_F(SheetMemoryTest, ASheetLetGoForgetsItsFramesAndPictureButNotWhatShowsIt) {
    ASSERT_TRUE(loadPlain());
    ASSERT_TRUE(loadBoth());
    stage::Scene* scene = runScene();
    Sprite* shown = Sprite::createWithFrameName("plain.png");
    shown->setPosition(50, 50);
    scene->addChild(shown);
    stage::WeakRef<Texture> picture(SpriteFrameCache::instance().sheetTexture("sheets/plain.plist"));

    SpriteFrameCache::instance().removeSheetsUnder("sheets/pl");
    EXPECT_FALSE(SpriteFrameCache::instance().hasFrame("plain.png"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasFrame("whole.png")) << "other sheets stay";
    EXPECT_FALSE(TextureCache::instance().contains("sheets/plain.png"));
    ASSERT_TRUE(picture) << "the sprite showing it keeps its picture";
    shoot();
    EXPECT_TRUE(near(at(50, 50), kGreen));

    scene->removeChild(shown, true);
    frames(1);
    EXPECT_FALSE(picture) << "the picture goes with the last sprite";
    ASSERT_TRUE(loadPlain()) << "a sheet let go can be loaded again";
    EXPECT_TRUE(SpriteFrameCache::instance().hasFrame("plain.png"));
}

TEST_F(SheetMemoryTest, PicturesOnlyTheCacheHoldsAreDroppedAndLoadedAgainWhenWanted) {
    ASSERT_TRUE(loadBoth()); // its frames hold its picture
    stage::Scene* scene = runScene();
    Sprite* shown = Sprite::create("sheets/plain.png");
    ASSERT_NE(shown, nullptr);
    shown->setPosition(50, 50);
    scene->addChild(shown);
    stage::WeakRef<Texture> unused(TextureCache::instance().textureForFile("sheets/alone.png"));
    ASSERT_TRUE(unused);
    frames(1); // made in an earlier frame, as a screen's pictures are

    TextureCache::instance().removeUnused();
    frames(1);
    EXPECT_FALSE(unused) << "nothing but the cache held it";
    EXPECT_FALSE(TextureCache::instance().contains("sheets/alone.png"));
    EXPECT_TRUE(TextureCache::instance().contains("sheets/plain.png")) << "a sprite shows it";
    EXPECT_TRUE(TextureCache::instance().contains("sheets/both.png")) << "a sheet's frames hold it";
    shoot();
    EXPECT_TRUE(near(at(50, 50), kGreen));
    Texture* again = TextureCache::instance().textureForFile("sheets/alone.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixel(0, 0), kBlue);
}

TEST_F(SheetMemoryTest, TheLoaderDecodesAheadAndLatePixelsAreDropped) {
    ASSERT_TRUE(loadPlain());
    ASSERT_TRUE(loadBoth());
    Texture* plain = SpriteFrameCache::instance().sheetTexture("sheets/plain.plist");
    Texture* both = SpriteFrameCache::instance().sheetTexture("sheets/both.plist");
    const size_t before = Texture::pixelBytesHeld();
    PictureLoader::instance().load(plain);
    PictureLoader::instance().load(both);
    PictureLoader::instance().load(plain); // asked twice, decoded once
    // One of them is wanted before the loader is through: it is decoded on the spot.
    EXPECT_EQ(both->pixel(21, 0), kRed);
    PictureLoader::instance().finish();
    frames(1); // late pixels that were posted are handed over (and dropped) here
    EXPECT_EQ(PictureLoader::instance().pending(), 0u);
    EXPECT_TRUE(plain->hasPixels());
    EXPECT_TRUE(both->hasPixels());
    EXPECT_EQ(Texture::pixelBytesHeld() - before, size_t(8 * 8 * 4 + 24 * 16 * 4)) << "one copy of each";

    // A missing file leaves the texture as it was; drawing it later logs the failure.
    PictureLoader::instance().load(nullptr);
    EXPECT_EQ(PictureLoader::instance().pending(), 0u);
}

} // namespace
} // namespace rendertest
