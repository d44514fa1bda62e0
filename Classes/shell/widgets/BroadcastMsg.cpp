// The scrolling banner.
#include "shell/widgets/BroadcastMsg.h"

#include "shell/widgets/GameStyle.h"

#include <utility>

#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"

// Scrolls one line of text through a clipped window using two identical labels that take turns.
// setdatas stores the settings, the first onEnter builds the window and labels from them through
// LoadResource, and a timer then calls UpdateData. Text and colour are read only while building,
// so they have to be set before that entry.
BroadcastMsg* BroadcastMsg::create() { return stage::createObject<BroadcastMsg>(); }

void BroadcastMsg::setdatas(std::string text, float interval, stage::Size size, stage::Vec2 position,
                            stage::Color3B colour) {
    m_text = std::move(text);
    m_interval = interval;
    m_viewSize = size;
    m_viewPosition = position;
    m_color = colour;
    m_gap = size.width / 2;
}

void BroadcastMsg::onEnter() {
    stage::Node::onEnter();
    // Entering again (a scene coming back) keeps the banner it has.
    if (!getChildByTag(kClipTag)) LoadResource();
    schedule(stage::timerHandler(&BroadcastMsg::UpdateData), m_interval);
}

void BroadcastMsg::LoadResource() {
    float x = m_viewPosition.x, y = m_viewPosition.y, w = m_viewSize.width, h = m_viewSize.height;
    stage::DrawNode* stencil = stage::DrawNode::create();
    const stage::Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    stencil->drawPolygon(corners, 4, stage::Color4F{1, 1, 1, 1}, 0, stage::Color4F{1, 1, 1, 1});
    stage::ClippingNode* clip = stage::ClippingNode::create(stencil);
    clip->setTag(kClipTag);
    clip->setContentSize(stage::Director::instance().winSize());
    clip->setAnchorPoint({0, 0});
    // With the clip at the origin, the stencil and both labels share the banner's own coordinates.
    clip->setPosition(0, 0);

    m_first = stage::Label::create(m_text, kGameFont, m_fontSize);
    m_second = stage::Label::create(m_text, kGameFont, m_fontSize);
    if (!m_first || !m_second) {
        // Both pointers are cleared together, which makes UpdateData do nothing. The clip is still
        // added, so onEnter finds its tag and does not build again.
        m_first = m_second = nullptr;
        addChild(clip);
        return;
    }
    m_first->setAnchorPoint({0, 0});
    m_first->setPosition(x, y);
    m_first->setTag(kFirstLabelTag);
    m_first->setColor(m_color);
    m_second->setAnchorPoint({0, 0});
    // With the window at x 100, a text 300 wide and a gap of 200, the second copy starts at 600.
    m_second->setPosition(x + m_first->contentSize().width + m_gap, y);
    m_second->setTag(kSecondLabelTag);
    m_second->setColor(m_color);
    clip->addChild(m_first);
    clip->addChild(m_second);
    addChild(clip);
}

void BroadcastMsg::UpdateData(float) {
    if (!m_first || !m_second) return;
    float left = m_viewPosition.x;
    float firstWidth = m_first->contentSize().width;
    stage::Vec2 p = m_first->position();
    if (p.x > left - firstWidth)
        m_first->setPosition(p.x - 1, p.y);
    else
        m_first->setPosition(m_second->position().x + firstWidth + m_gap, p.y);
    // The first copy has already moved in this tick, so a jump here builds on its new place: with
    // the first at 200, a text 300 wide and a gap of 200, the second lands at 700.
    stage::Vec2 q = m_second->position();
    if (q.x > left - m_second->contentSize().width)
        m_second->setPosition(q.x - 1, q.y);
    else
        m_second->setPosition(m_first->position().x + firstWidth + m_gap, q.y);
}
