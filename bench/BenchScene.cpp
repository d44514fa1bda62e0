// Building the benchmark scenes.
#include "BenchScene.h"

#include <SDL.h>

#include <random>
#include <string>

#include "stage/actions/CompositeActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/node/Director.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/sprite/Animation.h"
#include "stage/sprite/Scale9Sprite.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/text/Label.h"
#include "stage/text/LabelAtlas.h"

namespace bench {

using namespace stage;

Texture* makeSpriteTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Rows are stepped by pitch, the row length in bytes, which SDL may pad. RGBA32 means
            // the bytes lie as R, G, B, A on any machine, so p[0] to p[3] are the channels.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // The border is two pixels wide on each side (0, 1 and 30, 31), leaving 28 x 28 opaque
            // pixels.
            bool edge = x < 2 || y < 2 || x > 29 || y > 29;
            p[0] = static_cast<uint8_t>(x * 8), p[1] = static_cast<uint8_t>(y * 8), p[2] = 160;
            p[3] = edge ? 96 : 255;
        }
    }
    Texture* t = stage::textureFromSurface(s, "bench-sprite");
    t->retain(); // kept for the whole run
    return t;
}

Scene* buildSpriteScene(int count, Texture* texture, unsigned seed) {
    // The same seed gives the same sprites within one build, so benchmarks that pass equal counts
    // and seeds measure the same scene.
    std::mt19937 rng(seed);
    // The margin of 16 is half a sprite's side, so a sprite placed by its centre starts wholly
    // inside 480 x 800; its move may then carry it up to 40 points beyond.
    std::uniform_real_distribution<float> x(16, 464), y(16, 784), d(-40, 40), t(0.5f, 2.0f);
    Scene* scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(x(rng), y(rng));
        Vec2 delta{d(rng), d(rng)};
        float seconds = t(rng);
        // The way back is the exact opposite and takes as long, so a sprite is home again after
        // twice `seconds` and the scene does not drift apart during a long run.
        s->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(seconds, delta), MoveBy::create(seconds, delta * -1)})));
        // The fade stops at 64, not 0, so a sprite never turns fully transparent.
        s->runAction(
            RepeatForever::create(Sequence::create({FadeTo::create(seconds, 64), FadeTo::create(seconds, 255)})));
        scene->addChild(s);
    }
    return scene;
}

Scene* buildTypicalScreen(Texture* texture) {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create({16, 74, 99, 255}));
    ColorLayer* title = ColorLayer::create({40, 20, 10, 255}, 480, 86);
    // 714 + 86 = 800 puts the bar against the top edge, and the caption's 757 is its middle.
    title->setPosition(0, 714);
    scene->addChild(title);
    Label* caption = Label::create("Main hall", "DroidSansFallback", 28);
    caption->setPosition(240, 757);
    scene->addChild(caption);

    // Frames cut from the picture, for the animated icons.
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(SpriteFrame::create(texture, Rect(float(i * 8), 0, 16, 16), "f" + std::to_string(i)));
    for (int i = 0; i < 60; ++i) {
        Sprite* icon = Sprite::createWithTexture(texture);
        // Six columns from x = 40 to 440 and ten rows from y = 120 to 624.
        icon->setPosition(40.0f + float(i % 6) * 80, 120.0f + float(i / 6) * 56);
        // Multiples of 3 fall in columns 0 and 3, which makes 20 animated icons; the flip below
        // takes column 1, ten more.
        if (i % 3 == 0) icon->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f))));
        if (i % 6 == 1) icon->setFlipX(true);
        scene->addChild(icon);
    }
    const char* texts[] = {"Challenge", "Boss",    "Tower", "Shop", "Pack",
                           "Skills",    "Friends", "Mail",  "Rank", "Faction"};
    for (int i = 0; i < 30; ++i) {
        Label* l = Label::create(texts[i % 10], "DroidSansFallback", 18);
        // Five rows from y = 100 to 548; the step of 112 is two icon rows, so each label row lies
        // 20 points below an icon row.
        l->setPosition(40.0f + float(i % 6) * 80, 100.0f + float(i / 6) * 112);
        if (i % 4 == 0) l->setColor({255, 220, 0});
        scene->addChild(l);
    }
    for (int i = 0; i < 3; ++i) {
        Scale9Sprite* panel = Scale9Sprite::createWithFrame(SpriteFrame::createWithTexture(texture));
        panel->setPreferredSize(Size(140, 60));
        panel->setPosition(80.0f + float(i) * 160, 60);
        scene->addChild(panel);
    }
    // Digit labels read their glyphs (8 × 8 cells) from the same picture, registered as a frame.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::createWithTexture(texture), "bench-digits");
    for (int i = 0; i < 4; ++i) {
        LabelAtlas* digits = LabelAtlas::create(std::to_string(1000 + i * 137), "bench-digits", 8, 8, '0');
        digits->setPosition(440, 200.0f + float(i) * 100);
        scene->addChild(digits);
    }
    return scene;
}

Scene* buildClipScene(bool guide) {
    Scene* scene = Scene::create();
    DrawNode* stencil = DrawNode::create();
    // The stencil is still empty here; the branch taken below draws its shape into the same node.
    ClippingNode* clip = ClippingNode::create(stencil);
    if (guide) {
        const Vec2 hole[4] = {{180, 300}, {300, 300}, {300, 360}, {180, 360}};
        stencil->drawPolygon(hole, 4, Color4F{1, 1, 1, 1}, 0, Color4F{1, 1, 1, 1});
        // Inverted, the children show outside the polygon, so the dark layer covers all but the
        // 120 x 60 hole.
        clip->setInverted(true);
        clip->addChild(ColorLayer::create({0, 0, 0, 90}));
    } else {
        const Vec2 window[4] = {{42, 600}, {438, 600}, {438, 648}, {42, 648}};
        stencil->drawPolygon(window, 4, Color4F{1, 1, 1, 1}, 0, Color4F{1, 1, 1, 1});
        for (int i = 0; i < 2; ++i) {
            Label* text = Label::create("Server notice: the tournament starts at eight", "DroidSansFallback", 24);
            text->setAnchorPoint({0, 0});
            // The texts start at x = 60 and 760; the second begins past the window's right edge at
            // 438, so it adds a label that the clip hides entirely.
            text->setPosition(60.0f + float(i) * 700, 610);
            clip->addChild(text);
        }
    }
    scene->addChild(clip);
    return scene;
}

void runScene(Scene* scene) {
    Director& d = Director::instance();
    // Detached so that the frame below only updates; the benchmarks draw later by handing a
    // renderer to the director's render.
    d.setRenderer(nullptr);
    d.runWithScene(scene);
    d.mainLoop(1.0 / 60);
}

void RecordingRenderer::drawTriangles(const Texture* texture, const Vertex* v, int vertexCount, const int* idx,
                                      int indexCount) {
    // Pushed before the inserts, because the current sizes are where this call's data will start:
    // after one call of 4 vertices and 6 indices, the next begins at 4 and 6. Offsets stay valid
    // when the arrays reallocate, which pointers would not.
    calls.push_back(
        {texture, vertices.size(), static_cast<size_t>(vertexCount), indices.size(), static_cast<size_t>(indexCount)});
    vertices.insert(vertices.end(), v, v + vertexCount);
    // Indices are copied unchanged and still count from the call's own first vertex, so a replay
    // must offset the vertex pointer by firstVertex.
    indices.insert(indices.end(), idx, idx + indexCount);
}

void RecordingRenderer::clear() {
    calls.clear();
    vertices.clear();
    indices.clear();
}

} // namespace bench
