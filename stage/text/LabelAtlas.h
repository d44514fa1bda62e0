// A label drawn from a character map: one picture holding equally sized glyphs in character
// order, the glyph of character c at index c − startChar (left to right, then the next row).
#pragma once
#include <string>
#include <vector>

#include "stage/node/Node.h"
#include "stage/sprite/SpriteFrame.h"

namespace stage {

class LabelAtlas : public Node {
public:
    // `charMapFile` is a picture asset (or, failing that, a loaded sheet frame); glyphs are
    // itemWidth × itemHeight pixels. Null (with a log line) when the picture is missing or the
    // glyph size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startChar);
    using Node::init;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);

    // Replaces the text; characters without a glyph are skipped (take no room). Content size:
    // (glyphs shown × itemWidth) × itemHeight.
    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    // Number of glyphs drawn for the current text.
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }

    void draw(Renderer& renderer, const DrawContext& context) override;
    std::string inspectText() const override { return text_; }
    std::string inspectFrame() const override;

private:
    void rebuildGlyphs();

    RefPtr<SpriteFrame> map_;
    std::string mapName_;
    std::string text_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    int columns_ = 0, glyphTotal_ = 0;
    std::vector<int> glyphs_; // glyph index per shown character
};

} // namespace stage
