// A fighter's life bar on the fight scene: the bar picture scaled to the share of life left, and a
// "current/full" label beside it.
#pragma once
#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"

class Lifebar : public stage::Ref {
public:
    // Adds the bar at `point` (design points) and its label to `node` at z 500, full and current
    // life `life`; `width` is the bar's width in points. Bars on the left half grow rightwards.
    Lifebar(stage::Node* node, int life, float width, stage::Vec2 point);
    ~Lifebar() override;

    // Takes `damage` off the current life (a negative damage heals), never below 0 nor above full;
    // the bar shrinks or grows over |change| / full seconds and the label shows the new numbers.
    void setLife(int damage);

    float fullLife() const { return m_full; }
    float currentLife() const { return m_current; }
    stage::Sprite* barSprite() const { return m_bar.get(); }
    stage::Label* label() const { return m_label.get(); }

private:
    void showNumbers();

    float m_full = 0;
    float m_current = 0;
    stage::Node* m_parent = nullptr;
    stage::RefPtr<stage::Sprite> m_bar;
    stage::RefPtr<stage::Label> m_label;
};
