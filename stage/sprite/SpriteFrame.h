// A named rectangle of a texture: one picture of a sprite sheet, or a whole picture file. A sheet
// may store a frame without its transparent border: the rectangle is then the part kept, drawn at
// `offset` inside the frame's whole `size`.
#pragma once
#include <string>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/render/Texture.h"

namespace stage {

class SpriteFrame : public Ref {
public:
    // `rect` in texture pixels, origin top left; null when texture is null.
    static SpriteFrame* create(Texture* texture, Rect rect, std::string name);
    // The whole texture as one frame (named after the texture).
    static SpriteFrame* createWithTexture(Texture* texture);
    // A frame of `frameSize` of which only `rect` (texture pixels) is stored, lying at `offset`
    // (pixels from the frame's top left); null when texture is null.
    static SpriteFrame* createTrimmed(Texture* texture, Rect rect, Vec2 offset, Size frameSize, std::string name);
    bool init(Texture* texture, Rect rect, std::string name);
    bool initTrimmed(Texture* texture, Rect rect, Vec2 offset, Size frameSize, std::string name);

    Texture* texture() const { return texture_.get(); }
    // The stored pixels in the texture, origin top left.
    Rect rect() const { return rect_; }
    // The frame's whole size in design points (the stored rectangle's unless it was cut).
    Size size() const { return size_; }
    // Where the stored rectangle lies in the frame, in pixels from its top left (0, 0 unless cut).
    Vec2 offset() const { return offset_; }
    bool isTrimmed() const { return offset_.x != 0 || offset_.y != 0 || !(size_ == rect_.size); }
    // The frame name in its sheet (or the picture file name).
    const std::string& name() const { return name_; }
    // True when every pixel of the frame is known to have full alpha: its texture's file has no
    // transparency, or its decoded pixels (once decoded) are opaque there.
    bool isOpaque() const;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    Vec2 offset_;
    Size size_;
    std::string name_;
};

} // namespace stage
