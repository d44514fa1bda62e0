// The picture and number effects.
#include "scenes/fight/BaseBuffer.h"

#include "scenes/fight/FightPictures.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/LabelAtlas.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// ---- Picture effects ---------------------------------------------------------------------------

BaseBuffer::~BaseBuffer() = default;

// The picture is also held in m_sprite, so it outlives removal from the node. When it is missing,
// m_sprite stays null and the other methods do nothing visible.
void BaseBuffer::create(stage::Node* node) {
    stage::Sprite* sprite = FightPictureSprite(frameNameWithNumber("fight/xiaoguo/fightxiaoguo%d.png", m_tag));
    if (!sprite) return;
    m_sprite = sprite;
    sprite->setVisible(false);
    if (node) node->addChild(sprite, kBufferZ);
}

void BaseBuffer::active(stage::Vec2 point, int value) {
    m_value = value;
    if (!m_sprite) return;
    stage::Sprite* sprite = m_sprite.get();
    // Restarts an effect that is still showing; otherwise the earlier sequence would reach its
    // destroy step and hide the new one too soon.
    sprite->stopAllActions();
    sprite->setVisible(true);
    sprite->setPosition(point);
    sprite->setScale(1.0f);
    // Up and back takes 1 s; tags 1 to 8 add a third step and last 1.5 s.
    std::vector<stage::FiniteTimeAction*> steps{stage::ScaleTo::create(0.5f, 1.2f), stage::ScaleTo::create(0.5f, 1.0f)};
    // The eight skill and attack effects shrink a little before they go.
    if (m_tag >= kBufferSkill8 && m_tag <= kBufferComAtk) steps.push_back(stage::ScaleTo::create(0.5f, 0.8f));
    steps.push_back(stage::CallFunc::create(this, stage::callHandler(&BaseBuffer::destroy)));
    sprite->runAction(stage::Sequence::create(steps));
}

void BaseBuffer::destroy() {
    if (!m_sprite) return;
    m_sprite->stopAllActions();
    m_sprite->setVisible(false);
}

// Visibility is the only record of whether the effect runs, so whatever ends it must hide the
// sprite.
bool BaseBuffer::alive() { return m_sprite && m_sprite->isVisible(); }


// ---- Number effects ----------------------------------------------------------------------------

BloodBuffer::~BloodBuffer() = default;

void BloodBuffer::create(stage::Node* node) {
    const bool crit = m_tag == kBufferCritNumber;
    const char* digits = crit ? "fight/xiaoguo/atkcritlifeshuzi.png" : "fight/xiaoguo/atkcomlifeshuzi.png";
    // The label finds the picture in the cache, made without its pixels: it needs only its size.
    LoadFightPicture(digits);
    // The cells start at '0', and ':' follows '9' in ASCII, so ':' draws the eleventh cell. The
    // text "1000" is replaced in active before the label is shown.
    stage::LabelAtlas* label = stage::LabelAtlas::create("1000", digits, crit ? 27 : 26, crit ? 28 : 26, '0');
    if (!label) return;
    m_label = label;
    if (node) node->addChild(label, kBufferZ);
    label->setVisible(false);
    label->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
}

// For example, -120 gives ":120", and -2147483648 gives ":2147483648".
std::string BloodBuffer::textFor(int value) {
    // In 64 bits: the most negative server value has no 32-bit absolute value.
    return ":" + std::to_string(std::llabs(static_cast<long long>(value)));
}

void BloodBuffer::active(stage::Vec2 point, int value) {
    m_value = value;
    if (!m_label) return;
    stage::LabelAtlas* label = m_label.get();
    // Ends an earlier rise first, so two moves never pull at the label together.
    label->stopAllActions();
    label->setVisible(true);
    label->setScale(1.0f);
    label->setPosition(point);
    label->setString(textFor(value));
    // destroy is virtual, so the handler named through BaseBuffer runs the version below, which
    // hides the label and not the unused sprite.
    label->runAction(
        stage::Sequence::create({stage::MoveTo::create(0.8f, stage::Vec2(point.x, point.y + 100)),
                                 stage::CallFunc::create(this, stage::callHandler(&BaseBuffer::destroy))}));
}

void BloodBuffer::destroy() {
    if (!m_label) return;
    m_label->stopAllActions();
    m_label->setVisible(false);
}

bool BloodBuffer::alive() { return m_label && m_label->isVisible(); }
