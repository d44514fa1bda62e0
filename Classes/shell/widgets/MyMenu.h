// A menu restricted to a visible rectangle and deaf to drags: buttons inside scrolling lists react
// only to taps that begin on a visible row and end within 10 points of where they began.
#pragma once
#include <initializer_list>
#include <vector>

#include "stage/ui/Menu.h"

class MyMenu : public stage::Menu {
public:
    // A touch that ends this far (points) or farther from its start in x or y is a drag, not a tap.
    static constexpr float kDragDistance = 10.0f;

    // An empty menu (at the window centre, like the engine's menu).
    static MyMenu* create();
    // A menu holding these items (nulls skipped).
    static MyMenu* create(std::initializer_list<stage::MenuItem*> items);
    // A menu holding `item` and then the items of `more`.
    static MyMenu* createWithItems(stage::MenuItem* item, const std::vector<stage::MenuItem*>& more);
    static MyMenu* createWithArray(const std::vector<stage::MenuItem*>& items);

    // Touches may begin only inside this rectangle (world design points); a zero size means anywhere.
    void setVisibleRect(stage::Vec2 origin, stage::Size size);
    stage::Rect visibleRect() const { return m_visibleRect; }
    // The last touch ended away from where it began.
    bool moved() const { return m_moved; }

    // Not claimed outside the visible rectangle; otherwise the engine menu's handling.
    bool onTouchBegan(stage::Touch* touch) override;
    // A drag returns the menu to waiting without activating anything; a tap activates the item.
    void onTouchEnded(stage::Touch* touch) override;

private:
    stage::Rect m_visibleRect;
    stage::Vec2 m_touchStart;
    bool m_moved = false;
};
