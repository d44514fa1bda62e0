// Where a frame differs from the one before: the old and new places of the quads that moved or
// changed colour, kept as separate boxes while they lie apart (so the window draws again only
// around them), and "everything" when the frame draws with other calls, textures or stencils.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "desktop/window/FrameRecorder.h"
#include "stage/render/Image.h"
#include "stage/render/Texture.h"

using kav::desktop::FrameRecorder;

namespace {

// A 10 × 10 quad at (x, y).
void quad(FrameRecorder& r, float x, float y, stage::Color4B colour = {255, 255, 255, 255},
          const stage::Texture* texture = nullptr) {
    stage::Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        // The low bit of k picks the column and the high bit the row: k = 2 gives (x, y + 10), k =
        // 3 gives (x + 10, y + 10).
        v[k].position = {x + (k & 1) * 10.0f, y + (k >> 1) * 10.0f};
        v[k].color = colour;
        v[k].uv = {static_cast<float>(k & 1), static_cast<float>(k >> 1)};
    }
    // Two triangles that share the edge between corners 1 and 2.
    const int i[6] = {0, 1, 2, 2, 1, 3};
    r.drawTriangles(texture, v, 4, i, 6);
}

// Lowest and highest corner of a box. The tests compare them with ==, which works because the
// coordinates are whole numbers that a float holds exactly.
struct Expected {
    float x0, y0, x1, y1;
};

TEST(FrameChange, BoundsTheQuadsThatMovedApartFromEachOther) {
    // The frame before: quads at x = 0, 100, 200, 300, 400, 500 (y = 0), and a clipped one at y = 700.
    const stage::Polygon strip{{0, 690}, {480, 690}, {480, 730}, {0, 730}};
    // Makes the same draw calls in the same order whatever it is given; only places and the first
    // quad's colour vary. A different number of calls would be answered with "everything" and
    // leave no boxes to compare.
    auto frame = [&](FrameRecorder& r, const std::vector<float>& xs, float stripX, stage::Color4B firstColour) {
        for (size_t k = 0; k < xs.size(); ++k)
            quad(r, xs[k], 0, k == 0 ? firstColour : stage::Color4B{255, 255, 255, 255});
        // The clipped quad comes between the two calls, and the stencil that cuts it is handed
        // over at the end. The strip covers y 690 to 730, so the quad at y = 700 lies inside it.
        r.beginClip();
        quad(r, stripX, 700);
        r.endClip({strip}, false);
    };
    const std::vector<float> still{0, 100, 200, 300, 400, 500};
    const stage::Color4B white{255, 255, 255, 255};
    struct Case {
        const char* what;
        std::vector<float> xs;
        float stripX;
        stage::Color4B firstColour;
        std::vector<Expected> boxes;
    };
    // A box covers the old and the new place: a step from 100 to 103 joins 100–110 and 103–113
    // into 100–113. In the overlap case quad 0 sweeps 0–105 and quad 1 sweeps 100–113, which meet
    // and become 0–113. In the last case five quads each step 5 to the right, and their separate
    // boxes come out as one, 0–415, while the strip keeps its own.
    const Case cases[] = {
        {"nothing moved", still, 50, white, {}},
        {"one quad stepped right", {0, 103, 200, 300, 400, 500}, 50, white, {{100, 0, 113, 10}}},
        {"a quad faded in place", still, 50, {255, 255, 255, 128}, {{0, 0, 10, 10}}},
        {"a walker below and a strip above",
         {0, 103, 200, 300, 400, 500},
         43,
         white,
         {{100, 0, 113, 10}, {43, 700, 60, 710}}},
        {"two moves that overlap join", {95, 103, 200, 300, 400, 500}, 50, white, {{0, 0, 113, 10}}},
        {"more moves than boxes: those so far join",
         {5, 105, 205, 305, 405, 500},
         43,
         white,
         {{0, 0, 415, 10}, {43, 700, 60, 710}}},
    };
    for (const Case& c : cases) {
        FrameRecorder r;
        // Each case takes a fresh recorder and two frames: the first has nothing to be compared
        // with, the second is compared with the first.
        r.beginFrame();
        frame(r, still, 50, white);
        EXPECT_TRUE(r.change().everything) << "the first frame is drawn whole";
        r.beginFrame();
        frame(r, c.xs, c.stripX, c.firstColour);
        FrameRecorder::Change change = r.change();
        EXPECT_FALSE(change.everything) << c.what;
        // The two ways of asking whether anything differs must agree, also in the case where
        // nothing moved.
        EXPECT_EQ(change.none(), !r.changed()) << c.what;
        ASSERT_EQ(change.boxes.size(), c.boxes.size()) << c.what;
        // The boxes may come in any order. As the counts are equal and the expected boxes differ
        // from each other, finding each of them also rules out extra ones.
        for (const Expected& e : c.boxes) {
            bool found = false;
            for (const FrameRecorder::Box& b : change.boxes) {
                found = found || (b.x0 == e.x0 && b.y0 == e.y0 && b.x1 == e.x1 && b.y1 == e.y1);
            }
            EXPECT_TRUE(found) << c.what << ": no box " << e.x0 << "," << e.y0 << " – " << e.x1 << "," << e.y1;
        }
    }
}

TEST(FrameChange, AnotherWayOfDrawingIsEverything) {
    // Both textures have the same size and colour, so the first case below differs only in which
    // texture object is drawn.
    stage::Texture* a = stage::Texture::createFromImage(stage::Image::filled(4, 4, {255, 255, 255, 255}));
    stage::Texture* b = stage::Texture::createFromImage(stage::Image::filled(4, 4, {255, 255, 255, 255}));
    ASSERT_TRUE(a && b);
    // These references are taken before the pool is drained, so that the textures last through all
    // cases, until the matching releases at the end.
    a->retain();
    b->retain();
    stage::AutoreleasePool::current().drain();
    const stage::Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The frame that comes first in every case: a textured quad, then a clipped one under a square
    // stencil.
    auto base = [&](FrameRecorder& r) {
        quad(r, 0, 0, {255, 255, 255, 255}, a);
        r.beginClip();
        quad(r, 5, 5);
        r.endClip({square}, false);
    };
    // Each case departs from the base frame in one respect: the texture of the first quad, the
    // shape of the stencil (a triangle for the square), or a further quad after the same calls.
    const std::pair<const char*, std::function<void(FrameRecorder&)>> cases[] = {
        {"another texture",
         [&](FrameRecorder& r) {
             quad(r, 0, 0, {255, 255, 255, 255}, b);
             r.beginClip();
             quad(r, 5, 5);
             r.endClip({square}, false);
         }},
        {"another stencil",
         [&](FrameRecorder& r) {
             quad(r, 0, 0, {255, 255, 255, 255}, a);
             r.beginClip();
             quad(r, 5, 5);
             r.endClip({{{0, 0}, {20, 0}, {20, 20}}}, false);
         }},
        {"one more draw",
         [&](FrameRecorder& r) {
             base(r);
             quad(r, 300, 300);
         }},
    };
    for (const auto& [what, draw] : cases) {
        FrameRecorder r;
        r.beginFrame();
        base(r);
        r.beginFrame();
        draw(r);
        EXPECT_TRUE(r.change().everything) << what;
    }
    a->release();
    b->release();
}

} // namespace

// A texture made ready ahead of its first use reaches the renderer the window draws with, whose
// uploads are what the preparing spreads over frames, and is not part of the frame compared.
TEST(FrameChange, PreparingATextureGoesToTheWindowsRenderer) {
    // Takes the place of the window's renderer: it draws nothing and notes which textures it is
    // asked to prepare.
    struct Preparer : stage::Renderer {
        void drawTriangles(const stage::Texture*, const stage::Vertex*, int, const int*, int) override {}
        void beginClip() override {}
        void endClip(const std::vector<stage::Polygon>&, bool) override {}
        bool prepareTexture(const stage::Texture* texture) override {
            asked.push_back(texture);
            // The first request answers false, more to do, and the second true, so the test can
            // tell a forwarded answer from a fixed one.
            return asked.size() > 1; // two parts
        }
        std::vector<const stage::Texture*> asked;
    } window;
    stage::RefPtr<stage::Texture> texture(
        stage::Texture::createFromImage(stage::Image::filled(4, 4, {255, 255, 255, 255})));
    ASSERT_TRUE(texture);

    FrameRecorder r;
    // With no preparer set the answer is true at once, so a caller that repeats until true does
    // not go on forever.
    EXPECT_TRUE(r.prepareTexture(texture.get())) << "without a window there is nothing to make ready";
    r.beginFrame();
    quad(r, 0, 0);
    r.beginFrame();
    // Set within the second frame, so the two requests below fall between its drawing and the
    // comparison.
    r.setPreparer(&window);
    quad(r, 0, 0);
    EXPECT_FALSE(r.prepareTexture(texture.get()));
    EXPECT_TRUE(r.prepareTexture(texture.get()));
    // Both requests arrived with the same texture: an unfinished one is passed on again when asked
    // again.
    EXPECT_EQ(window.asked, (std::vector<const stage::Texture*>{texture.get(), texture.get()}));
    // Both frames hold the same single quad, so a difference could only come from the preparing.
    EXPECT_FALSE(r.changed()) << "preparing is not drawing";
}
