#include "stage/actions/Action.h"

#include <algorithm>

namespace stage {
namespace {
// Summed frame times fall a hair short of round durations; finish within this margin.
constexpr double kFinishMargin = 1e-5;
} // namespace

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = std::max(0.0f, seconds);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // Every step counts in full, so an action started between frames ends exactly `duration`
    // seconds of frames later.
    firstTick_ = false;
    elapsed_ += dt;
    if (duration_ <= 0) {
        update(1);
        return;
    }
    double t = elapsed_ / duration_;
    if (elapsed_ + kFinishMargin >= duration_) t = 1;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

bool ActionInterval::isDone() const { return !firstTick_ && (duration_ <= 0 || elapsed_ + kFinishMargin >= duration_); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    lastStep_ = dt;
    if (done_) return;
    done_ = true;
    update(1);
}

} // namespace stage
