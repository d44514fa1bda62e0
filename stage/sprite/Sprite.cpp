// Sprites: one textured quad, tinted by the node's colour and opacity.
#include "stage/sprite/Sprite.h"

#include <utility>

#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/Renderer.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {

// Builds sprites from pictures, sheet frames or textures and draws each as one quad. The factories
// that take a picture, frame or texture all end in createWithFrame(), then initWithFrame() and
// setFrame(), which sets the frame, the shown rectangle, its offset and the content size together.
// setTextureRect() later replaces all of these but the frame. draw() and paintsWholeScreen()
// therefore work from the sprite's own rectangle, and the latter compares it with the frame's.
Sprite* Sprite::create(const std::string& pictureFile) {
    Texture* texture = TextureCache::instance().textureForFile(pictureFile);
    if (!texture) {
        logError("Sprite: no picture \"" + pictureFile + "\"");
        return nullptr;
    }
    return createWithFrame(SpriteFrame::createWithTexture(texture));
}

Sprite* Sprite::createWithFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().frameByName(frameName);
    if (!frame) {
        logError("Sprite: no frame \"" + frameName + "\"");
        return nullptr;
    }
    return createWithFrame(frame);
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new Sprite();
    if (!sprite->initWithFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// A null texture gives a null frame, which createWithFrame() turns into a null sprite.
Sprite* Sprite::createWithTexture(Texture* texture) { return createWithFrame(SpriteFrame::createWithTexture(texture)); }

Sprite* Sprite::createWithTexture(Texture* texture, Rect rect) {
    // Checked here because the texture's name is read on the next line.
    if (!texture) return nullptr;
    return createWithFrame(SpriteFrame::create(texture, rect, texture->name()));
}

Sprite* Sprite::create() { return createObject<Sprite>(); }

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    if (!frame) return false;
    init();
    setFrame(frame);
    return true;
}

void Sprite::setFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = RefPtr<SpriteFrame>(frame);
    // Copied, so that setTextureRect() can change this sprite's part without touching a frame
    // other sprites may share.
    rect_ = frame->rect();
    offset_ = frame->offset();
    setContentSize(frame->size());
}

bool Sprite::setFrameByName(const std::string& name) {
    // The lookup may load sheets that were remembered for later, so the first call for a name can
    // take longer.
    SpriteFrame* frame = SpriteFrameCache::instance().frameByName(name);
    if (!frame) {
        logError("Sprite: no frame \"" + name + "\"");
        return false;
    }
    setFrame(frame);
    return true;
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    // The new rectangle is the whole picture now; an offset left from a trimmed frame would push
    // it out of place.
    offset_ = Vec2(0, 0);
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const DrawContext& context) {
    const Texture* tex = texture();
    if (!tex || context.opacity == 0 || tex->width() <= 0 || tex->height() <= 0) return;
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
    float vTop = rect_.minY() / th, vBottom = rect_.maxY() / th;
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    // The stored pixels inside the frame (all of it unless the sheet cut a transparent border
    // away), in node coordinates from the bottom left; a flip mirrors their place too.
    const Size s = contentSize();
    // Offsets count from the frame's top left but nodes grow upwards, so y is turned over. A 30 ×
    // 20 part at offset (2, 4) in a 40 × 40 frame covers x 2 to 32 and y 16 to 36.
    float x0 = offset_.x, x1 = offset_.x + rect_.size.width;
    float y1 = s.height - offset_.y, y0 = y1 - rect_.size.height;
    if (flipX_) {
        // The width is saved first because x0 is overwritten before x1 is worked out. In the
        // example above, flipping moves x from 2..32 to 8..38.
        const float w = x1 - x0;
        x0 = s.width - x1;
        x1 = x0 + w;
    }
    if (flipY_) {
        const float h = y1 - y0;
        y0 = s.height - y1;
        y1 = y0 + h;
    }
    const Transform& t = context.world;
    const Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    const Vertex v[4] = {{t.apply({x0, y0}), c, {u0, vBottom}},
                         {t.apply({x1, y0}), c, {u1, vBottom}},
                         {t.apply({x1, y1}), c, {u1, vTop}},
                         {t.apply({x0, y1}), c, {u0, vTop}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(tex, v, 4, kQuad, 6);
}

// Each test can only turn the answer to false, so a case that cannot be shown to cover the screen
// counts as not covering it.
bool Sprite::paintsWholeScreen() const {
    if (!frame_ || !frame_->isOpaque() || frame_->isTrimmed() || !isVisible() || opacity() < 255) return false;
    const Rect stored = frame_->rect();
    // isOpaque() vouches only for the frame's own rectangle, and setTextureRect() may have moved
    // the shown part outside it.
    if (rect_.minX() < stored.minX() || rect_.minY() < stored.minY() || rect_.maxX() > stored.maxX() ||
        rect_.maxY() > stored.maxY())
        return false;
    // A hidden ancestor hides the sprite too, but an ancestor's opacity matters only if it
    // cascades.
    for (const Node* n = parent(); n; n = n->parent()) {
        if (!n->isVisible() || (n->cascadesOpacity() && n->opacity() < 255)) return false;
    }
    // Not turned or slanted on the way to the screen: its bounding box is then the picture itself.
    const Transform world = nodeToWorldTransform();
    // The test is for exact zeros, so even a quarter turn, whose box would still be the picture,
    // is refused.
    if (world.b != 0 || world.c != 0) return false;
    const Rect onScreen = worldBoundingBox();
    const Size screen = Director::instance().winSize();
    return onScreen.minX() <= 0 && onScreen.minY() <= 0 && onScreen.maxX() >= screen.width &&
           onScreen.maxY() >= screen.height;
}

std::string Sprite::inspectFrame() const { return frame_ ? frame_->name() : std::string(); }

} // namespace stage
