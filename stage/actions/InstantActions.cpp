/*
 * Implements the effects of the instant actions. ActionInstant::step() calls update() once for
 * each start, so the progress argument is ignored and the whole effect sits in update(). The
 * call-back actions hold a function or a target and handler pair; the others act on the node in
 * target_, which stop() clears.
 */
#include "stage/actions/InstantActions.h"

#include "stage/node/Node.h"

namespace stage {

CallFunc* CallFunc::create(Ref* target, CallHandler handler) {
    auto* a = createObject<CallFunc>();
    a->pair_ = TargetHandler<CallHandler>(target, handler);
    return a;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = createObject<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}

void CallFunc::update(float) {
    // Each create() fills only one of the two, so the pair is used when no function is set.
    if (fn_)
        fn_();
    else
        pair_();
}

CallFunc* CallFunc::clone() const {
    auto* a = createObject<CallFunc>();
    a->pair_ = pair_;
    a->fn_ = fn_;
    return a;
}

CallFuncN* CallFuncN::create(Ref* target, CallNodeHandler handler) {
    auto* a = createObject<CallFuncN>();
    a->pair_ = TargetHandler<CallNodeHandler>(target, handler);
    return a;
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = createObject<CallFuncN>();
    a->fn_ = std::move(fn);
    return a;
}

void CallFuncN::update(float) {
    if (fn_)
        fn_(target_);
    else
        pair_(target_);
}

CallFuncN* CallFuncN::clone() const {
    auto* a = createObject<CallFuncN>();
    a->pair_ = pair_;
    a->fn_ = fn_;
    return a;
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void Place::update(float) {
    if (target_) target_->setPosition(at_);
}

void RemoveSelf::update(float) {
    // The parent may hold the last other reference to the node; ActionManager::update() keeps its
    // own during the step, so the node outlives this call.
    if (target_) target_->removeFromParent(true);
}

} // namespace stage
