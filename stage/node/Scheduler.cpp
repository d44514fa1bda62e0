/*
 * Runs timers from two lists, per-frame updates first and interval timers second, once for each
 * call of update. Scheduling appends a shared Timer record, while unscheduling only marks it as
 * removed. The mark takes effect at once, even for a record still waiting in the list being
 * walked, and the records are erased at the end of update. Callbacks may therefore schedule and
 * unschedule freely while the lists are being walked.
 */
#include "stage/node/Scheduler.h"

#include <algorithm>

#include "stage/node/Node.h"

namespace stage {
namespace {
// Frame times add up in binary fractions; a timer due at 20 s must fire on the frame that reaches
// 20 s, not one frame later because 1200 × (1/60) came out a hair short.
constexpr double kEpsilon = 1e-5;
} // namespace

// Skips removed records, so a pair unscheduled and scheduled again before the next purge gets a
// new timer. Function timers are matched by owner and key elsewhere.
Scheduler::TimerPtr Scheduler::find(const Ref* target, TimerHandler handler) const {
    for (const auto& t : timers_) {
        if (!t->removed && t->key == target && t->handler == handler && !t->function) return t;
    }
    return nullptr;
}

void Scheduler::add(TimerPtr timer) {
    if (timer->isUpdate)
        updates_.push_back(std::move(timer));
    else
        timers_.push_back(std::move(timer));
}

void Scheduler::schedule(Ref* target, TimerHandler handler, float interval, unsigned repeat, float delay, bool paused) {
    if (!target || !handler) return;
    if (auto existing = find(target, handler)) {
        // Only the interval and the elapsed time change here; repeat, delay and paused arguments
        // are not applied to an existing timer.
        existing->interval = std::max(0.0f, interval);
        existing->elapsed = 0;
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target.reset(target);
    t->key = target;
    t->handler = handler;
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    // Without a delay the first call waits one interval. With interval 2, delay 0 gives calls at
    // 2, 4 and 6 s, and delay 0.5 gives 0.5, 2.5 and 4.5 s.
    t->inDelay = delay > 0;
    t->repeat = repeat;
    t->paused = paused;
    add(std::move(t));
}

void Scheduler::unschedule(const Ref* target, TimerHandler handler) {
    for (auto& t : timers_) {
        if (t->key == target && t->handler == handler && !t->function) t->removed = true;
    }
}

bool Scheduler::isScheduled(const Ref* target, TimerHandler handler) const { return find(target, handler) != nullptr; }

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    for (auto& t : updates_) {
        if (t->key == target && !t->removed) return;
    }
    auto t = std::make_shared<Timer>();
    t->target.reset(target);
    t->key = target;
    t->isUpdate = true;
    t->repeat = kRepeatForever;
    t->paused = paused;
    add(std::move(t));
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    for (auto& t : updates_) {
        if (t->key == target) t->removed = true;
    }
}

void Scheduler::scheduleFunction(Ref* owner, const std::string& key, std::function<void(float)> fn, float interval,
                                 unsigned repeat, float delay, bool paused) {
    // Unlike schedule, this replaces the old timer outright, so the repeat count and delay start
    // afresh.
    unscheduleFunction(owner, key);
    auto t = std::make_shared<Timer>();
    t->target.reset(owner);
    t->key = owner;
    t->function = std::move(fn);
    t->functionKey = key;
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->inDelay = delay > 0;
    t->repeat = repeat;
    t->paused = paused;
    add(std::move(t));
}

void Scheduler::unscheduleFunction(const Ref* owner, const std::string& key) {
    for (auto& t : timers_) {
        if (t->key == owner && t->function && t->functionKey == key) t->removed = true;
    }
}

void Scheduler::unscheduleAll(const Ref* target) {
    for (auto& t : updates_) {
        if (t->key == target) t->removed = true;
    }
    for (auto& t : timers_) {
        if (t->key == target) t->removed = true;
    }
}

// A paused timer gains no elapsed time, so after resumeTarget it waits only for the remainder.
// Timers added later follow their own paused argument.
void Scheduler::pauseTarget(const Ref* target) {
    for (auto& t : updates_) {
        if (t->key == target) t->paused = true;
    }
    for (auto& t : timers_) {
        if (t->key == target) t->paused = true;
    }
}

void Scheduler::resumeTarget(const Ref* target) {
    for (auto& t : updates_) {
        if (t->key == target) t->paused = false;
    }
    for (auto& t : timers_) {
        if (t->key == target) t->paused = false;
    }
}

void Scheduler::fire(Timer& t, float dt) {
    Ref* target = t.target.get();
    if (!target) {
        t.removed = true;
        return;
    }
    // Keep the target alive through its own call even if the call removes it from the tree.
    RefPtr<Ref> hold(target);
    // The cast holds because isUpdate is set only in scheduleUpdate, which takes a Node.
    if (t.isUpdate)
        static_cast<Node*>(target)->update(dt);
    else if (t.function)
        t.function(dt);
    else
        (target->*t.handler)(dt);
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Timers added while running wait for the next frame: walk a snapshot.
    std::vector<TimerPtr> updates = updates_;
    for (auto& t : updates) {
        if (!t->removed && !t->paused) fire(*t, dt);
    }
    // Copied after the updates have run, so an interval timer added by a node's update call
    // already counts this frame.
    std::vector<TimerPtr> timers = timers_;
    for (auto& tp : timers) {
        Timer& t = *tp;
        if (t.removed || t.paused) continue;
        t.elapsed += dt;
        bool due;
        if (t.inDelay) {
            due = t.elapsed + kEpsilon >= t.delay;
        } else {
            due = t.elapsed + kEpsilon >= t.interval;
        }
        if (!due) continue;
        // The callback gets the whole time since its last call, and fires at most once a frame:
        // interval 0.1 with dt 0.35 gives one call with 0.35, and no remainder is carried over.
        float passed = static_cast<float>(t.elapsed);
        t.elapsed = 0;
        t.inDelay = false;
        ++t.fired;
        // With repeat 2 the third firing makes 3 > 2 and ends the timer. Marking it before the
        // call lets the handler schedule itself again, since find then passes over this record.
        if (t.repeat != kRepeatForever && t.fired > t.repeat) t.removed = true;
        fire(t, passed);
    }
    auto purge = [](std::vector<TimerPtr>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](const TimerPtr& t) { return t->removed; }), v.end());
    };
    purge(updates_);
    purge(timers_);
    updating_ = false;
}

// Removed records stay in the lists until the next update, so they are left out of the count.
size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& t : timers_) n += !t->removed;
    for (auto& t : updates_) n += !t->removed;
    return n;
}

} // namespace stage
