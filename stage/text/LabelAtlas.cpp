// Character-atlas labels: one quad per shown character, all drawn in one call.
#include "stage/text/LabelAtlas.h"

#include "stage/base/Log.h"
#include "stage/render/Renderer.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startChar) {
    return createObject<LabelAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startChar) {
    // Both sizes are divisors below, so they must be checked before anything is computed from
    // them.
    if (itemWidth <= 0 || itemHeight <= 0) {
        logError("LabelAtlas: glyph size of \"" + charMapFile + "\" must be positive");
        return false;
    }
    SpriteFrame* map = nullptr;
    // A picture file wins over a sheet frame of the same name; the frame cache is asked only when
    // no such asset exists.
    if (FileUtils::instance().assetExists(charMapFile)) {
        map = SpriteFrame::createWithTexture(TextureCache::instance().textureForFile(charMapFile));
    } else {
        map = SpriteFrameCache::instance().frameByName(charMapFile);
    }
    if (!map) {
        logError("LabelAtlas: no character map \"" + charMapFile + "\"");
        return false;
    }
    map_ = RefPtr<SpriteFrame>(map);
    mapName_ = charMapFile;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    // Whole cells only: a map 100 pixels wide with glyphs 16 wide has 6 columns, and the last 4
    // pixels are ignored. A map smaller than one glyph gives a total of 0, so rebuildGlyphs()
    // stores nothing and draw() returns before dividing by columns_.
    columns_ = static_cast<int>(map->size().width) / itemWidth;
    int rows = static_cast<int>(map->size().height) / itemHeight;
    glyphTotal_ = columns_ * rows;
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    rebuildGlyphs();
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuildGlyphs();
}

// Works byte by byte, so a multi-byte UTF-8 character is judged as several separate codes. With
// startChar 48 and 10 glyphs, "1a2" gives indices 1, 49 and 2; 49 is out of range and dropped,
// leaving two glyphs side by side. The unsigned type keeps bytes from 128 up positive.
void LabelAtlas::rebuildGlyphs() {
    glyphs_.clear();
    for (unsigned char c : text_) {
        int index = static_cast<int>(c) - startChar_;
        if (index >= 0 && index < glyphTotal_) glyphs_.push_back(index);
    }
    setContentSize(
        Size(static_cast<float>(glyphs_.size()) * static_cast<float>(itemWidth_), static_cast<float>(itemHeight_)));
}

void LabelAtlas::draw(Renderer& renderer, const DrawContext& context) {
    const Texture* tex = map_ ? map_->texture() : nullptr;
    if (!tex || glyphs_.empty() || context.opacity == 0) return;
    // Shared by all atlas labels and refilled on each draw, which saves allocating every time.
    // Draws must therefore not run at the same time, and nothing may rely on the contents after
    // the next one.
    static std::vector<Vertex> vertices;
    static std::vector<int> indices;
    vertices.clear();
    indices.clear();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const float iw = static_cast<float>(itemWidth_), ih = static_cast<float>(itemHeight_);
    const Rect mapRect = map_->rect();
    const Transform& t = context.world;
    const Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        // With 10 columns of 16 × 20 glyphs, index 13 is column 3, row 1, at offset (48, 20). The
        // offset is added to the frame's corner because the map may be just one part of a larger
        // sheet texture.
        const float gx = mapRect.minX() + static_cast<float>(glyphs_[i] % columns_) * iw;
        const float gy = mapRect.minY() + static_cast<float>(glyphs_[i] / columns_) * ih;
        const float u0 = gx / tw, u1 = (gx + iw) / tw, v0 = gy / th, v1 = (gy + ih) / th;
        const float x = static_cast<float>(i) * iw;
        const int base = static_cast<int>(vertices.size());
        // The lower corners take v1, the larger v, since picture rows run downwards while node y
        // runs upwards.
        vertices.push_back({t.apply({x, 0}), c, {u0, v1}});
        vertices.push_back({t.apply({x + iw, 0}), c, {u1, v1}});
        vertices.push_back({t.apply({x + iw, ih}), c, {u1, v0}});
        vertices.push_back({t.apply({x, ih}), c, {u0, v0}});
        // Indices count from this quad's first vertex: the second glyph has base 4 and uses 4, 5,
        // 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    renderer.drawTriangles(tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

std::string LabelAtlas::inspectFrame() const { return mapName_; }

} // namespace stage
