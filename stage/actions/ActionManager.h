// Runs the actions of every node, once a frame, from the director's scheduler.
#pragma once
#include <vector>

#include "stage/actions/Action.h"
#include "stage/base/Ref.h"

namespace stage {

class Action;
class Node;

class ActionManager {
public:
    // Retains and starts `action` on `target`.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    // Drops a dying node's actions without calling their stop() (which could touch the node).
    void forgetTarget(const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int numberOfRunningActions(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    // Steps every running action by dt seconds; finished actions are stopped and released.
    void update(float dt);
    size_t actionCount() const;

private:
    struct Entry {
        RefPtr<Action> action;
        WeakRef<Node> target;
        const Node* key = nullptr;
        bool paused = false;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    std::vector<Entry> added_;
    void purge();
};

} // namespace stage
