// The typewriter's stencil: the finished lines in full and the current one as far as revealed.
#include "scenes/NewbieGuide/typewriteNode.h"

#include <algorithm>

#include "shell/App.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/text/Label.h"

namespace {
// Reveals a text by widening a stencil over a label that is laid out once. setContent must come
// first: it builds the nodes and derives line height and line count from two label heights. Each
// draw then advances the current line and rebuilds the stencil from the finished rectangles and
// the partial one, so the pace follows drawn frames, not elapsed time. immFinish jumps straight to
// the end state.
constexpr float kFontSize = 24;
// Taken off one line's height so that n lines of that height never count as n - 1.
constexpr double kLineSlack = 0.3;
const stage::Color4F kWhite{1, 1, 1, 1};
} // namespace

typewriteNode* typewriteNode::create() { return stage::createObject<typewriteNode>(); }

typewriteNode::~typewriteNode() {
    m_shownRects.clear();
    m_content.clear();
}

// With one line at 30 points the height used is 29.7, so a text of 89.9 points gives 3.03 and
// counts as 3 lines; divided by 30 it would give 2.99 and lose the last line.
typewriteNode::Lines typewriteNode::measureLines(float oneLineHeight, float textHeight) {
    Lines out;
    // A face that renders the placeholder (almost) empty must not divide by zero or less: the
    // whole text then counts as one line.
    if (!(oneLineHeight > static_cast<float>(kLineSlack))) {
        out.lineHeight = textHeight > 0 ? textHeight : 1;
        out.lineCount = 1;
        return out;
    }
    out.lineHeight = static_cast<float>(static_cast<double>(oneLineHeight) - kLineSlack);
    const double lines = static_cast<double>(textHeight) / out.lineHeight;
    // The cap comes before the cast because a double outside the range of int has no defined
    // conversion.
    out.lineCount = lines >= 1 ? static_cast<int>(std::min(lines, 1e6)) : 1;
    return out;
}

void typewriteNode::setContent(std::string text, float width, float height, int speed) {
    if (speed < 0) App::appLog("Assert failed: %s", "typewriteNode speed out of range!");
    m_speed = static_cast<float>(speed);
    m_content = std::move(text);
    m_width = width;
    m_height = height;

    // Removing the old clipper takes its label and stencil along, so all three are built anew.
    if (m_clipper) removeChild(m_clipper, true);
    m_clipper = stage::ClippingNode::create();
    m_clipper->setContentSize({width, -height});
    m_clipper->setAnchorPoint({0, 1});
    m_clipper->setPosition(0, 0);
    addChild(m_clipper);

    m_stencil = stage::DrawNode::create();
    m_stencil->setAnchorPoint({0, 1});
    m_stencil->setPosition(0, 0);
    m_clipper->setStencil(m_stencil);

    m_label = stage::Label::create("8", "2", kFontSize, stage::Size(width, 0), stage::TextHAlign::Left);
    if (!m_label) return;
    m_label->setFontSize(kFontSize);
    m_label->setPosition(0, 0);
    m_label->setAnchorPoint({0, 1});
    m_clipper->addChild(m_label);

    // Must be read before setString, while the label still holds the one-character placeholder.
    const float oneLine = m_label->contentSize().height;
    m_label->setString(m_content);
    const Lines lines = measureLines(oneLine, m_label->contentSize().height);
    m_lineHeight = lines.lineHeight;
    m_lineCount = lines.lineCount;
}

std::vector<stage::Vec2> typewriteNode::lineRect(int line, float w) const {
    const float top = -m_lineHeight * static_cast<float>(line);
    const float bottom = -m_lineHeight - m_lineHeight * static_cast<float>(line);
    return {{0, bottom}, {w, bottom}, {w, top}, {0, top}};
}

void typewriteNode::immFinish() {
    m_allShown = true;
    m_revealedWidth = m_width;
    m_shownRects.clear();
    for (int i = 0; i < m_lineCount; ++i) {
        const std::vector<stage::Vec2> r = lineRect(i, m_width);
        m_shownRects.insert(m_shownRects.end(), r.begin(), r.end());
    }
    // One past the last line; advance is no longer called once m_allShown is set, so this index is
    // not drawn.
    m_currentLine = m_lineCount;
}

// A line is finished only when the width is exceeded: at 330 points and speed 5, 66 calls reach
// 330 and the 67th stores the full rectangle and starts the next line at 0.
void typewriteNode::advance() {
    m_revealedWidth += m_speed;
    if (m_revealedWidth > m_width) {
        m_revealedWidth = m_width;
        const std::vector<stage::Vec2> r = lineRect(m_currentLine, m_revealedWidth);
        m_shownRects.insert(m_shownRects.end(), r.begin(), r.end());
        m_revealedWidth = 0;
        if (m_currentLine < m_lineCount - 1)
            ++m_currentLine;
        else
            m_allShown = true;
    }
}

void typewriteNode::drawShape(const stage::Vec2* corners) {
    if (m_stencil) m_stencil->drawPolygon(corners, 4, kWhite, 1, kWhite);
}

void typewriteNode::draw(stage::Renderer& renderer, const stage::DrawContext& context) {
    if (m_stencil) m_stencil->clear();
    if (!m_allShown) {
        advance();
        // A line not begun yet has nothing to show.
        if (m_revealedWidth > 0) drawShape(lineRect(m_currentLine, m_revealedWidth).data());
    }
    // Every four entries are one finished line, so the loop hands over the first corner of each
    // group.
    for (size_t i = 0; i + 3 < m_shownRects.size(); i += 4) drawShape(&m_shownRects[i]);
    stage::Node::draw(renderer, context);
}
