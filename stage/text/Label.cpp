// TrueType labels: layout on every change (sizes are needed at once), pixels rendered on the first
// draw after a change.
#include "stage/text/Label.h"

#include <algorithm>
#include <cmath>

#include "stage/base/Log.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture.h"
#include "stage/text/FontCache.h"
#include "stage/text/TextLayout.h"

namespace stage {
namespace {

// Bounds on what one label may allocate, whatever text arrives.
constexpr int kMaxFontPixels = 512;
// Caps each side of the texture, not the label: a box 5000 points high keeps that content size,
// but only its top 4096 pixels are rendered.
constexpr int kMaxTexturePixels = 4096;

// Used by init(), relayout() and renderTexture() alike, so measuring and drawing ask for the same
// face. The negated test also sends NaN to 1. Rounding goes to the nearest pixel: 12.5 gives 13,
// 0.3 rounds to 0 and is raised to 1, 900 is lowered to 512.
int pixelSizeFor(float fontSize) {
    if (!(fontSize > 0)) return 1;
    return std::clamp(static_cast<int>(std::lround(fontSize)), 1, kMaxFontPixels);
}

} // namespace

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                     TextHAlign hAlign, TextVAlign vAlign) {
    return createObject<Label>(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

Label* Label::create(const char* text, const std::string& fontName, float fontSize, Size dimensions, TextHAlign hAlign,
                     TextVAlign vAlign) {
    return create(std::string(text ? text : ""), fontName, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                 TextHAlign hAlign, TextVAlign vAlign) {
    // Tested before any member is set, so a failed init leaves the label unchanged. The setters
    // don't repeat this test; relayout() copes with a missing face by leaving no lines.
    if (!facesFor(fontName, pixelSizeFor(fontSize)).primary) return false;
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
    return true;
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    // The same text again keeps both the layout and the rendered texture, so callers may set it
    // every frame at little cost.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setString(const char* text) { setString(std::string(text ? text : "")); }

void Label::setFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void Label::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    relayout();
}

void Label::setDimensions(Size dimensions) {
    dimensions_ = dimensions;
    relayout();
}

// Alignment only moves lines inside the canvas. Line breaks and content size stay valid, so
// marking the texture stale is enough.
void Label::setHorizontalAlignment(TextHAlign a) {
    hAlign_ = a;
    textureDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlign a) {
    vAlign_ = a;
    textureDirty_ = true;
}

// Runs at once on a change of text, font or box, because callers may read contentSize() straight
// afterwards. lines_ and lineWidths_ are filled in step; renderTexture() indexes both with the
// same i.
void Label::relayout() {
    textureDirty_ = true;
    lines_.clear();
    lineWidths_.clear();
    FontFaces faces = facesFor(fontName_, pixelSizeFor(fontSize_));
    lineHeight_ = static_cast<float>(stage::lineHeight(faces));
    float widest = 0;
    if (faces.primary && !text_.empty()) {
        for (TextLine& line : layoutText(faces, text_, dimensions_.width)) {
            widest = std::max(widest, static_cast<float>(line.width));
            lineWidths_.push_back(static_cast<float>(line.width));
            lines_.push_back(std::move(line.text));
        }
    }
    textSize_ = lines_.empty() ? Size() : Size(widest, lineHeight_ * static_cast<float>(lines_.size()));
    // Each side is chosen by itself: dimensions (200, 0) with three lines of height 20 give a
    // content size of 200 × 60.
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : textSize_.width,
                        dimensions_.height > 0 ? dimensions_.height : textSize_.height));
}

void Label::renderTexture() {
    // Cleared before the early return below, so a label with nothing to render isn't tried again
    // on every draw. From there texture_ stays null and draw() skips it.
    textureDirty_ = false;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    const Size box = contentSize();
    // Rounded up so that a fractional box doesn't lose its last partial row or column of pixels.
    const int w = std::min(kMaxTexturePixels, static_cast<int>(std::ceil(box.width)));
    const int h = std::min(kMaxTexturePixels, static_cast<int>(std::ceil(box.height)));
    FontFaces faces = facesFor(fontName_, pixelSizeFor(fontSize_));
    if (!faces.primary || w <= 0 || h <= 0 || lines_.empty()) return;

    Image canvas = Image::filled(w, h, {255, 255, 255, 0});
    float top = 0;
    // A box 100 high around text 40 high gives top 30 when centred and 60 at the bottom. Text
    // taller than the box gives a negative top, which pushes its first lines over the upper edge.
    if (vAlign_ == TextVAlign::Center)
        top = (box.height - textSize_.height) / 2;
    else if (vAlign_ == TextVAlign::Bottom)
        top = box.height - textSize_.height;
    for (size_t i = 0; i < lines_.size(); ++i) {
        float y = top + lineHeight_ * static_cast<float>(i);
        // Skips lines wholly above or below the canvas, so a long text in a small box costs no
        // glyph drawing for what can't be seen.
        if (y >= h || y + lineHeight_ <= 0 || lines_[i].empty()) continue;
        Image glyphs = renderLine(faces, lines_[i]);
        if (glyphs.empty()) continue;
        float x = 0;
        if (hAlign_ == TextHAlign::Center)
            x = (box.width - lineWidths_[i]) / 2;
        else if (hAlign_ == TextHAlign::Right)
            x = box.width - lineWidths_[i];
        // Lines never overlap, so copying (not blending) keeps the glyphs' own alpha and white colour.
        canvas.copyFrom(glyphs, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    texture_ = Texture::createFromImage(std::move(canvas), "label:" + text_.substr(0, 32));
    // Keeps the texture beyond this call; the release() in the destructor or in the next
    // renderTexture() balances it.
    if (texture_) texture_->retain();
}

void Label::draw(Renderer& renderer, const DrawContext& context) {
    if (context.opacity == 0 || text_.empty()) return;
    if (textureDirty_) renderTexture();
    if (!texture_) return;
    // The texture hangs from the top of the box, one texture pixel per point.
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // Node y grows upwards, so the top edge is at the content height. Measuring down from there
    // keeps the text in place when the texture height differs from the box: a box 30.4 high has a
    // texture of 31 rows, whose lower edge lies at -0.6.
    const float boxTop = contentSize().height;
    const Transform& t = context.world;
    const Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    const Vertex v[4] = {{t.apply({0, boxTop - th}), c, {0, 1}},
                         {t.apply({tw, boxTop - th}), c, {1, 1}},
                         {t.apply({tw, boxTop}), c, {1, 0}},
                         {t.apply({0, boxTop}), c, {0, 0}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture_, v, 4, kQuad, 6);
}

} // namespace stage
