/*
 * Keeps a list of handlers without duplicates and calls each on Back from a copy of that list. The
 * copy shares its entries with the list, so a removal made by one handler is seen by the loop
 * still running.
 */
#include "stage/input/KeyDispatcher.h"

#include <algorithm>

#include "stage/base/Ref.h"

namespace stage {

void KeyDispatcher::addHandler(KeyHandler* handler) {
    if (!handler || hasHandler(handler)) return;
    auto e = std::make_shared<Entry>();
    e->handler = handler;
    entries_.push_back(std::move(e));
}

void KeyDispatcher::removeHandler(KeyHandler* handler) {
    for (auto& e : entries_) {
        if (e->handler == handler) e->removed = true;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->removed; }),
                   entries_.end());
}

bool KeyDispatcher::hasHandler(const KeyHandler* handler) const {
    for (auto& e : entries_) {
        if (e->handler == handler && !e->removed) return true;
    }
    return false;
}

void KeyDispatcher::dispatchBack() {
    // A handler added during the loop is not in this copy and waits for the next Back.
    auto snapshot = entries_;
    for (auto& e : snapshot) {
        if (e->removed) continue;
        Ref* ref = dynamic_cast<Ref*>(e->handler);
        // Keeps a handler that is a Ref alive if its own call drops the last other reference.
        RefPtr<Ref> hold(ref);
        e->handler->onBackKey();
    }
}

size_t KeyDispatcher::handlerCount() const { return entries_.size(); }

} // namespace stage
