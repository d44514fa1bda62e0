// A text revealed from left to right, one wrapped line at a time: the whole text is rendered once
// into a label seen through a stencil, and each time the node is drawn the stencil of the current
// line grows by `speed` points. The text hangs down from the node's position.
#pragma once
#include <string>
#include <vector>

#include "stage/node/Node.h"

namespace stage {
class ClippingNode;
class DrawNode;
class Label;
} // namespace stage

class typewriteNode : public stage::Node {
public:
    // An empty typewriter.
    static typewriteNode* create();
    ~typewriteNode() override;

    // Builds the clipper, stencil and label for `text` wrapped to `width` points and measures its
    // lines; `speed` is the points revealed per drawn frame (a negative one is reported).
    void setContent(std::string text, float width, float height, int speed);
    // Shows the whole text at once.
    void immFinish();

    // Each drawn frame: grows the current line's stencil, then the engine draws the children.
    void draw(stage::Renderer& renderer, const stage::DrawContext& context) override;

    // The four corners of wrapped line `line` shown `w` points wide, in this node's space.
    std::vector<stage::Vec2> lineRect(int line, float w) const;

    bool allShown() const { return m_allShown; }
    int lineCount() const { return m_lineCount; }
    int currentLine() const { return m_currentLine; }
    float revealedWidth() const { return m_revealedWidth; }
    float lineHeight() const { return m_lineHeight; }
    const std::vector<stage::Vec2>& shownRects() const { return m_shownRects; }
    stage::Label* label() const { return m_label; }
    stage::DrawNode* stencil() const { return m_stencil; }

    // Line measurement from the label's heights: one line (the placeholder) and the whole text.
    struct Lines {
        float lineHeight;
        int lineCount;
    };
    static Lines measureLines(float oneLineHeight, float textHeight);

private:
    void advance();
    void drawShape(const stage::Vec2* corners);

    stage::Label* m_label = nullptr; // child of the clipper
    std::string m_content;
    stage::DrawNode* m_stencil = nullptr; // the clipper's stencil (held by it)
    float m_revealedWidth = 0;
    stage::ClippingNode* m_clipper = nullptr; // child
    float m_lineHeight = 0;
    int m_lineCount = 0;
    int m_currentLine = 0;
    float m_width = 0;
    float m_height = 0;
    std::vector<stage::Vec2> m_shownRects; // four corners per line shown in full
    bool m_allShown = false;
    float m_speed = 0;
};
