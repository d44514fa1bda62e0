// Actions that happen at once: call-backs, showing, hiding, placing and removing the node.
#pragma once
#include <functional>

#include "stage/actions/Action.h"
#include "stage/base/Types.h"

namespace stage {

// Calls a target + handler pair (skipped when the target is gone), or a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, CallHandler handler);
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;
    bool init() { return true; }

private:
    TargetHandler<CallHandler> pair_;
    std::function<void()> fn_;
};

// Calls a target + handler pair with the node running the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(Ref* target, CallNodeHandler handler);
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override;
    bool init() { return true; }

private:
    TargetHandler<CallNodeHandler> pair_;
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create() { return createObject<Show>(); }
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override { return create(); }
};

class Hide : public ActionInstant {
public:
    static Hide* create() { return createObject<Hide>(); }
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override { return create(); }
};

class Place : public ActionInstant {
public:
    static Place* create(Vec2 p) { return createObject<Place>(p); }
    bool init(Vec2 p) {
        at_ = p;
        return true;
    }
    void update(float t) override;
    Place* clone() const override { return create(at_); }

private:
    Vec2 at_;
};

// Removes the node from its parent, with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create() { return createObject<RemoveSelf>(); }
    bool init() { return true; }
    void update(float t) override;
    RemoveSelf* clone() const override { return create(); }
};

} // namespace stage
