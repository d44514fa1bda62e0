/*
 * Turns progress from 0 to 1 into node properties. Starting runs the base version first and then
 * reads the start value from the node, which must not be null. Updates compute the property afresh
 * from start value and goal instead of adding to the current one, so rounding errors do not build
 * up over frames, but changes made to the same property by others during the run are overwritten.
 */
#include "stage/actions/IntervalActions.h"

#include <cmath>

#include "stage/node/Node.h"

namespace stage {
namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Rounds instead of truncating: from 0 to 255 at 0.5 gives 127.5, stored as 128. The bytes become
// floats first, so a falling value does not wrap. t must stay within 0..1 for the result to fit a
// byte.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(lerp(a, b, t))); }
} // namespace

MoveTo* MoveTo::create(float seconds, Vec2 to) { return createObject<MoveTo>(seconds, to); }
bool MoveTo::init(float seconds, Vec2 to) {
    to_ = to;
    return initWithDuration(seconds);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at each start, so a repeated MoveTo finds the node already at its goal unless something
    // else has moved it.
    from_ = target->position();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(float seconds, Vec2 delta) { return createObject<MoveBy>(seconds, delta); }
bool MoveBy::init(float seconds, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(seconds);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A repeat starts from where the last run ended, so a delta of 10 run three times moves by 30.
    from_ = target->position();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float seconds, float sx, float sy) { return createObject<ScaleTo>(seconds, sx, sy); }
bool ScaleTo::init(float seconds, float sx, float sy) {
    toX_ = sx;
    toY_ = sy;
    return initWithDuration(seconds);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(float seconds, float fx, float fy) {
    auto* a = new ScaleBy();
    a->factorX_ = fx;
    a->factorY_ = fy;
    // The factors passed as the goal here are overwritten at start, when the scale to multiply is
    // known.
    a->init(seconds, fx, fy);
    a->autorelease();
    return a;
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale read by the base call: 2 with a factor of 1.5 gives a goal of 3.
    toX_ = fromX_ * factorX_;
    toY_ = fromY_ * factorY_;
}

RotateTo* RotateTo::create(float seconds, float degrees) { return createObject<RotateTo>(seconds, degrees); }
bool RotateTo::init(float seconds, float degrees) {
    to_ = degrees;
    return initWithDuration(seconds);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->rotation();
}
void RotateTo::update(float t) {
    // Plain interpolation, not the shortest way round: from 350 to 10 it turns back through 340
    // degrees.
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

RotateBy* RotateBy::create(float seconds, float degrees) { return createObject<RotateBy>(seconds, degrees); }
bool RotateBy::init(float seconds, float degrees) {
    delta_ = degrees;
    return initWithDuration(seconds);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->rotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

FadeTo* FadeTo::create(float seconds, uint8_t to) { return createObject<FadeTo>(seconds, to); }
bool FadeTo::init(float seconds, uint8_t to) {
    to_ = to;
    return initWithDuration(seconds);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->opacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float seconds) {
    auto* a = new FadeIn();
    a->init(seconds, 255);
    a->autorelease();
    return a;
}
void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    // Must follow the base call, which sets from_ to the node's current opacity.
    from_ = 0;
}

FadeOut* FadeOut::create(float seconds) {
    auto* a = new FadeOut();
    a->init(seconds, 0);
    a->autorelease();
    return a;
}

TintTo* TintTo::create(float seconds, Color3B to) { return createObject<TintTo>(seconds, to); }
bool TintTo::init(float seconds, Color3B to) {
    to_ = to;
    return initWithDuration(seconds);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->color();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

Blink* Blink::create(float seconds, int times) { return createObject<Blink>(seconds, times); }
bool Blink::init(float seconds, int times) {
    // At least one, since update() divides by it.
    times_ = times < 1 ? 1 : times;
    return initWithDuration(seconds);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    wasVisible_ = target->isVisible();
}
void Blink::update(float t) {
    // step() advances the elapsed time first, so the final update sees isDone() true and leaves
    // visibility to stop().
    if (!target_ || isDone()) return;
    float slice = 1.0f / times_;
    float m = std::fmod(t, slice);
    // With 2 times a slice is 0.5: at progress 0.6 the remainder is 0.1, in the first half, so
    // visibility is inverted; at 0.8 it is 0.3 and the original value returns.
    target_->setVisible(m > slice / 2 ? wasVisible_ : !wasVisible_);
}
void Blink::stop() {
    // Must come before the base stop(), which clears target_. It also restores visibility when the
    // blink is cut short.
    if (target_) target_->setVisible(wasVisible_);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float seconds) {
    auto* a = new DelayTime();
    a->initWithDuration(seconds);
    a->autorelease();
    return a;
}

} // namespace stage
