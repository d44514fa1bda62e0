/*
 * Turns one finger's touch into selected, unselected and activate calls on the menu's child items.
 * A touch claimed in onTouchBegan moves the state from Waiting to Tracking, moves pass the
 * selection between items, and a lift, a cancel or leaving the stage returns it to Waiting. The
 * tracked item is held weakly, so it is tested for null wherever it is used. The align methods
 * place the items once and must be called again after items or sizes change.
 */
#include "stage/ui/Menu.h"

#include "stage/node/Director.h"

namespace stage {

Menu* Menu::create() { return createObject<Menu>(); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    // The menu's origin goes to the window centre, so an item left at (0, 0) in a 960 x 640 window
    // appears at (480, 320).
    Size win = Director::instance().winSize();
    setPosition(win.width / 2, win.height / 2);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    return true;
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    // Hidden and disabled items are listed too, so the align methods leave room for them.
    for (Node* child : children()) {
        if (auto* item = dynamic_cast<MenuItem*>(child)) out.push_back(item);
    }
    return out;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& kids = children();
    // Last drawn is on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(touch->location)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A finger this menu never heard lifted (touches switched off mid-touch) no longer counts.
    if (state_ == State::Tracking &&
        (touch->id == touchId_ || !Director::instance().touchDispatcher().isTouchActive(touchId_))) {
        // Without this reset the state would stay Tracking and the test below would refuse each
        // new touch.
        cancelTracking();
    }
    if (state_ != State::Waiting || !enabled_ || !isRunning() || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selected_.reset(item);
    touchId_ = touch->id;
    state_ = State::Tracking;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::Tracking) return;
    MenuItem* now = itemForTouch(touch);
    MenuItem* before = selected_.get();
    // Both are null while the finger is off the items; tracking goes on, so sliding back onto an
    // item selects it again.
    if (now == before) return;
    if (before) before->unselected();
    selected_.reset(now);
    if (now) now->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::Tracking) return;
    // The item's handler may remove this menu, its parent or the item itself.
    RefPtr<Menu> self(this);
    RefPtr<MenuItem> item(itemForTouch(touch));
    if (MenuItem* before = selected_.get(); before && before != item.get()) before->unselected();
    selected_.reset();
    // The state is reset before the handler runs, so an onExit caused by it finds nothing left to
    // cancel.
    state_ = State::Waiting;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch) { cancelTracking(); }

void Menu::cancelTracking() {
    if (MenuItem* item = selected_.get()) item->unselected();
    selected_.reset();
    state_ = State::Waiting;
}

void Menu::onExit() {
    // The dispatcher forgets this menu as it leaves; a touch in progress ends here.
    cancelTracking();
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    std::vector<MenuItem*> list = items();
    // Starts one padding short because n items have n - 1 gaps. Heights 40 and 20 with padding 5
    // give 65, so y starts at 32.5 and the centres land at 12.5 and -22.5.
    float height = -padding;
    for (MenuItem* item : list) height += item->contentSize().height * item->scaleY() + padding;
    float y = height / 2;
    for (MenuItem* item : list) {
        float h = item->contentSize().height * item->scaleY();
        item->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    std::vector<MenuItem*> list = items();
    float width = -padding;
    for (MenuItem* item : list) width += item->contentSize().width * item->scaleX() + padding;
    // Runs from the left edge rightwards: widths 100 and 50 with padding 5 total 155, so the
    // centres land at -27.5 and 52.5.
    float x = -width / 2;
    for (MenuItem* item : list) {
        float w = item->contentSize().width * item->scaleX();
        item->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace stage
