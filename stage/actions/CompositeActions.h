// Actions made of actions: one after another, all at once, repeated, repeated forever.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "stage/actions/Action.h"

namespace stage {

// Runs its actions one after another; time left over by one is carried into the next.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    double overshoot() const override { return leftover_; }
    Sequence* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t index_ = 0;
    bool currentStarted_ = false;
    double leftover_ = 0;
};

// Runs its actions together; done when all are done.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    Spawn* clone() const override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> stopped_;
};

// Runs its action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return done_ >= times_; }
    double overshoot() const override { return leftover_; }
    Repeat* clone() const override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned done_ = 0;
    double leftover_ = 0;
};

// Runs its action again and again until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    FiniteTimeAction* inner() const { return inner_.get(); }

private:
    RefPtr<FiniteTimeAction> inner_;
};

} // namespace stage
