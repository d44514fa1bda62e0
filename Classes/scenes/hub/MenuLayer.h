// A small pop-up menu of two to four picture buttons and a cancel button over a dimmed screen;
// other screens fill it with their own buttons (the weapon screen's choice of action).
#pragma once
#include <vector>

#include "shell/layers/BaseLayer.h"

namespace stage {
class Menu;
class MenuItem;
} // namespace stage

class MenuLayer : public BaseLayer {
public:
    static MenuLayer* create();
    // The mask, the two halves of the panel at the window centre and the empty menu; logs
    // "all init finish, start server list".
    bool init() override;
    // Lets go of buttons that were never placed.
    ~MenuLayer() override;

    // The number of buttons including the cancel button (3, 4 or 5 are laid out).
    void setItemNum(int n);
    // Adds a caller's button; after the (n - 1)th the menu is laid out (addItemToMenu).
    void setMenuItems(stage::MenuItem* item);
    // Places the buttons added so far and the cancel button, top to bottom at the window's middle.
    void addItemToMenu();
    // The cancel button: the menu leaves its parent.
    void cancelMenu(stage::Ref* sender);

    stage::Menu* menu() const { return m_menu; }
    int itemNum() const { return m_itemNum; }

private:
    stage::Menu* m_menu = nullptr;
    std::vector<stage::MenuItem*> m_items; // held by m_menu once placed; retained until then
    int m_itemNum = 0;
};
