// The small pop-up menu.
#include "scenes/hub/MenuLayer.h"

#include "shell/App.h"
#include "shell/layers/MaskLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

MenuLayer* MenuLayer::create() { return stage::createObject<MenuLayer>(); }

bool MenuLayer::init() {
    if (!BaseLayer::init()) return false;
    stage::Size win = stage::Director::instance().winSize();
    MaskLayer* mask = MaskLayer::create();
    mask->setPosition(0, 0);
    addChild(mask);
    // The panel is one picture used twice: both copies have the middle of their bottom edge at the
    // window centre, and the second is turned by 180 degrees to fill the lower half.
    for (int i = 0; i < 2; ++i) {
        stage::Sprite* half = frameSpriteOrNull("Bg_menu.png");
        if (!half) continue;
        half->setAnchorPoint({0.5f, 0});
        half->setPosition(win.width / 2, win.height / 2);
        if (i == 1) half->setRotation(180);
        addChild(half);
    }
    m_menu = stage::Menu::create();
    m_menu->setPosition(0, 0);
    addChild(m_menu);
    App::appLog("all init finish, start server list");
    return true;
}

MenuLayer::~MenuLayer() {
    // addItemToMenu empties m_items after releasing, so only buttons still waiting for their
    // layout are released here.
    for (stage::MenuItem* item : m_items) item->release();
}

// Must be set before the last button arrives, because setMenuItems compares the count only at the
// moment a button is added.
void MenuLayer::setItemNum(int n) { m_itemNum = n; }

void MenuLayer::setMenuItems(stage::MenuItem* item) {
    if (!item) return;
    // Held here until the menu takes it.
    item->retain();
    m_items.push_back(item);
    // With n = 4 the third button triggers the layout; the fourth place is for cancel.
    if (static_cast<int>(m_items.size()) == m_itemNum - 1) addItemToMenu();
}

void MenuLayer::addItemToMenu() {
    stage::Size win = stage::Director::instance().winSize();
    const float x = win.width / 2, mid = win.height / 2;
    std::vector<float> heights;
    switch (m_itemNum) {
    case 3: heights = {mid + 50, mid, mid - 50}; break;
    case 4: heights = {mid + 75, mid + 25, mid - 25, mid - 75}; break;
    case 5: heights = {mid + 95, mid + 50, mid, mid - 50, mid - 95}; break;
    default: break;
    }
    // Other values of m_itemNum leave heights empty and place nothing. Four heights need exactly
    // three buttons, the last height being kept for cancel.
    if (!heights.empty() && m_items.size() + 1 == heights.size()) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            m_items[i]->setPosition(x, heights[i]);
            m_menu->addItem(m_items[i]);
        }
        // Each state of the cancel button gets its own sprite. Without the normal picture the menu
        // goes without a cancel button.
        stage::Node* normal = frameSpriteOrNull("quxiao.png");
        stage::Node* pressed = frameSpriteOrNull("quxiao.png");
        if (normal) {
            stage::MenuItemSprite* cancel =
                stage::MenuItemSprite::create(normal, pressed, this, stage::menuHandler(&MenuLayer::cancelMenu));
            cancel->setPosition(x, heights.back());
            m_menu->addItem(cancel);
        }
    }
    // Gives back the reference taken in setMenuItems; the menu holds the placed buttons by now.
    // Clearing the list keeps the destructor from releasing them a second time.
    for (stage::MenuItem* item : m_items) item->release();
    m_items.clear();
}

void MenuLayer::cancelMenu(stage::Ref*) { removeFromParent(); }
