/*
 * Keeps a list of running actions, each bound to a node, and steps them in the order they were
 * added. While update() walks that list nothing may change its size, so new entries wait in a
 * second list and removals only set a flag. purge() then drops the flagged entries and appends the
 * waiting ones. Lookups and removals search both lists, so an action added mid-frame can be found
 * or cancelled before its first step.
 */
#include "stage/actions/ActionManager.h"

#include <algorithm>

#include "stage/actions/Action.h"
#include "stage/node/Node.h"

namespace stage {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry e;
    e.action = action;
    e.target.reset(target);
    e.key = target;
    e.paused = paused;
    // Starting happens now, even when paused or while updating, so start values such as MoveTo's
    // are read from the node at this moment, not at the first step.
    action->startWithTarget(target);
    // Actions added while stepping start on the next frame.
    (updating_ ? added_ : entries_).push_back(std::move(e));
}


void ActionManager::removeAction(Action* action) {
    auto mark = [&](std::vector<Entry>& v) {
        for (auto& e : v) {
            if (!e.removed && e.action.get() == action) {
                e.removed = true;
                e.action->stop();
            }
        }
    };
    mark(entries_);
    mark(added_);
    if (!updating_) purge();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            if (!e.removed && e.key == target && e.action->tag() == tag) {
                e.removed = true;
                e.action->stop();
                // purge() reshapes the lists being walked, so the return must follow directly.
                if (!updating_) purge();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    bool any = false;
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            if (!e.removed && e.key == target) {
                e.removed = true;
                any = true;
                e.action->stop();
            }
        }
    }
    if (any && !updating_) purge();
}

void ActionManager::forgetTarget(const Node* target) {
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            // Compares the plain pointer without dereferencing it, as the node is being torn down.
            if (e.key == target) e.removed = true;
        }
    }
    if (!updating_) purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            if (!e.removed && e.key == target && e.action->tag() == tag) return e.action.get();
        }
    }
    return nullptr;
}

int ActionManager::numberOfRunningActions(const Node* target) const {
    int n = 0;
    for (auto* v : {&entries_, &added_}) {
        // Adds 0 or 1 for each entry; paused entries count too.
        for (auto& e : *v) n += !e.removed && e.key == target;
    }
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            // Reaches only entries already present; an action added later takes the paused flag
            // given to addAction().
            if (e.key == target) e.paused = true;
        }
    }
}

void ActionManager::resumeTarget(const Node* target) {
    for (auto* v : {&entries_, &added_}) {
        for (auto& e : *v) {
            if (e.key == target) e.paused = false;
        }
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Node* target = entries_[i].target.get();
        if (!target) {
            // The node is gone, so the entry is dropped without stop().
            entries_[i].removed = true;
            continue;
        }
        // A callback in the step may release the node or the action, so both are held until the
        // step and stop() have run.
        RefPtr<Node> holdTarget(target);
        RefPtr<Action> holdAction = entries_[i].action;
        holdAction->step(dt);
        // The step may have called back into the game, which may have removed this entry.
        if (!entries_[i].removed && holdAction->isDone()) {
            entries_[i].removed = true;
            holdAction->stop();
        }
    }
    updating_ = false;
    purge();
}

void ActionManager::purge() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
    for (auto& e : added_) {
        if (!e.removed) entries_.push_back(std::move(e));
    }
    added_.clear();
}

size_t ActionManager::actionCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += !e.removed;
    for (auto& e : added_) n += !e.removed;
    return n;
}

} // namespace stage
