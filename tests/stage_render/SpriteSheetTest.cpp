// Sprite sheets: frame lists read from our text format, frames by name drawn from the right part
// of the picture, missing frames and damaged lists handled, frame animations on the virtual clock.
#include "RenderFixture.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/sprite/Animation.h"
#include "stage/sprite/SheetList.h"
#include "stage/sprite/Sprite.h"

namespace rendertest {
namespace {

using stage::Animate;
using stage::Animation;
using stage::Sprite;
using stage::SpriteFrameCache;

// Indexed by cell number, which the pictures below get as x / 16; a sheet 64 pixels wide gives 0
// to 3, and a wider one would read past the end.
constexpr Color4B kQuarter[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// Each test gets the sheet's picture and list written before it runs, but not loaded: a test calls
// loadCells() itself, or pairs the picture with a list of its own.
class SpriteSheetTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // 64 × 16: four 16 × 16 cells coloured red, green, blue, yellow from the left.
        writePng("sheets/cells.png", 64, 16, [](int x, int) { return kQuarter[x / 16]; });
        // The comment line, the blank line and the one line ending in \r\n are there on purpose:
        // FramesByNameShowTheirCell expects exactly four frames, and a rect of (32, 0, 16, 16) for
        // cell3.png, whose line has the odd ending.
        writeFile("sheets/cells.plist",
                  "stage-sheet 1\n"
                  "# four cells\n"
                  "frame cell1.png 0 0 16 16\n"
                  "frame cell2.png 16 0 16 16\n"
                  "\n"
                  "frame cell3.png 32 0 16 16\r\n"
                  "frame cell4.png 48 0 16 16\n");
    }
    bool loadCells() {
        return SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cells.plist", "sheets/cells.png");
    }
};

TEST_F(SpriteSheetTest, FramesByNameShowTheirCell) {
    ASSERT_TRUE(loadCells());
    EXPECT_EQ(SpriteFrameCache::instance().frameCount(), 4u);
    auto* third = SpriteFrameCache::instance().frameByName("cell3.png");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->rect(), stage::Rect(32, 0, 16, 16));

    stage::Scene* scene = runScene();
    for (int i = 0; i < 4; ++i) {
        // Frame names count from 1 while kQuarter counts from 0, so cell1.png must show
        // kQuarter[0].
        Sprite* s = Sprite::createWithFrameName("cell" + std::to_string(i + 1) + ".png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->contentSize(), stage::Size(16, 16));
        // The sprites are centred at 50, 90, 130 and 170. Each is 16 wide, so the first covers 42
        // to 58 and the next begins at 82: a neighbour's colour at a sampled point can only come
        // from the sheet, not from the sprite beside it.
        s->setPosition(50.0f + 40 * i, 50);
        scene->addChild(s);
    }
    shoot();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(at(50.0f + 40 * i, 50), kQuarter[i])) << i;
        EXPECT_TRUE(near(at(43.0f + 40 * i, 43), kQuarter[i])) << i; // the cell's corner, no bleeding
        EXPECT_TRUE(near(at(57.0f + 40 * i, 57), kQuarter[i])) << i;
    }
    EXPECT_EQ(Sprite::createWithFrameName("cell2.png")->inspectFrame(), "cell2.png");
}

TEST_F(SpriteSheetTest, MissingFramesAndFilesGiveNull) {
    ASSERT_TRUE(loadCells());
    EXPECT_EQ(Sprite::createWithFrameName("cell9.png"), nullptr);
    EXPECT_TRUE(logged("cell9.png"));
    EXPECT_FALSE(SpriteFrameCache::instance().hasFrame("cell9.png"));
    EXPECT_EQ(Sprite::createWithFrame(nullptr), nullptr);
    // The two loads each lack one of the two files, and either lack must fail the whole load. The
    // frames loaded at the start have to outlive both failures, since cell1.png is made from them
    // just after.
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/none.plist", "sheets/cells.png"));
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/cells.plist", "sheets/none.png"));
    Sprite* s = Sprite::createWithFrameName("cell1.png");
    EXPECT_FALSE(s->setFrameByName("cell9.png"));
    EXPECT_EQ(s->inspectFrame(), "cell1.png");
}

TEST_F(SpriteSheetTest, DamagedListsKeepWhatIsSound) {
    struct Case {
        const char* name;
        // A std::string with its length given, because the random bytes contain zeros at which a
        // plain C string would end.
        std::string bytes;
        // What the load returns. Skipped lines don't make it false; a first line that isn't the
        // expected header does.
        bool loads;
        // The complete set of frames to expect: its size is compared with the cache's count, so a
        // frame wrongly kept fails the case as well as one wrongly dropped.
        std::vector<std::string> frames;
    };
    // The lists are checked against the 64 × 16 picture. In the case of frames outside it, a.png
    // ends at 60 + 16 = 76 and b.png at 10 + 7 = 17, so both go, while c.png ends at exactly 64
    // and stays. The last frame's numbers are the largest a 32-bit int holds, so adding x and
    // width in that type would overflow.
    const Case cases[] = {
        {"no header", "frame a.png 0 0 4 4\n", false, {}},
        {"other version", "stage-sheet 2\nframe a.png 0 0 4 4\n", false, {}},
        {"empty", "", false, {}},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), false, {}},
        {"bad lines skipped",
         "stage-sheet 1\nframe a.png 0 0 4 4\nframe b.png -1 0 4 4\nframe c.png 0 0 0 4\n"
         "frame d.png x 0 4 4\nframe e.png 0 0 4\nframe f.png 0 0 4 4 9\nsprite g.png 0 0 4 4\n"
         "frame h.png 0 0 99999999999 4\nframe i.png 1 1 4 4\n",
         true,
         {"a.png", "i.png"}},
        {"outside the picture",
         "stage-sheet 1\nframe a.png 60 0 16 16\nframe b.png 0 10 4 7\nframe c.png 48 0 16 16\n"
         "frame d.png 2147483647 2147483647 2147483647 2147483647\n",
         true,
         {"c.png"}},
        {"control bytes in a name",
         std::string("stage-sheet 1\nframe a\x01.png 0 0 4 4\nframe b.png 0 0 4 4\n"),
         true,
         {"b.png"}},
        {"no final newline", "stage-sheet 1\nframe a.png 0 0 4 4", true, {"a.png"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The cases reuse names such as a.png, so frames left from the case before would spoil
        // both the count and the lookups.
        SpriteFrameCache::instance().removeAll();
        std::string list = "sheets/damaged" + std::to_string(n++) + ".plist";
        writeFile(list, c.bytes);
        EXPECT_EQ(SpriteFrameCache::instance().addSpriteFramesWithFile(list, "sheets/cells.png"), c.loads) << c.name;
        EXPECT_EQ(SpriteFrameCache::instance().frameCount(), c.frames.size()) << c.name;
        for (const std::string& f : c.frames)
            EXPECT_TRUE(SpriteFrameCache::instance().hasFrame(f)) << c.name << " " << f;
    }
}

TEST_F(SpriteSheetTest, ListsRoundTrip) {
    std::vector<stage::SheetEntry> frames{{"a.png", 0, 0, 4, 4}};
    auto parsed = stage::parseSheetList(stage::formatSheetList({frames[0]}));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->frames.size(), 1u);
    EXPECT_EQ(parsed->frames[0].name, "a.png");
    EXPECT_EQ(parsed->frames[0].height, 4);
    EXPECT_EQ(parsed->skippedLines, 0);
}

// A frame is known to be opaque once its sheet's pixels were decoded, and only where they are.
TEST_F(SpriteSheetTest, AFrameIsOpaqueWhereItsDecodedSheetIs) {
    // The third cell has a transparent pixel.
    writePng("sheets/holed.png", 64, 16, [](int x, int y) {
        // The hole at x = 40 lies in the third cell, which spans 32 to 47. h12.png spans 8 to 23,
        // across the red and green cells, and so stays opaque although it matches no single cell.
        return x == 40 && y == 3 ? Color4B{0, 0, 0, 0} : kQuarter[x / 16];
    });
    writeFile("sheets/holed.plist",
              "stage-sheet 1\nframe h1.png 0 0 16 16\nframe h3.png 32 0 16 16\n"
              "frame h12.png 8 2 16 8\n");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/holed.plist", "sheets/holed.png"));
    stage::Texture* sheet = SpriteFrameCache::instance().sheetTexture("sheets/holed.plist");
    ASSERT_NE(sheet, nullptr);
    // Loading the list must not have decoded the picture, or the check that opacity is still
    // unknown would mean nothing.
    ASSERT_FALSE(sheet->hasPixels());
    EXPECT_FALSE(SpriteFrameCache::instance().frameByName("h1.png")->isOpaque()) << "not known before decoding";
    (void)sheet->image();
    const struct {
        const char* frame;
        bool opaque;
    } cases[] = {{"h1.png", true}, {"h3.png", false}, {"h12.png", true}};
    for (const auto& c : cases)
        EXPECT_EQ(SpriteFrameCache::instance().frameByName(c.frame)->isOpaque(), c.opaque) << c.frame;
}

class AnimateTest : public SpriteSheetTest {
protected:
    // Plays the first three cells only. The tests start their sprite on cell4.png, so that the
    // animation's first frame and a return to the original can both be told apart from it. Call
    // loadCells() first, as the frames are looked up in the cache. One loop lasts 3 × delay, or
    // 0.3 s at 0.1.
    Animation* cellsAnimation(float delay, unsigned loops = 1) {
        std::vector<stage::SpriteFrame*> frames;
        for (int i = 1; i <= 3; ++i)
            frames.push_back(SpriteFrameCache::instance().frameByName("cell" + std::to_string(i) + ".png"));
        return Animation::create(frames, delay, loops);
    }
};

TEST_F(AnimateTest, FramesChangeOnTheVirtualClock) {
    ASSERT_TRUE(loadCells());
    stage::Scene* scene = runScene();
    Sprite* s = Sprite::createWithFrameName("cell4.png");
    scene->addChild(s);
    Animate* play = Animate::create(cellsAnimation(0.1f));
    EXPECT_FLOAT_EQ(play->duration(), 0.3f);
    s->runAction(play);
    EXPECT_EQ(s->inspectFrame(), "cell1.png"); // the first frame shows at once
    // Frame i from i × 0.1 s: six 1/60 s frames per picture.
    const char* expected[] = {"cell1.png", "cell1.png", "cell1.png", "cell1.png", "cell1.png", "cell2.png",
                              "cell2.png", "cell2.png", "cell2.png", "cell2.png", "cell2.png", "cell3.png"};
    // The check follows the step, so entry f is the picture at (f + 1) / 60 s: entry 5 is at 0.1 s
    // and already shows cell2.png, and entry 11 at 0.2 s shows cell3.png.
    for (int f = 0; f < 12; ++f) {
        frames(1);
        EXPECT_EQ(s->inspectFrame(), expected[f]) << "after frame " << f + 1;
    }
    // Brings the total to 24 frames, or 0.4 s, past the end at 0.3 s.
    frames(12);
    EXPECT_EQ(s->inspectFrame(), "cell3.png"); // stays on the last frame
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameAndLoops) {
    ASSERT_TRUE(loadCells());
    stage::Scene* scene = runScene();
    Sprite* s = Sprite::createWithFrameName("cell4.png");
    scene->addChild(s);
    std::vector<std::string> seen;
    s->runAction(Animate::create(cellsAnimation(0.1f, 2), true));
    // Two loops of 0.3 s take 36 frames, so 40 run past the end and catch the original picture
    // coming back.
    for (int f = 0; f < 40; ++f) {
        // Only changes are recorded, which leaves the order of the pictures without their timing.
        // Looking before the step catches the frame shown as soon as the action starts, so
        // cell4.png appears only at the end.
        if (seen.empty() || seen.back() != s->inspectFrame()) seen.push_back(s->inspectFrame());
        frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"cell1.png", "cell2.png", "cell3.png", "cell1.png", "cell2.png",
                                              "cell3.png", "cell4.png"}));
}

TEST_F(AnimateTest, SequenceCallsBackWhenTheAnimationEnds) {
    ASSERT_TRUE(loadCells());
    stage::Scene* scene = runScene();
    Sprite* s = Sprite::createWithFrameName("cell4.png");
    scene->addChild(s);
    int calls = 0;
    s->runAction(
        stage::Sequence::create({Animate::create(cellsAnimation(0.1f)), stage::CallFunc::create([&] { ++calls; })}));
    // 17 frames are about 0.283 s, just short of the animation's 0.3 s.
    frames(17);
    EXPECT_EQ(calls, 0);
    frames(1); // 18 frames = 0.3 s
    EXPECT_EQ(calls, 1);
    // Running on shows that the finished sequence doesn't call again.
    frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimateTest, MissingFramesAreLeftOut) {
    ASSERT_TRUE(loadCells());
    Animation* a = Animation::create();
    EXPECT_TRUE(a->addSpriteFrameWithName("cell1.png"));
    EXPECT_FALSE(a->addSpriteFrameWithName("cell7.png"));
    a->addSpriteFrame(nullptr);
    EXPECT_EQ(a->frames().size(), 1u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // An empty animation on a plain node only takes its time.
    stage::Scene* scene = runScene();
    stage::Node* n = stage::Node::create();
    scene->addChild(n);
    // Two frames are about 0.033 s, less than the 0.1 s delay, so the action has to end without
    // waiting out even one picture.
    n->runAction(Animate::create(Animation::create({}, 0.1f)));
    frames(2);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST_F(SpriteSheetTest, AChildAtZeroDrawsOverItsParentAndBelowZeroUnderIt) {
    writePng("parent.png", 20, 20, [](int, int) { return kRed; });
    writePng("child.png", 6, 6, [](int, int) { return kGreen; });
    // Zero is the edge case: a child there counts as in front of its parent, and only a negative z
    // puts it behind.
    struct Case {
        int z;
        Color4B centre;
    } cases[] = {{0, kGreen}, {1, kGreen}, {-1, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        stage::Scene* scene = runScene();
        Sprite* parent = Sprite::create("parent.png");
        ASSERT_NE(parent, nullptr);
        parent->setPosition(100, 100);
        Sprite* child = Sprite::create("child.png");
        child->setPosition(10, 10); // the parent's middle, in its own space
        parent->addChild(child, c.z);
        scene->addChild(parent);
        shoot();
        EXPECT_TRUE(near(at(100, 100), c.centre));
        // The parent covers 90 to 110 and the child 97 to 103, so 93 is on the parent but clear of
        // the child and stays red for every z.
        EXPECT_TRUE(near(at(93, 93), kRed)) << "the parent around the child";
    }
}

} // namespace
} // namespace rendertest
