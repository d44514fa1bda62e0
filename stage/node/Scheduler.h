// Timers on the director's clock: per-frame updates of nodes and interval timers of
// target + handler pairs. Targets are held weakly; a target that is gone is never called.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/base/Ref.h"

namespace stage {

class Node;

class Scheduler {
public:
    // Calls `handler` on `target` every `interval` seconds (0: every frame), `repeat` extra times
    // after the first (kRepeatForever: forever), the first call after `delay` when delay > 0.
    // Scheduling an existing pair again changes its interval and restarts it.
    void schedule(Ref* target, TimerHandler handler, float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const Ref* target, TimerHandler handler);
    bool isScheduled(const Ref* target, TimerHandler handler) const;
    // Calls target->update(dt) every frame, before the interval timers.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(const Ref* target);
    // An engine-internal timer keyed by (owner, key); the function runs while owner is alive.
    void scheduleFunction(Ref* owner, const std::string& key, std::function<void(float)> fn, float interval,
                          unsigned repeat, float delay, bool paused);
    void unscheduleFunction(const Ref* owner, const std::string& key);
    // Removes every timer and update of `target`.
    void unscheduleAll(const Ref* target);
    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    // Advances every timer by dt seconds; runs on the main thread once a frame.
    void update(float dt);
    // Timers currently registered (tests).
    size_t timerCount() const;

private:
    struct Timer {
        WeakRef<Ref> target;
        const Ref* key = nullptr;       // identity even after the target died
        TimerHandler handler = nullptr; // or:
        std::function<void(float)> function;
        std::string functionKey;
        bool isUpdate = false;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        bool inDelay = false;
        unsigned repeat = 0;
        unsigned long fired = 0;
        bool paused = false;
        bool removed = false;
    };
    using TimerPtr = std::shared_ptr<Timer>;
    TimerPtr find(const Ref* target, TimerHandler handler) const;
    void add(TimerPtr timer);
    void fire(Timer& timer, float dt);

    std::vector<TimerPtr> updates_;
    std::vector<TimerPtr> timers_;
    bool updating_ = false;
};

} // namespace stage
