// A TrueType text label: one font and size, an optional box the text is wrapped and aligned in,
// and the colour of the node (glyphs are rendered white and tinted when drawn). Sizes come from
// the real font whether or not a window exists.
#pragma once
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/node/Node.h"

namespace stage {

class Texture;

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
public:
    // A label of `text` (UTF-8). `fontName` "DroidSansFallback" (or any name without its own font
    // asset) gives the game font. `dimensions` (0, 0) fits the text; a width wraps the text in it;
    // a height fixes the box height. Null when no font can be opened (with a log line).
    static Label* create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions = {},
                         TextHAlign hAlign = TextHAlign::Left, TextVAlign vAlign = TextVAlign::Top);
    // The same; a null text is an empty text.
    static Label* create(const char* text, const std::string& fontName, float fontSize, Size dimensions = {},
                         TextHAlign hAlign = TextHAlign::Left, TextVAlign vAlign = TextVAlign::Top);
    using Node::init;
    bool init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions, TextHAlign hAlign,
              TextVAlign vAlign);
    ~Label() override;

    // Replaces the text (UTF-8); the content size follows.
    void setString(const std::string& text);
    // The same; null is empty.
    void setString(const char* text);
    const std::string& string() const { return text_; }
    // Font size in points.
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }
    void setFontName(const std::string& fontName);
    const std::string& fontName() const { return fontName_; }
    // The box (0 width: no wrapping; 0 height: as high as the text).
    void setDimensions(Size dimensions);
    Size dimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);
    TextHAlign horizontalAlignment() const { return hAlign_; }
    TextVAlign verticalAlignment() const { return vAlign_; }

    // The wrapped lines as laid out (UTF-8, without the breaking spaces and newlines).
    const std::vector<std::string>& lines() const { return lines_; }
    // Height of one line in points (the font's line height).
    float lineHeight() const { return lineHeight_; }
    // The size of the text itself in points: widest line × (lines × line height); empty text is 0 × 0.
    Size textSize() const { return textSize_; }

    void draw(Renderer& renderer, const DrawContext& context) override;
    std::string inspectText() const override { return text_; }

private:
    void relayout();
    void renderTexture();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;

    std::vector<std::string> lines_;
    std::vector<float> lineWidths_;
    float lineHeight_ = 0;
    Size textSize_;
    Texture* texture_ = nullptr; // owned; rendered on first draw after a change
    bool textureDirty_ = true;
};

} // namespace stage
