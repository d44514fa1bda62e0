// A named rectangle of a texture: one picture of a sprite sheet, or a whole picture file.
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
    bool init(Texture* texture, Rect rect, std::string name);

    Texture* texture() const { return texture_.get(); }
    // Texture pixels, origin top left.
    Rect rect() const { return rect_; }
    // The frame's size in design points.
    Size size() const { return rect_.size; }
    // The frame name in its sheet (or the picture file name).
    const std::string& name() const { return name_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string name_;
};

} // namespace stage
