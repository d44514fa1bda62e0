// One finger (or the mouse) on the screen, in design coordinates.
#pragma once
#include "stage/base/Types.h"

namespace stage {

struct Touch {
    int id = 0;
    Vec2 location; // now
    Vec2 previous; // at the last event
    Vec2 start;    // where it began
};

// Receives the touches it claims: began returns true to claim; the rest follow only if claimed.
class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

// Receives the Back key.
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    virtual void onBackKey() {}
};

} // namespace stage
