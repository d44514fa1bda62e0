// Targeted touch dispatch: handlers sorted by priority (lower first); among equal priorities a
// later registration is served first. A handler that claims a touch and swallows stops it there.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "stage/input/Touch.h"

namespace stage {

class TouchDispatcher {
public:
    // Registers `handler`; registering it again replaces its priority and swallowing.
    void addHandler(TouchHandler* handler, int priority, bool swallows);
    // Unregisters; safe during dispatch (the handler gets no further events).
    void removeHandler(TouchHandler* handler);
    void removeAllHandlers();
    bool hasHandler(const TouchHandler* handler) const;
    // Handlers in the order they are served (tests, inspection).
    std::vector<TouchHandler*> handlersInOrder() const;

    // The host's input, in design coordinates.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    bool isTouchActive(int id) const { return touches_.count(id) != 0; }

private:
    struct Entry {
        TouchHandler* handler = nullptr;
        int priority = 0;
        bool swallows = false;
        unsigned long order = 0;
        bool removed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;
    struct ActiveTouch {
        Touch touch;
        std::vector<EntryPtr> claimedBy;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void follow(int id, Vec2 location, Phase phase);
    std::vector<EntryPtr> sorted() const;

    std::vector<EntryPtr> entries_;
    std::map<int, ActiveTouch> touches_;
    unsigned long nextOrder_ = 0;
};

} // namespace stage
