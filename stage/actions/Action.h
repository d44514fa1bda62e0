// Actions change a node over time: the base classes, timed (interval) and instant actions.
#pragma once
#include "stage/base/Ref.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    // Binds the action to the node that runs it and resets its progress.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action ends or is stopped.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Sets progress t in 0..1.
    virtual void update(float t) {}
    virtual bool isDone() const = 0;
    // A fresh copy that can run on another node.
    virtual Action* clone() const = 0;
    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration (seconds); instant actions have duration 0.
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    // Seconds of the last step left over after the action finished (carried into what follows).
    virtual double overshoot() const { return 0; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

// Runs over its duration: progress is elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double overshoot() const override { return elapsed_ > duration_ ? elapsed_ - duration_ : 0; }
    double elapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float seconds);
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Happens at once, on the first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    double overshoot() const override { return lastStep_; }

protected:
    bool done_ = false;
    double lastStep_ = 0;
};

} // namespace stage
