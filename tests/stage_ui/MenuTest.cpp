// Menus and items through the real director and touch dispatch: which handler a touch reaches
// across priorities and registration order, the tracking state machine, activation that removes
// the menu, targets that died, and the looks of the item kinds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/text/Label.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"
#include "stage/ui/ScrollView.h"

using namespace stage;

namespace {

// Receives menu activations and records the tags of the senders.
class Presses : public Node {
public:
    // Callers hold the result in a RefPtr, because the items built here do not keep their target
    // alive: once that reference and the creation pool let go, the target is gone.
    static Presses* create() { return createObject<Presses>(); }
    // The cast is unchecked, so the sender must be a Node; here it is the activated item, whose
    // tag tells the buttons apart. Tags pile up over several taps until a test clears them.
    void onPress(Ref* sender) { tags.push_back(static_cast<Node*>(sender)->tag()); }
    std::vector<int> tags;
};

// A plain node of a size, standing in for a picture.
Node* box(float w, float h) {
    // The box draws nothing. Its size is what counts, since the items take their own size, and so
    // the area a finger can hit, from their images.
    Node* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// An item of 100 × 50 centred at `at` (menu space) with `tag`.
MenuItemSprite* button(Presses* target, Vec2 at, int tag) {
    // Normal and pressed image are separate nodes, so a test can tell by visibility which one is
    // shown. An item at (100, 100) covers x 50 to 150 and y 75 to 125.
    MenuItemSprite* item = MenuItemSprite::create(box(100, 50), box(100, 50), target, menuHandler(&Presses::onPress));
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

// A menu placed at the world origin, so item positions are world positions.
Menu* menuAtOrigin(std::initializer_list<MenuItem*> items) {
    Menu* menu = Menu::create(items);
    // A new menu sits at the window centre, (240, 400), so without the move an item at (100, 100)
    // would be hit at (340, 500) in the world.
    menu->setPosition(0, 0);
    return menu;
}

// A layer that claims every touch and records it.
class Catcher : public Layer {
public:
    static Catcher* create(int priority, bool swallows) {
        Catcher* c = createObject<Catcher>();
        c->setTouchPriority(priority);
        c->setSwallowsTouches(swallows);
        c->setTouchEnabled(true);
        return c;
    }
    // Returning true claims the touch. Whether handlers further back still see it depends on the
    // swallow flag given to create, so a count of 0 can mean that a handler in front swallowed the
    // touch.
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public uitest::UiTest {};

// ---- Who gets the touch --------------------------------------------------------------------------

TEST_F(MenuTest, TouchReachesHandlersByPriorityAndRegistrationOrder) {
    struct Case {
        const char* what;
        // Built in this order into the scene; returns what the tap at (100, 100) did.
        std::function<std::string(Scene*, Presses*)> run;
        // The expected text keeps the trailing space that describe puts after each name.
        std::string expected;
    };
    // Lists activated items first and then the catchers that saw a touch, whatever the order of
    // delivery. The text therefore shows who was reached, not in which sequence, and a swallowed
    // touch shows up as a missing name.
    auto describe = [](Presses* p, const std::vector<std::pair<const char*, Catcher*>>& catchers) {
        std::string s;
        for (int t : p->tags) s += "item" + std::to_string(t) + " ";
        for (auto& [name, c] : catchers) {
            if (c->began) s += std::string(name) + " ";
        }
        return s;
    };
    const Case cases[] = {
        {"a menu swallows before a screen layer of priority 0",
         [&](Scene* s, Presses* p) {
             // The screen would record the tap if it arrived, so its absence from the result shows
             // that the menu swallowed the touch.
             Catcher* screen = Catcher::create(0, false);
             s->addChild(screen);
             s->addChild(menuAtOrigin({button(p, {100, 100}, 1)}));
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"screen", screen}});
         },
         "item1 "},
        {"an overlay of equal priority added after the menu takes the touch first",
         [&](Scene* s, Presses* p) {
             s->addChild(menuAtOrigin({button(p, {100, 100}, 1)}));
             // With equal priorities the handler registered later is served first. This case and
             // the next use the same two layers and differ in the order they are added.
             Catcher* overlay = Catcher::create(Menu::kDefaultTouchPriority, true);
             s->addChild(overlay);
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"overlay", overlay}});
         },
         "overlay "},
        {"a menu added after the overlay is served before it",
         [&](Scene* s, Presses* p) {
             Catcher* overlay = Catcher::create(Menu::kDefaultTouchPriority, true);
             s->addChild(overlay);
             s->addChild(menuAtOrigin({button(p, {100, 100}, 1)}));
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"overlay", overlay}});
         },
         "item1 "},
        {"a menu inside a screen layer of equal priority is served before its screen",
         [&](Scene* s, Presses* p) {
             Catcher* screen = Catcher::create(Menu::kDefaultTouchPriority, true);
             // The menu joins the screen before the screen joins the scene, so both come onto the
             // stage through one addChild call. The child still has to be served ahead of its
             // parent at equal priority.
             screen->addChild(menuAtOrigin({button(p, {100, 100}, 1)}));
             s->addChild(screen);
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"screen", screen}});
         },
         "item1 "},
        {"a menu that misses passes the touch on",
         [&](Scene* s, Presses* p) {
             Catcher* screen = Catcher::create(0, false);
             s->addChild(screen);
             // This item covers x 250 to 350 and y 275 to 325, so the tap at (100, 100) misses it
             // and the menu must leave the touch unclaimed.
             s->addChild(menuAtOrigin({button(p, {300, 300}, 1)}));
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"screen", screen}});
         },
         "screen "},
        {"a menu given a priority above a swallowing layer waits for it",
         [&](Scene* s, Presses* p) {
             Menu* m = menuAtOrigin({button(p, {100, 100}, 1)});
             // Lower numbers are served first, so 10 puts the menu behind the layer at 0, which
             // swallows the tap.
             m->setTouchPriority(10);
             s->addChild(m);
             Catcher* screen = Catcher::create(0, true);
             s->addChild(screen);
             uitest::UiTest::tap({100, 100});
             return describe(p, {{"screen", screen}});
         },
         "screen "},
        {"two overlapping menus of equal priority: the later one wins",
         [&](Scene* s, Presses* p) {
             s->addChild(menuAtOrigin({button(p, {100, 100}, 1)}));
             // The second item covers x 60 to 160 and the first x 50 to 150, so the tap at x 100
             // lies on both and the order of the menus decides.
             s->addChild(menuAtOrigin({button(p, {110, 100}, 2)}));
             uitest::UiTest::tap({100, 100});
             return describe(p, {});
         },
         "item2 "},
        {"a menu over a scroll view: the button, not the scroll view",
         [&](Scene* s, Presses* p) {
             ScrollView* view = ScrollView::create({300, 300});
             view->setContainerSize({300, 900});
             s->addChild(view);
             view->addToContainer(menuAtOrigin({button(p, {100, 100}, 1)}));
             // The finger moves up 20 points but stays on the button, which reaches y 125. Had the
             // view received the touch, its offset would have left (0, 0); the lift on the button
             // still counts as a press.
             uitest::UiTest::drag({100, 100}, {100, 120}, 3);
             return describe(p, {}) + (view->contentOffset() == Vec2(0, 0) ? "still" : "scrolled");
         },
         "item1 still"},
    };
    for (const Case& c : cases) {
        // Each case gets a scene of its own, so layers from the previous case cannot take its tap.
        // A frame runs before the case adds its nodes to let the director make the switch.
        RefPtr<Scene> s(Scene::create());
        Director::instance().replaceScene(s.get());
        frames(1);
        RefPtr<Presses> p(Presses::create());
        EXPECT_EQ(c.run(s.get(), p.get()), c.expected) << c.what;
    }
}

// ---- Tracking -----------------------------------------------------------------------------------

TEST_F(MenuTest, TheItemUnderTheFingerWhenLiftedIsActivated) {
    struct Case {
        const char* what;
        std::vector<Vec2> path; // began, moves..., ended
        std::vector<int> activated;
    };
    // Items 1 at (100, 100) and 2 at (250, 100), each 100 × 50.
    const Case cases[] = {
        {"tap", {{100, 100}, {100, 100}}, {1}},
        {"slide to the other item", {{100, 100}, {180, 100}, {250, 100}, {250, 100}}, {2}},
        {"slide off into empty space", {{100, 100}, {100, 200}, {100, 200}}, {}},
        {"off and back on", {{100, 100}, {100, 200}, {110, 100}, {110, 100}}, {1}},
        {"touch begins between the items", {{175, 100}, {250, 100}, {250, 100}}, {}},
    };
    RefPtr<Presses> p(Presses::create());
    // Item 1 spans x 50 to 150 and item 2 x 200 to 300, both y 75 to 125. The points at x 175 and
    // 180 thus fall into the gap, and y 200 is clear of both.
    Menu* menu = menuAtOrigin({button(p.get(), {100, 100}, 1), button(p.get(), {250, 100}, 2)});
    scene->addChild(menu);
    for (const Case& c : cases) {
        // One menu serves the whole table, so the tags of the previous path have to go first. For
        // the same reason the state must be back at Waiting after each path, or the next one would
        // start on a menu still tracking.
        p->tags.clear();
        touches().touchBegan(0, c.path.front());
        // The points between the first and the last are sent as moves. A path of two points, such
        // as the tap, sends none; the slide with four points sends moves to (180, 100) and (250,
        // 100) before the lift.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touches().touchMoved(0, c.path[i]);
        touches().touchEnded(0, c.path.back());
        EXPECT_EQ(p->tags, c.activated) << c.what;
        EXPECT_EQ(menu->state(), Menu::State::Waiting) << c.what;
    }
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndCancelActivatesNothing) {
    RefPtr<Presses> p(Presses::create());
    MenuItemSprite* a = button(p.get(), {100, 100}, 1);
    MenuItemSprite* b = button(p.get(), {250, 100}, 2);
    Menu* menu = menuAtOrigin({a, b});
    scene->addChild(menu);

    // The touch is sent step by step instead of through tap, so the state between press and
    // release can be looked at.
    touches().touchBegan(0, {100, 100});
    EXPECT_EQ(menu->state(), Menu::State::Tracking);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->selectedImage()->isVisible());
    EXPECT_FALSE(a->normalImage()->isVisible());
    // The finger jumps from one item to the other without a stop in the gap, so this single move
    // has to unselect the first and select the second.
    touches().touchMoved(0, {250, 100});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), b);
    // The cancel comes at a point where a lift would have activated item 2, so the empty tags
    // below show that cancelling is not treated as lifting.
    touches().touchCancelled(0, {250, 100});
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(b->normalImage()->isVisible());
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    EXPECT_TRUE(p->tags.empty());
}

TEST_F(MenuTest, TouchesBeginOnlyOnShownEnabledItems) {
    struct Case {
        const char* what;
        // Runs once the menu is on the stage, so the change has to be honoured when the touch
        // arrives, not just when the menu is built or added.
        std::function<void(Node* parent, Menu*, MenuItem*)> spoil;
    };
    const Case cases[] = {
        {"hidden item", [](Node*, Menu*, MenuItem* i) { i->setVisible(false); }},
        {"disabled item", [](Node*, Menu*, MenuItem* i) { i->setEnabled(false); }},
        {"hidden menu", [](Node*, Menu* m, MenuItem*) { m->setVisible(false); }},
        {"hidden ancestor", [](Node* parent, Menu*, MenuItem*) { parent->setVisible(false); }},
        {"disabled menu", [](Node*, Menu* m, MenuItem*) { m->setEnabled(false); }},
        {"item moved away", [](Node*, Menu*, MenuItem* i) { i->setPosition(400, 400); }},
        {"item scaled down", [](Node*, Menu*, MenuItem* i) { i->setScale(0.1f); }},
    };
    for (const Case& c : cases) {
        RefPtr<Presses> p(Presses::create());
        Node* parent = Node::create();
        MenuItem* item = button(p.get(), {100, 100}, 1);
        Menu* menu = menuAtOrigin({item});
        parent->addChild(menu);
        scene->addChild(parent);
        c.spoil(parent, menu, item);
        Catcher* below = Catcher::create(0, true);
        scene->addChild(below);
        // A higher number is served later, so the layer waits behind the menu although it was
        // added after it. It swallows, and it sees the tap because the menu declines it.
        below->setTouchPriority(100);
        // The point is on the untouched item but off its centre on purpose. Scaled to 0.1 the item
        // is 10 × 5 and covers x 95 to 105 and y 97.5 to 102.5, so a tap on the centre would still
        // hit it.
        tap({120, 110});
        EXPECT_TRUE(p->tags.empty()) << c.what;
        EXPECT_EQ(below->began, 1) << c.what << ": the touch should pass to the layer beneath";
        scene->removeAllChildren();
    }
}

TEST_F(MenuTest, HitTestFollowsTheItemsTransform) {
    RefPtr<Presses> p(Presses::create());
    MenuItem* item = button(p.get(), {100, 100}, 1);
    item->setAnchorPoint({0, 1}); // the item's top-left corner sits at (100, 100)
    Menu* menu = menuAtOrigin({item});
    Node* holder = Node::create();
    holder->setPosition(20, 30);
    holder->addChild(menu);
    scene->addChild(holder);
    // With this anchor and the holder's offset the item covers x 120 to 220 and y 80 to 130 in the
    // world, so (125, 125) hits while (115, 125) and (125, 135) miss. Were the item centred on its
    // position, all three taps would hit.
    tap({20 + 100 + 5, 30 + 100 - 5});
    tap({20 + 100 - 5, 30 + 100 - 5}); // left of it
    tap({20 + 100 + 5, 30 + 100 + 5}); // above it
    EXPECT_EQ(p->tags, std::vector<int>{1});
}

// ---- Activation that changes the tree -----------------------------------------------------------

// A handler that removes the screen holding its menu.
class Remover : public Node {
public:
    static Remover* create() { return createObject<Remover>(); }
    void removeScreen(Ref* sender) {
        ++calls;
        // This runs while the menu is still handling the end of the touch, so the menu and the
        // item must survive until that call has finished, even though their owner is being taken
        // away here.
        screen->removeFromParent();
    }
    // Not an owning reference, because the test expects the screen's menu and item to be
    // destroyed. Set it before the tap, and do not use it after removeScreen has run.
    Node* screen = nullptr;
    int calls = 0;
};

TEST_F(MenuTest, ACallbackMayRemoveTheMenusParent) {
    RefPtr<Remover> r(Remover::create());
    Node* screen = Node::create();
    r->screen = screen;
    MenuItemSprite* item = MenuItemSprite::create(box(100, 50), nullptr, r.get(), menuHandler(&Remover::removeScreen));
    item->setPosition(100, 100);
    // Weak references let the test see whether menu and item still exist without keeping them
    // alive itself.
    WeakRef<Menu> menu(menuAtOrigin({item}));
    WeakRef<MenuItem> weakItem(item);
    screen->addChild(menu.get());
    scene->addChild(screen);
    frames(1); // the scene alone owns the screen now
    tap({100, 100});
    EXPECT_EQ(r->calls, 1);
    EXPECT_FALSE(menu) << "the menu goes with its screen once the activation is over";
    EXPECT_FALSE(weakItem);
    EXPECT_FALSE(touches().isTouchActive(0));
}

TEST_F(MenuTest, AMenuRemovedMidTouchActivatesNothing) {
    RefPtr<Presses> p(Presses::create());
    Node* screen = Node::create();
    WeakRef<Menu> menu(menuAtOrigin({button(p.get(), {100, 100}, 1)}));
    screen->addChild(menu.get());
    scene->addChild(screen);
    // The frame lets go of the references held since creation. Without it the removal below would
    // leave the menu alive and the test would not cover a destroyed handler.
    frames(1);
    touches().touchBegan(0, {100, 100});
    EXPECT_EQ(menu.get()->state(), Menu::State::Tracking);
    screen->removeFromParent(); // destroys screen, menu and item
    EXPECT_FALSE(menu);
    // The menu that claimed touch 0 no longer exists, so the dispatcher must have dropped it;
    // these two events may not reach the freed object.
    touches().touchMoved(0, {105, 100});
    touches().touchEnded(0, {100, 100});
    EXPECT_TRUE(p->tags.empty());
}

TEST_F(MenuTest, AMenuTakenOffTheStageMidTouchStopsTracking) {
    RefPtr<Presses> p(Presses::create());
    MenuItem* item = button(p.get(), {100, 100}, 1);
    // Unlike the test before, a strong reference keeps the menu alive after its removal. What has
    // to clear the selection and the tracking state is therefore leaving the stage, not
    // destruction.
    RefPtr<Menu> menu(menuAtOrigin({item}));
    scene->addChild(menu.get());
    touches().touchBegan(0, {100, 100});
    menu->removeFromParent();
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    EXPECT_FALSE(item->isSelected());
    // Ends the old touch while the menu is away, so the tap after the menu's return begins a new
    // one. The single tag expected below belongs to that tap.
    touches().touchEnded(0, {100, 100});
    scene->addChild(menu.get());
    tap({100, 100});
    EXPECT_EQ(p->tags, std::vector<int>{1}) << "back on the stage, it works again";
}

TEST_F(MenuTest, TouchesSwitchedOffMidTouchDoNotLockTheMenu) {
    RefPtr<Presses> p(Presses::create());
    Menu* menu = menuAtOrigin({button(p.get(), {100, 100}, 1)});
    scene->addChild(menu);
    touches().touchBegan(0, {100, 100});
    // The menu hears nothing of the lift that follows, so switching touches off must itself end
    // the tracking. Otherwise the menu would still be waiting for the old touch when the tap
    // arrives.
    menu->setTouchEnabled(false);
    touches().touchEnded(0, {100, 100});
    menu->setTouchEnabled(true);
    tap({100, 100});
    EXPECT_EQ(p->tags, std::vector<int>{1});
}

TEST_F(MenuTest, AnActivationWhoseTargetDiedIsSkipped) {
    WeakRef<Presses> target;
    MenuItem* item = nullptr;
    {
        RefPtr<Presses> p(Presses::create());
        target.reset(p.get());
        item = button(p.get(), {100, 100}, 1);
        scene->addChild(menuAtOrigin({item}));
        // Releases the target's creation reference, leaving p as the last owner, so the end of
        // this block destroys it. The item stays valid, since the scene holds the menu and the
        // menu holds the item.
        frames(1);
    }
    EXPECT_FALSE(target);
    EXPECT_FALSE(item->targetHandler().valid());
    tap({100, 100}); // must not call into the dead target
    // A direct call skips the menu's hit test, so the item itself must notice the dead target. No
    // tags can be read from a destroyed object; getting past both calls is the check.
    item->activate();
    SUCCEED();
}

TEST_F(MenuTest, ADisabledItemIsNotActivatedEvenDirectly) {
    RefPtr<Presses> p(Presses::create());
    MenuItem* item = button(p.get(), {100, 100}, 1);
    item->setEnabled(false);
    // No touch is involved, so the menu cannot filter this call and activate has to look at the
    // enabled flag itself. The single tag at the end shows that the refused call was dropped, not
    // kept for later.
    item->activate();
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(p->tags, std::vector<int>{1});
}

// ---- A subclass can wrap the handlers --------------------------------------------------------------

// A menu that ignores touches outside a rectangle and drags of 10 points or more.
class ClippedMenu : public Menu {
public:
    static ClippedMenu* create(std::initializer_list<MenuItem*> items) {
        // Menu::create would build a plain Menu, so the subclass constructs itself, runs the
        // menu's initialiser and leaves its reference to the autorelease pool. A caller must
        // attach or hold the result before the pool drains.
        auto* m = new ClippedMenu();
        m->initWithArray(items);
        m->autorelease();
        return m;
    }
    bool onTouchBegan(Touch* t) override {
        // A rectangle without width or height means no clipping. It is compared with the touch
        // location as it comes, so it has to be given in the same coordinates, not relative to the
        // menu.
        if (visible.size.width > 0 && visible.size.height > 0 && !visible.contains(t->location)) return false;
        start = t->location;
        return Menu::onTouchBegan(t);
    }
    void onTouchEnded(Touch* t) override {
        // Each axis is tested alone and 10 itself counts as a drag. A lift at (9, 9) from the
        // start is still a press, although the finger travelled almost 13 points. Since this path
        // skips the base handler, cancelTracking has to unselect the item and return the menu to
        // Waiting.
        if (std::abs(t->location.x - start.x) >= 10 || std::abs(t->location.y - start.y) >= 10) {
            cancelTracking();
            return;
        }
        Menu::onTouchEnded(t);
    }
    Rect visible;
    Vec2 start;
};

TEST_F(MenuTest, ASubclassCanCancelTrackingForItsOwnRules) {
    struct Case {
        const char* what;
        Vec2 from, to;
        bool activates;
    };
    const Case cases[] = {
        {"9 points", {100, 100}, {109, 100}, true},
        {"10 points", {100, 100}, {110, 100}, false},
        {"10 points down", {100, 100}, {100, 90}, false},
        {"outside the visible rectangle", {100, 120}, {100, 120}, false},
    };
    for (const Case& c : cases) {
        RefPtr<Presses> p(Presses::create());
        ClippedMenu* menu = ClippedMenu::create({button(p.get(), {100, 100}, 1)});
        menu->setPosition(0, 0);
        // The item reaches up to y 125, so the touch at (100, 120) is on it but above this
        // rectangle. The other points of the table lie on the item as well, which leaves the
        // subclass's rules as the reason for a refusal.
        menu->visible = Rect(0, 0, 480, 115);
        scene->addChild(menu);
        drag(c.from, c.to, 2);
        EXPECT_EQ(p->tags.size(), c.activates ? 1u : 0u) << c.what;
        EXPECT_EQ(menu->state(), Menu::State::Waiting) << c.what;
        EXPECT_FALSE(static_cast<MenuItem*>(menu->children()[0])->isSelected()) << c.what;
        scene->removeAllChildren();
    }
}

// ---- Layout and looks --------------------------------------------------------------------------

TEST_F(MenuTest, DefaultPlacementIsTheWindowCentre) {
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->position(), Vec2(240, 400));
    EXPECT_TRUE(menu->ignoresAnchorForPosition());
    RefPtr<Presses> p(Presses::create());
    // The menu ignores its anchor, so its position is its own origin, and an item at (0, 0) is
    // centred on (240, 400) in the world.
    menu->addItem(button(p.get(), {0, 0}, 7));
    scene->addChild(menu);
    tap({240, 400});
    EXPECT_EQ(p->tags, std::vector<int>{7});
}

TEST_F(MenuTest, AlignItems) {
    RefPtr<Presses> p(Presses::create());
    MenuItemSprite* a = MenuItemSprite::create(box(100, 40), nullptr, p.get(), menuHandler(&Presses::onPress));
    MenuItemSprite* b = MenuItemSprite::create(box(60, 20), nullptr, p.get(), menuHandler(&Presses::onPress));
    Menu* menu = Menu::create({a, b});
    // The first item goes on top: from the upper edge at 35 its centre is 35 - 20 = 15. It ends at
    // -5, the gap leads to -15, and the second centre is -15 - 10 = -25.
    menu->alignItemsVertically(10);
    // Total height 40 + 10 + 20 = 70, centred on the origin.
    EXPECT_EQ(a->position(), Vec2(0, 15));
    EXPECT_EQ(b->position(), Vec2(0, -25));
    // Aligning again replaces both coordinates, so y returns to 0. From the left edge at -85 the
    // centres are -85 + 50 = -35 and, after the gap, 25 + 30 = 55.
    menu->alignItemsHorizontally(10);
    // Total width 100 + 10 + 60 = 170.
    EXPECT_EQ(a->position(), Vec2(-35, 0));
    EXPECT_EQ(b->position(), Vec2(55, 0));
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState) {
    struct Case {
        const char* what;
        bool withSelected, withDisabled, enabled, selected;
        const char* shown; // "normal", "selected", "disabled"
    };
    const Case cases[] = {
        {"rest", true, true, true, false, "normal"},
        {"pressed", true, true, true, true, "selected"},
        {"pressed without a pressed image", false, true, true, true, "normal"},
        {"disabled", true, true, false, false, "disabled"},
        {"disabled without a disabled image", true, false, false, false, "normal"},
    };
    for (const Case& c : cases) {
        Node* n = box(80, 30);
        Node* s = c.withSelected ? box(80, 30) : nullptr;
        Node* d = c.withDisabled ? box(80, 30) : nullptr;
        RefPtr<MenuItemSprite> item(MenuItemSprite::create(n, s, d, nullptr, nullptr));
        item->setEnabled(c.enabled);
        if (c.selected) item->selected();
        std::string shown;
        int visibleCount = 0;
        // Absent images are null and are skipped. If two were visible the later name would win, so
        // the count is checked along with the name.
        for (auto [node, name] : {std::pair{n, "normal"}, {s, "selected"}, {d, "disabled"}}) {
            if (node && node->isVisible()) {
                shown = name;
                ++visibleCount;
            }
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(visibleCount, 1) << c.what;
        EXPECT_EQ(item->contentSize(), Size(80, 30)) << c.what;
    }
}

TEST_F(MenuTest, OneNodeMayBeNormalAndSelectedImage) {
    Node* same = box(80, 30);
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(same, same, nullptr, nullptr));
    // The node fills two roles but may be attached once. Hiding the image of the role not in use
    // must not hide it either, as it is also the one to show.
    EXPECT_EQ(item->childCount(), 1u);
    item->selected();
    EXPECT_TRUE(same->isVisible());
    item->unselected();
    EXPECT_TRUE(same->isVisible());
    // Clearing one role must not detach the node while the other role still uses it.
    item->setSelectedImage(nullptr);
    EXPECT_EQ(item->childCount(), 1u) << "still the normal image";
}

TEST_F(MenuTest, PressedImageIsCentredOnTheItem) {
    Node* pressed = box(80, 30);
    pressed->setScale(1.1f);
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(box(80, 30), pressed, nullptr, nullptr));
    // At scale 1.1 the image measures 88 × 33, so centred it sticks out by 4 points at the sides
    // and 1.5 above and below. Aligned at the lower-left corner instead, its middle would be at
    // (44, 16.5).
    Rect r = pressed->boundingBox();
    EXPECT_NEAR(r.midX(), 40, 1e-3);
    EXPECT_NEAR(r.midY(), 15, 1e-3);
}

TEST_F(MenuTest, LabelItemScalesWhilePressedAndGreysWhenDisabled) {
    Label* label = Label::create("OK", "DroidSansFallback", 20);
    ASSERT_NE(label, nullptr);
    label->setColor({10, 20, 30});
    RefPtr<Presses> p(Presses::create());
    MenuItemLabel* item = MenuItemLabel::create(label, p.get(), menuHandler(&Presses::onPress));
    item->setPressedScale(1.2f);
    item->setScale(2);
    EXPECT_EQ(item->contentSize(), label->contentSize());
    item->selected();
    // The pressed scale multiplies the scale the item already has, 2 × 1.2 = 2.4, and releasing
    // brings back 2 rather than 1.
    EXPECT_FLOAT_EQ(item->scaleX(), 2.4f);
    item->unselected();
    EXPECT_FLOAT_EQ(item->scaleX(), 2.0f);
    item->setEnabled(false);
    EXPECT_EQ(label->color(), item->disabledColor());
    item->setEnabled(true);
    EXPECT_EQ(label->color(), (Color3B{10, 20, 30}));

    // A longer text widens what the finger can hit.
    Menu* menu = menuAtOrigin({item});
    item->setScale(1);
    item->setAnchorPoint({0, 0});
    item->setPosition(100, 100);
    scene->addChild(menu);
    float before = label->contentSize().width;
    // The text changes behind the item's back, through the label alone. The tap lies 20 points
    // beyond the old right edge, so it hits only if the item follows the label's new size; the
    // lower-left anchor makes the growth go to the right.
    label->setString("OK OK OK OK");
    tap({100 + before + 20, 105});
    EXPECT_EQ(p->tags.size(), 1u);
}

TEST_F(MenuTest, ImageItemFromFramesShowsTheFrameNames) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    RefPtr<Texture> texture(stage::textureFromSurface(surface, "test-sheet"));
    auto& cache = SpriteFrameCache::instance();
    // The two frames are the left and right halves of one 64 × 32 texture. They must be in the
    // cache before the item is created, because it looks them up by name.
    cache.addSpriteFrame(SpriteFrame::create(texture.get(), Rect(0, 0, 32, 32), "btn_up.png"), "btn_up.png");
    cache.addSpriteFrame(SpriteFrame::create(texture.get(), Rect(32, 0, 32, 32), "btn_down.png"), "btn_down.png");

    RefPtr<Presses> p(Presses::create());
    MenuItemImage* item =
        MenuItemImage::createWithFrameNames("btn_up.png", "btn_down.png", "", p.get(), menuHandler(&Presses::onPress));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentSize(), Size(32, 32));
    // Takes the first visible child, which is enough because an item shows one image at a time.
    auto shownFrame = [&] {
        for (Node* c : item->children()) {
            if (c->isVisible()) return c->inspectFrame();
        }
        return std::string();
    };
    EXPECT_EQ(shownFrame(), "btn_up.png");
    item->selected();
    EXPECT_EQ(shownFrame(), "btn_down.png");
    // An unknown normal frame yields no item at all, so callers have to check the result for null.
    EXPECT_EQ(MenuItemImage::createWithFrameNames("no_such_frame.png", "", "", nullptr, nullptr), nullptr);
    // The cache is shared by the whole process, so the frames are removed to keep them out of
    // other tests.
    cache.removeAll();
}

} // namespace
