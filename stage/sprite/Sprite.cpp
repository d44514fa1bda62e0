// Sprites: one textured quad, tinted by the node's colour and opacity.
#include "stage/sprite/Sprite.h"

#include <utility>

#include "stage/base/Log.h"
#include "stage/render/Renderer.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {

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

Sprite* Sprite::createWithTexture(Texture* texture) { return createWithFrame(SpriteFrame::createWithTexture(texture)); }

Sprite* Sprite::createWithTexture(Texture* texture, Rect rect) {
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
    setTextureRect(frame->rect());
}

bool Sprite::setFrameByName(const std::string& name) {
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
    const Size s = contentSize();
    const Transform& t = context.world;
    const Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    const Vertex v[4] = {{t.apply({0, 0}), c, {u0, vBottom}},
                         {t.apply({s.width, 0}), c, {u1, vBottom}},
                         {t.apply({s.width, s.height}), c, {u1, vTop}},
                         {t.apply({0, s.height}), c, {u0, vTop}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(tex, v, 4, kQuad, 6);
}

std::string Sprite::inspectFrame() const { return frame_ ? frame_->name() : std::string(); }

} // namespace stage
