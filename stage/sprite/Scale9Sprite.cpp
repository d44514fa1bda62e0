// Nine-slice sprites: a 4 × 4 grid of vertices over the picture, drawn as nine quads in one call.
#include "stage/sprite/Scale9Sprite.h"

#include <algorithm>

#include "stage/base/Log.h"
#include "stage/render/Renderer.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {
namespace {

// Splits `total` into fixed caps a and b and a stretched middle; caps shrink when they do not fit.
void splitSpan(float total, float a, float b, float out[4]) {
    total = std::max(0.0f, total);
    float caps = a + b;
    // Caps of 20 and 40 in a span of 30 are scaled by 0.5 to 10 and 20, so the lines fall at 0,
    // 10, 10 and 30: the middle shrinks to nothing. In a span of 100 they stay whole and give 0,
    // 20, 60, 100.
    if (caps > total && caps > 0) {
        float k = total / caps;
        a *= k;
        b *= k;
    }
    out[0] = 0;
    out[1] = a;
    out[2] = total - b;
    out[3] = total;
}

} // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& pictureFile, Rect capInsets) {
    Texture* texture = TextureCache::instance().textureForFile(pictureFile);
    if (!texture) {
        logError("Scale9Sprite: no picture \"" + pictureFile + "\"");
        return nullptr;
    }
    return createWithFrame(SpriteFrame::createWithTexture(texture), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithFrameName(const std::string& frameName, Rect capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().frameByName(frameName);
    if (!frame) {
        logError("Scale9Sprite: no frame \"" + frameName + "\"");
        return nullptr;
    }
    return createWithFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithFrame(SpriteFrame* frame, Rect capInsets) {
    if (!frame) return nullptr;
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithFrame(frame, capInsets)) {
        // Only an initialised sprite reaches autorelease(), so a failed one is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Scale9Sprite::initWithFrame(SpriteFrame* frame, Rect capInsets) {
    if (!frame) return false;
    // The frame must be stored before setCapInsets() runs, which measures the picture through
    // originalSize().
    frame_ = RefPtr<SpriteFrame>(frame);
    setAnchorPoint({0.5f, 0.5f});
    setCapInsets(capInsets);
    Node::setContentSize(frame->size());
    return true;
}

void Scale9Sprite::setContentSize(Size size) {
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

void Scale9Sprite::setCapInsets(Rect capInsets) {
    Size s = originalSize();
    // One side of zero or less is enough to drop the whole rectangle. For a 90 × 60 picture the
    // cell then becomes (30, 20, 30, 20).
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0) {
        insets_ = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
        return;
    }
    // Keep the middle cell inside the picture.
    float x = std::clamp(capInsets.minX(), 0.0f, s.width);
    float y = std::clamp(capInsets.minY(), 0.0f, s.height);
    // The size is limited by what is left after the corner was clamped: with a picture 90 wide, x
    // = 80 and a width of 30 leave a width of 10.
    float w = std::clamp(capInsets.size.width, 0.0f, s.width - x);
    float h = std::clamp(capInsets.size.height, 0.0f, s.height - y);
    insets_ = Rect(x, y, w, h);
}

// Pairs four lines across with four lines up to make the 16 vertices. The inner positions follow
// the content size while the texture coordinates stay fixed, which is what stretches the middle
// and leaves the corners alone.
void Scale9Sprite::draw(Renderer& renderer, const DrawContext& context) {
    const Texture* tex = frame_ ? frame_->texture() : nullptr;
    if (!tex || context.opacity == 0 || tex->width() <= 0 || tex->height() <= 0) return;
    const Rect fr = frame_->rect();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const float left = insets_.minX(), right = fr.size.width - insets_.maxX();
    const float top = insets_.minY(), bottom = fr.size.height - insets_.maxY();

    float xs[4], ys[4];
    splitSpan(contentSize().width, left, right, xs);
    splitSpan(contentSize().height, bottom, top, ys); // node space grows upwards: bottom cap first
    // Uses the caps before splitSpan() shrinks them, so a squeezed corner still shows its whole
    // picture. A frame 90 wide at x = 100 in a texture 200 wide, with caps of 30, gives 0.5, 0.65,
    // 0.8, 0.95.
    const float us[4] = {fr.minX() / tw, (fr.minX() + left) / tw, (fr.maxX() - right) / tw, fr.maxX() / tw};
    // Starts at the frame's lower edge because row 0 is the bottom row, while texture rows count
    // downwards.
    const float vs[4] = {fr.maxY() / th, (fr.maxY() - bottom) / th, (fr.minY() + top) / th, fr.minY() / th};

    const Transform& t = context.world;
    const Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    Vertex v[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) v[row * 4 + col] = {t.apply({xs[col], ys[row]}), c, {us[col], vs[row]}};
    }
    int idx[54];
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Corners run a, b, e, d around the cell. Row 1, column 2 gives 6, 7, 11, 10, drawn as
            // triangles 6-7-11 and 6-11-10; neighbouring cells share vertices, so they meet
            // without gaps.
            int a = row * 4 + col, b = a + 1, d = a + 4, e = d + 1;
            const int quad[6] = {a, b, e, a, e, d};
            for (int q : quad) idx[n++] = q;
        }
    }
    renderer.drawTriangles(tex, v, 16, idx, n);
}

std::string Scale9Sprite::inspectFrame() const { return frame_ ? frame_->name() : std::string(); }

} // namespace stage
