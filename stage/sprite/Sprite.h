// A textured rectangle: a picture file, a sprite-sheet frame or part of a texture, with flips.
// Its content size is the shown rectangle in points; the anchor is the centre by default.
#pragma once
#include <string>

#include "stage/node/Node.h"
#include "stage/sprite/SpriteFrame.h"

namespace stage {

class Sprite : public Node {
public:
    // A sprite of the picture asset `pictureFile`; null (with a log line) when it is missing.
    static Sprite* create(const std::string& pictureFile);
    // A sprite of a loaded sheet frame; null (with a log line) when no sheet has it.
    static Sprite* createWithFrameName(const std::string& frameName);
    // A sprite of `frame`; null when frame is null.
    static Sprite* createWithFrame(SpriteFrame* frame);
    // A sprite of `texture` (all of it, or `rect` in texture pixels, origin top left); null when texture is null.
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, Rect rect);
    // An empty sprite (no texture; draws nothing) of size 0 × 0.
    static Sprite* create();

    bool init() override;
    bool initWithFrame(SpriteFrame* frame);

    // Shows `frame` (its texture and rectangle; the content size follows). Null is ignored.
    void setFrame(SpriteFrame* frame);
    // Shows the loaded sheet frame `name`; false (and no change) when it is missing.
    bool setFrameByName(const std::string& name);
    // The frame shown (may be null for an empty sprite).
    SpriteFrame* frame() const { return frame_.get(); }
    // True when `frame` is the one shown.
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame_.get() == frame; }
    // Shows the part `rect` (texture pixels, origin top left) of the current texture; the content size follows.
    void setTextureRect(Rect rect);
    Rect textureRect() const { return rect_; }
    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }

    // Mirrors the picture left-right / upside down (the node's geometry is unchanged).
    void setFlipX(bool on) { flipX_ = on; }
    void setFlipY(bool on) { flipY_ = on; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    // True when drawing it paints every pixel of the screen opaquely: an opaque frame shown
    // whole, at full opacity (its own and any cascaded from above), upright, over the whole
    // design area.
    bool paintsWholeScreen() const;

    void draw(Renderer& renderer, const DrawContext& context) override;
    // The frame name, or the picture file the sprite was made from.
    std::string inspectFrame() const override;

private:
    RefPtr<SpriteFrame> frame_;
    Rect rect_;
    Vec2 offset_; // where rect_ lies in the frame, pixels from its top left
    bool flipX_ = false, flipY_ = false;
};

} // namespace stage
