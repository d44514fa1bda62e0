// A nine-slice sprite: a picture cut into a 3 × 3 grid by its cap insets; when the sprite is
// resized the corners keep their size, the edges stretch along their length and the middle both ways.
#pragma once
#include <string>

#include "stage/node/Node.h"
#include "stage/sprite/SpriteFrame.h"

namespace stage {

class Scale9Sprite : public Node {
public:
    // From the picture asset `pictureFile`; null (with a log line) when it is missing.
    // `capInsets` is the middle cell in the picture's pixels (origin top left); an empty rectangle
    // means the middle third each way.
    static Scale9Sprite* create(const std::string& pictureFile, Rect capInsets = {});
    // From a loaded sheet frame; null (with a log line) when no sheet has it.
    static Scale9Sprite* createWithFrameName(const std::string& frameName, Rect capInsets = {});
    // From `frame`; null when frame is null.
    static Scale9Sprite* createWithFrame(SpriteFrame* frame, Rect capInsets = {});
    bool initWithFrame(SpriteFrame* frame, Rect capInsets);

    // The size the sprite is drawn at, in points (below the corners' own size the corners shrink to fit).
    void setPreferredSize(Size size) { setContentSize(size); }
    Size preferredSize() const { return contentSize(); }
    void setContentSize(Size size) override;
    // The middle cell in picture pixels (empty: the middle third).
    void setCapInsets(Rect capInsets);
    Rect capInsets() const { return insets_; }
    // The picture's own size in points.
    Size originalSize() const { return frame_ ? frame_->size() : Size(); }
    SpriteFrame* frame() const { return frame_.get(); }

    void draw(Renderer& renderer, const DrawContext& context) override;
    std::string inspectFrame() const override;

private:
    RefPtr<SpriteFrame> frame_;
    Rect insets_;
};

} // namespace stage
