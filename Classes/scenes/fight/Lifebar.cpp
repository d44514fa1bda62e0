// The life bar.
#include "scenes/fight/Lifebar.h"

#include "scenes/fight/FightPictures.h"
#include "shell/widgets/GameStyle.h"
#include "stage/actions/IntervalActions.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"

#include <cmath>
#include <cstdio>

namespace {
// Keeps a life value between 0 and full and shows it twice, as the horizontal scale of a picture
// and as text. setLife changes the value and the text at once, while the picture follows in a
// timed action.
constexpr int kLifebarZ = 500;
constexpr int kBarScaleActionTag = 1;
constexpr float kScreenMiddle = 240;
} // namespace

Lifebar::Lifebar(stage::Node* node, int life, float width, stage::Vec2 point)
    : m_full(static_cast<float>(life)), m_current(static_cast<float>(life)), m_parent(node) {
    const bool onLeft = point.x < kScreenMiddle;
    stage::Sprite* bar = FightPictureSprite("fight/xiaoguo/lifebar.png");
    // Without its picture the bar still keeps its scale, so the fight reads the same.
    if (!bar) bar = stage::Sprite::create();
    m_bar = bar;
    bar->setPosition(point);
    bar->setScale(1.0f);
    // Anchored at its outer end, so scaling moves only the end nearer the middle of the screen.
    bar->setAnchorPoint(onLeft ? stage::Vec2(0, 0.5f) : stage::Vec2(1, 0.5f));
    // A full life of 0 or less comes from the server now and then: such a bar is shown empty.
    if (m_full <= 0) bar->setScaleX(0);
    if (m_parent) m_parent->addChild(bar, kLifebarZ);

    if (stage::Label* label = stage::Label::create("", kGameFont, 12)) {
        m_label = label;
        label->setColor(stage::colors::white);
        label->setPosition(onLeft ? stage::Vec2(point.x + width / 2, point.y)
                                  : stage::Vec2(point.x - width / 2, point.y));
        if (m_parent) m_parent->addChild(label, kLifebarZ);
    }
    showNumbers();
}

Lifebar::~Lifebar() = default;

void Lifebar::setLife(int damage) {
    float change = static_cast<float>(damage);
    const float old = m_current;
    m_current -= static_cast<float>(damage);
    if (m_current > m_full) {
        m_current = m_full;
    } else if (m_current < 0) {
        // Only the life really lost sets the duration: 50 damage at 30 of 100 runs for 0.3 s, not
        // 0.5 s.
        change = old;
        m_current = 0;
    }
    // Without this, a hit during a running change would leave two actions setting the same scale.
    m_bar->stopActionByTag(kBarScaleActionTag);
    // Both the duration and the target divide by the full life, so an empty bar is set directly.
    if (m_full > 0) {
        stage::ScaleTo* scale = stage::ScaleTo::create(std::fabs(change) / m_full, m_current / m_full, 1.0f);
        scale->setTag(kBarScaleActionTag);
        m_bar->runAction(scale);
    } else {
        m_bar->setScaleX(0);
        m_bar->setScaleY(1.0f);
    }
    showNumbers();
}

void Lifebar::showNumbers() {
    if (!m_label) return;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(m_current), static_cast<int>(m_full));
    m_label->setString(text);
}
