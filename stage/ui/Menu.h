// A menu: a layer holding menu items that tracks one finger at a time. It registers with the touch
// dispatcher at priority -128 and swallows the touches it claims; the item under the finger is
// selected while the finger moves and activated when it is lifted.
#pragma once
#include <initializer_list>
#include <vector>

#include "stage/node/Scene.h"
#include "stage/ui/MenuItem.h"

namespace stage {

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;
    static constexpr float kDefaultPadding = 5.0f;
    enum class State { Waiting, Tracking };

    // An empty menu at the window centre (its origin there; the anchor is ignored like a layer's).
    static Menu* create();
    // A menu holding these items (nulls are skipped).
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Adds an item (any node may be added; only items take touches).
    void addItem(MenuItem* item) { addChild(item); }
    // A disabled menu claims no touches.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    State state() const { return state_; }
    // The item under the finger while tracking, or null.
    MenuItem* selectedItem() const { return selected_.get(); }

    // Stacks the items top to bottom, centred on the menu's origin, `padding` points apart.
    void alignItemsVertically(float padding = kDefaultPadding);
    // Lines the items up left to right, centred on the menu's origin, `padding` points apart.
    void alignItemsHorizontally(float padding = kDefaultPadding);

    // Touch handling; subclasses may wrap these (a clipped menu, a drag rule) and call the base.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void onExit() override;

protected:
    // The topmost visible, enabled item whose content contains the touch point, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    // Unselects the tracked item and returns to waiting without activating anything.
    void cancelTracking();

private:
    std::vector<MenuItem*> items() const;

    State state_ = State::Waiting;
    int touchId_ = -1;
    WeakRef<MenuItem> selected_;
    bool enabled_ = true;
};

} // namespace stage
