/*
 * Offers a new touch to the handlers in served order and records those that claim it; its later
 * moves and its end reach only these, through follow. The registration list, the sorted copies and
 * the claim lists share their entries, so marking an entry removed silences it in all of them,
 * even in a loop under way. A touch must begin before it can move or end: unknown ids are ignored.
 */
#include "stage/input/TouchDispatcher.h"

#include <algorithm>

#include "stage/base/Ref.h"

namespace stage {
namespace {
// Keeps a handler that is also an engine object alive through its own call.
struct HoldHandler {
    // A handler that is not a Ref gives null here and is not held, so its owner must keep it alive
    // during the call.
    explicit HoldHandler(TouchHandler* h) : ref(dynamic_cast<Ref*>(h)) {
        if (ref) ref->retain();
    }
    ~HoldHandler() {
        if (ref) ref->release();
    }
    Ref* ref;
};
} // namespace

void TouchDispatcher::addHandler(TouchHandler* handler, int priority, bool swallows) {
    if (!handler) return;
    for (auto& e : entries_) {
        // Touches claimed through the old entry send the handler nothing more; the new entry
        // serves touches that begin later.
        if (e->handler == handler && !e->removed) e->removed = true;
    }
    auto e = std::make_shared<Entry>();
    e->handler = handler;
    e->priority = priority;
    e->swallows = swallows;
    e->order = ++nextOrder_;
    entries_.push_back(std::move(e));
}

void TouchDispatcher::removeHandler(TouchHandler* handler) {
    for (auto& e : entries_) {
        if (e->handler == handler) e->removed = true;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const EntryPtr& e) { return e->removed; }),
                   entries_.end());
}

void TouchDispatcher::removeAllHandlers() {
    // Clearing the list alone would not stop a running dispatch or touches already claimed, which
    // hold these entries themselves.
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
}

bool TouchDispatcher::hasHandler(const TouchHandler* handler) const {
    for (auto& e : entries_) {
        if (e->handler == handler && !e->removed) return true;
    }
    return false;
}

std::vector<TouchDispatcher::EntryPtr> TouchDispatcher::sorted() const {
    std::vector<EntryPtr> v;
    for (auto& e : entries_) {
        if (!e->removed) v.push_back(e);
    }
    // With A at priority 0, then B at 0, then C at -1, the order is C, B, A.
    std::stable_sort(v.begin(), v.end(), [](const EntryPtr& a, const EntryPtr& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order > b->order;
    });
    return v;
}

std::vector<TouchHandler*> TouchDispatcher::handlersInOrder() const {
    std::vector<TouchHandler*> out;
    for (auto& e : sorted()) out.push_back(e->handler);
    return out;
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    // An id that begins again while active first ends as cancelled, so its earlier claimers are
    // told before the record is replaced.
    if (touches_.count(id)) touchCancelled(id, location);
    ActiveTouch& active = touches_[id];
    active.touch = Touch{id, location, location, location};
    // Handlers registered during this dispatch are not asked about this touch.
    for (auto& e : sorted()) {
        if (e->removed) continue;
        HoldHandler hold(e->handler);
        bool claimed = e->handler->onTouchBegan(&touches_[id].touch);
        // Checked before the next lookup, because touches_[id] would create the record anew.
        if (!touches_.count(id)) return; // cancelled from inside a handler
        // A handler that unregistered itself during the call gets no claim, even if it returned
        // true.
        if (claimed && !e->removed) {
            touches_[id].claimedBy.push_back(e);
            if (e->swallows) break;
        }
    }
    // Unclaimed touches are forgotten, so their later events stop at the lookup in follow.
    if (touches_[id].claimedBy.empty()) touches_.erase(id);
}

void TouchDispatcher::follow(int id, Vec2 location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    it->second.touch.previous = it->second.touch.location;
    it->second.touch.location = location;
    // The touch and its claimers are copied because a handler may end this touch from inside the
    // loop and erase the record.
    Touch touch = it->second.touch;
    std::vector<EntryPtr> claimed = it->second.claimedBy;
    // Erased before the handlers run, so they already see the touch as inactive and cannot end it
    // twice.
    if (phase != Phase::Moved) touches_.erase(it);
    for (auto& e : claimed) {
        if (e->removed) continue;
        HoldHandler hold(e->handler);
        switch (phase) {
        case Phase::Moved: e->handler->onTouchMoved(&touch); break;
        case Phase::Ended: e->handler->onTouchEnded(&touch); break;
        case Phase::Cancelled: e->handler->onTouchCancelled(&touch); break;
        }
        if (e->swallows) break;
    }
}

void TouchDispatcher::touchMoved(int id, Vec2 location) { follow(id, location, Phase::Moved); }
void TouchDispatcher::touchEnded(int id, Vec2 location) { follow(id, location, Phase::Ended); }
void TouchDispatcher::touchCancelled(int id, Vec2 location) { follow(id, location, Phase::Cancelled); }

} // namespace stage
