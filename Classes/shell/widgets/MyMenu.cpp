// The clipped, drag-deaf menu.
#include "shell/widgets/MyMenu.h"

#include <cmath>

MyMenu* MyMenu::create() { return createWithArray({}); }

MyMenu* MyMenu::create(std::initializer_list<stage::MenuItem*> items) {
    return createWithArray(std::vector<stage::MenuItem*>(items));
}

MyMenu* MyMenu::createWithItems(stage::MenuItem* item, const std::vector<stage::MenuItem*>& more) {
    std::vector<stage::MenuItem*> items{item};
    items.insert(items.end(), more.begin(), more.end());
    return createWithArray(items);
}

MyMenu* MyMenu::createWithArray(const std::vector<stage::MenuItem*>& items) {
    auto* menu = new MyMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    // Not yet autoreleased when the init fails, so it is deleted directly.
    delete menu;
    return nullptr;
}

void MyMenu::setVisibleRect(stage::Vec2 origin, stage::Size size) { m_visibleRect = stage::Rect(origin, size); }

bool MyMenu::onTouchBegan(stage::Touch* touch) {
    // Both sides must be non-zero for the clip to apply: a 300 x 0 rectangle restricts nothing.
    bool clipped = m_visibleRect.size.width != 0 && m_visibleRect.size.height != 0;
    if (clipped && !m_visibleRect.contains(touch->location)) return false;
    m_touchStart = touch->location;
    m_moved = false;
    return stage::Menu::onTouchBegan(touch);
}

void MyMenu::onTouchEnded(stage::Touch* touch) {
    // Each axis is tested alone, and only where the touch ends: 9 points off in both x and y is
    // still a tap, 10 in x alone is a drag, and wandering away and back is a tap.
    m_moved = std::fabs(touch->location.x - m_touchStart.x) >= kDragDistance ||
              std::fabs(touch->location.y - m_touchStart.y) >= kDragDistance;
    if (m_moved) {
        cancelTracking();
        return;
    }
    stage::Menu::onTouchEnded(touch);
}
