/*
 * Builds actions out of other actions by forwarding start, step and stop to the children.
 * Completion follows from the children, not from the parent's elapsed time, and the parent's own
 * update() is not involved. In Sequence and the two repeats, a child that ends mid-step hands its
 * overshoot() to whatever runs next, so a chain does not lose time at the joints. Spawn instead
 * gives every unfinished child the full step.
 */
#include "stage/actions/CompositeActions.h"

#include "stage/base/Log.h"

namespace stage {

// ---- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Sequence>(actions); }

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (auto* a : actions) {
        if (!a) {
            logError("Sequence: a null action is left out");
            continue;
        }
        actions_.emplace_back(a);
        total += a->duration();
    }
    return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    index_ = 0;
    currentStarted_ = false;
    leftover_ = 0;
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    double left = dt;
    while (index_ < actions_.size()) {
        FiniteTimeAction* a = actions_[index_].get();
        if (!currentStarted_) {
            // Started only when its turn comes, so a MoveTo reads the position its predecessor
            // left.
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        a->step(static_cast<float>(left));
        if (!a->isDone()) return;
        // With children of 0.5 and 1 second and a step of 0.7, the first leaves 0.2, which the
        // second gets in this same call. An instant child passes on its whole step.
        left = a->overshoot();
        a->stop();
        ++index_;
        currentStarted_ = false;
    }
    // Reached only when no child is left to run; an enclosing sequence reads this through
    // overshoot().
    leftover_ = left;
}

void Sequence::stop() {
    // Children before the index were stopped when they finished and later ones have not started,
    // so at most the current one needs stopping.
    if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const { return index_ >= actions_.size(); }

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions_) copies.push_back(a->clone());
    return create(copies);
}

// ---- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createObject<Spawn>(std::vector<FiniteTimeAction*>(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        // Children of 0.5 and 2 seconds give 2; the inherited overshoot() is measured against
        // this.
        if (a->duration() > longest) longest = a->duration();
    }
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    stopped_.assign(actions_.size(), false);
    // All children read their start values here, before any of them is stepped.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (stopped_[i]) continue;
        actions_[i]->step(dt);
        if (actions_[i]->isDone()) {
            actions_[i]->stop();
            stopped_[i] = true;
        }
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        // The size test covers a stop() before the first start, when no flags exist yet.
        if (i < stopped_.size() && !stopped_[i]) actions_[i]->stop();
    }
    stopped_.assign(actions_.size(), true);
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    for (bool s : stopped_) {
        if (!s) return false;
    }
    return true;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : actions_) copies.push_back(a->clone());
    return createObject<Spawn>(copies);
}

// ---- Repeat -----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createObject<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = times;
    return initWithDuration(action->duration() * times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    leftover_ = 0;
    // With zero times the inner action is not started, and isDone() holds at once.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    double left = dt;
    while (done_ < times_) {
        inner_->step(static_cast<float>(left));
        if (!inner_->isDone()) return;
        // An inner action of 1 second and a step of 2.5 leave 1.5, then 0.5, so the third run
        // begins within the same step.
        left = inner_->overshoot();
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);
        // An instant inner action runs once per step, not all its repeats in one frame.
        if (inner_->duration() <= 0 && done_ < times_) return;
    }
    leftover_ = left;
}

void Repeat::stop() {
    // After the last run the inner action is already stopped and was not restarted.
    if (done_ < times_) inner_->stop();
    ActionInterval::stop();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

// ---- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) { return createObject<RepeatForever>(action); }

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    double left = dt;
    // The cap bounds the restarts in one step when the inner action is very short; time left after
    // 1000 runs is dropped.
    for (int guard = 0; guard < 1000; ++guard) {
        inner_->step(static_cast<float>(left));
        if (!inner_->isDone()) return;
        left = inner_->overshoot();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An instant inner action hands its whole step back, so without this return it would run
        // again until the cap.
        if (inner_->duration() <= 0 || left <= 0) return;
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

} // namespace stage
