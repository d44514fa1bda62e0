// Scroll views on the virtual clock: the offset range, dragging along the allowed axes, coasting
// and springing back into range, which touches the view claims, clipping of its drawing, and the
// delegate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "stage/render/Renderer.h"
#include "stage/ui/ScrollView.h"

using namespace stage;

namespace {

class ScrollViewTest : public uitest::UiTest {
protected:
    // A 200 × 300 view at (50, 100) onto content of `content` points.
    ScrollView* makeView(Size content, ScrollDirection direction = ScrollDirection::Vertical) {
        // The view covers x 50 to 250 and y 100 to 400 in the world. With y pointing up, offset 0
        // shows the bottom of tall content, and view height minus content height shows its top.
        ScrollView* v = ScrollView::create({200, 300});
        v->setPosition(50, 100);
        v->setDirection(direction);
        v->setContainerSize(content);
        scene->addChild(v);
        return v;
    }
    static bool inRange(ScrollView* v) {
        // The small margin absorbs float rounding left over from coasting and springing back.
        Vec2 o = v->contentOffset(), lo = v->minContentOffset(), hi = v->maxContentOffset();
        return o.x >= lo.x - 1e-3f && o.x <= hi.x + 1e-3f && o.y >= lo.y - 1e-3f && o.y <= hi.y + 1e-3f;
    }
};

TEST_F(ScrollViewTest, OffsetRangeFollowsTheContent) {
    struct Case {
        const char* what;
        Size content;
        Vec2 min, max;
    };
    // The minimum is view size minus content size, for instance 200 - 500 = -300 and 300 - 900 =
    // -600. Short content has one allowed offset, 300 - 100 = 200, which puts its top at the top
    // of the view; narrow content stays at x 0.
    const Case cases[] = {
        {"taller and wider than the view", {500, 900}, {-300, -600}, {0, 0}},
        {"shorter: held at the top", {200, 100}, {0, 200}, {0, 200}},
        {"narrower: held at the left", {50, 300}, {0, 0}, {0, 0}},
        {"exactly the view", {200, 300}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        ScrollView* v = makeView(c.content, ScrollDirection::Both);
        EXPECT_EQ(v->minContentOffset(), c.min) << c.what;
        EXPECT_EQ(v->maxContentOffset(), c.max) << c.what;
        scene->removeChild(v);
    }
}

TEST_F(ScrollViewTest, SetOffsetIsClampedOnlyWithoutBouncing) {
    ScrollView* v = makeView({200, 900});
    v->setContentOffset({0, 100});
    EXPECT_EQ(v->contentOffset(), Vec2(0, 100)) << "while bouncing: kept until a touch lets it spring back";
    // Without bouncing the range is -600 to 0, so 100 becomes 0 and -5000 becomes -600, while -250
    // passes unchanged.
    v->setBouncing(false);
    v->setContentOffset({0, 100});
    EXPECT_EQ(v->contentOffset(), Vec2(0, 0));
    v->setContentOffset({0, -5000});
    EXPECT_EQ(v->contentOffset(), Vec2(0, -600));
    v->setContentOffset({0, -250});
    EXPECT_EQ(v->contentOffset(), Vec2(0, -250));
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAfterItsDuration) {
    ScrollView* v = makeView({200, 900});
    v->setContentOffset({0, -600}, true);
    EXPECT_EQ(v->contentOffset(), Vec2(0, 0)) << "nothing moves before a frame";
    frames(3);
    float mid = v->contentOffset().y;
    EXPECT_LT(mid, 0);
    EXPECT_GT(mid, -600);
    // The full duration is added to the three frames already run, so the animation is certainly
    // over. The exact comparison below requires it to land on the target, not merely near it.
    advance(ScrollView::kAnimationSeconds);
    EXPECT_EQ(v->contentOffset(), Vec2(0, -600));
    EXPECT_FALSE(v->isMoving());
}

TEST_F(ScrollViewTest, TheContentFollowsTheFingerAlongItsDirection) {
    struct Case {
        const char* what;
        ScrollDirection direction;
        Vec2 fingerMove;
        Vec2 offset;
    };
    // The whole finger movement counts, including the part that crossed the threshold: -600 + 60 =
    // -540 and -300 - 40 = -340. That x lies past the end at -300, which is allowed while bouncing
    // and is read before the finger lifts. The last case moves 5 points in all.
    const Case cases[] = {
        {"vertical takes y", ScrollDirection::Vertical, {-40, 60}, {-300, -540}},
        {"horizontal takes x", ScrollDirection::Horizontal, {-40, 60}, {-340, -600}},
        {"both", ScrollDirection::Both, {-40, 60}, {-340, -540}},
        {"none", ScrollDirection::None, {-40, 60}, {-300, -600}},
        {"a move under the drag threshold is no drag", ScrollDirection::Both, {3, 4}, {-300, -600}},
    };
    for (const Case& c : cases) {
        ScrollView* v = makeView({500, 900}, c.direction);
        v->setContentOffset({-300, -600});
        Vec2 from{150, 250};
        touches().touchBegan(0, from);
        // The move arrives in two halves, so the test also notices if the total were added twice
        // or the first half were lost.
        touches().touchMoved(0, from + c.fingerMove * 0.5f);
        touches().touchMoved(0, from + c.fingerMove);
        EXPECT_EQ(v->contentOffset(), c.offset) << c.what;
        touches().touchCancelled(0, from + c.fingerMove);
        scene->removeChild(v);
    }
}

TEST_F(ScrollViewTest, AFlingCoastsToAStopInsideTheRange) {
    ScrollView* v = makeView({200, 3000});
    // The start is the top end of a range from -2700 to 0. The drag covers about 120 points, which
    // leaves the content ample room to stop by itself instead of being caught by the other end.
    v->setContentOffset({0, -2700});
    // Upward flick of 30 points per event: the content coasts on after the finger lifts.
    drag({150, 150}, {150, 270}, 4);
    float released = v->contentOffset().y;
    EXPECT_TRUE(v->isMoving());
    frames(10);
    EXPECT_GT(v->contentOffset().y, released) << "still travelling the way it was thrown";
    advance(5);
    EXPECT_FALSE(v->isMoving());
    EXPECT_TRUE(inRange(v));
    EXPECT_GT(v->contentOffset().y, released + 100) << "coasting carried it well past the release point";
}

TEST_F(ScrollViewTest, ContentPulledPastAnEndSpringsBack) {
    struct Case {
        const char* what;
        Vec2 from, to;
        int steps;
        float settled;
    };
    const Case cases[] = {
        {"pulled down past the top end", {150, 300}, {150, 150}, 30, -600},
        {"thrown up past the bottom end", {150, 150}, {150, 390}, 3, 0},
        {"thrown hard past the top end", {150, 390}, {150, 110}, 2, -600},
    };
    for (const Case& c : cases) {
        ScrollView* v = makeView({200, 900});
        // Starts at or near the end that the case pulls past. From -600 the finger drags
        // downwards; from -100 a drag of 240 points upwards carries the content beyond 0. The slow
        // case uses steps of 5 points, the hard throw steps of 140.
        v->setContentOffset({0, c.settled < 0 ? -600.0f : -100.0f});
        drag(c.from, c.to, c.steps);
        advance(5);
        EXPECT_FALSE(v->isMoving()) << c.what;
        EXPECT_NEAR(v->contentOffset().y, c.settled, 1e-3) << c.what;
        scene->removeChild(v);
    }
}

TEST_F(ScrollViewTest, WithoutBouncingTheFingerCannotPullPastTheEnds) {
    ScrollView* v = makeView({200, 900});
    v->setBouncing(false);
    // At the bottom end (offset 0) the finger pushes the content further up.
    touches().touchBegan(0, {150, 150});
    touches().touchMoved(0, {150, 180});
    touches().touchMoved(0, {150, 250});
    EXPECT_EQ(v->contentOffset(), Vec2(0, 0));
    touches().touchEnded(0, {150, 250});
    // Time runs on after the lift because the speed of the finger must not carry the content past
    // the end either.
    advance(2);
    EXPECT_EQ(v->contentOffset(), Vec2(0, 0));
    // And from the top end it cannot be pulled down.
    v->setContentOffset({0, -600});
    drag({150, 250}, {150, 150}, 4);
    advance(2);
    EXPECT_EQ(v->contentOffset(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, OnlyTouchesThatBeginInsideAShownViewAreClaimed) {
    struct Case {
        const char* what;
        Vec2 at;
        bool hideParent;
        bool claimed;
    };
    // The view covers (50..250, 100..400) in its parent, which sits at (10, 20).
    const Case cases[] = {
        {"inside", {160, 270}, false, true},
        {"on the lower-left corner", {60, 120}, false, true},
        {"left of it", {55, 270}, false, false},
        {"above it", {160, 425}, false, false},
        {"below it, where the content hangs out of the view", {160, 100}, false, false},
        {"inside but the parent is hidden", {160, 270}, true, false},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        // The parent's offset moves the view to x 60 to 260 and y 120 to 420 in the world,
        // lower-left corner included. The content spans y -180 to 720, so (160, 100) is on the
        // content but outside the view.
        parent->setPosition(10, 20);
        ScrollView* v = ScrollView::create({200, 300});
        v->setPosition(50, 100);
        v->setContainerSize({200, 900});
        v->setContentOffset({0, -300}); // content now spans below the view
        parent->addChild(v);
        scene->addChild(parent);
        parent->setVisible(!c.hideParent);
        touches().touchBegan(0, c.at);
        // A claimed touch counts as dragging from the moment it begins, before any move. An
        // unclaimed one is not kept as active by the dispatcher.
        EXPECT_EQ(v->isDragging(), c.claimed) << c.what;
        EXPECT_EQ(touches().isTouchActive(0), c.claimed) << c.what;
        touches().touchCancelled(0, c.at);
        scene->removeChild(parent);
    }
}

TEST_F(ScrollViewTest, TouchesSwitchedOffMidDragDoNotLockTheView) {
    ScrollView* v = makeView({200, 900});
    touches().touchBegan(0, {150, 150});
    touches().touchMoved(0, {150, 200});
    v->setTouchEnabled(false); // as a screen does while its pop-up takes a touch
    touches().touchEnded(0, {150, 200});
    v->setTouchEnabled(true);
    float before = v->contentOffset().y;
    // A second touch with another id shows that the view no longer waits for touch 0, whose end it
    // never heard.
    touches().touchBegan(1, {150, 150});
    touches().touchMoved(1, {150, 180});
    EXPECT_NE(v->contentOffset().y, before);
    touches().touchEnded(1, {150, 180});
}

TEST_F(ScrollViewTest, TheViewDoesNotSwallow) {
    ScrollView* v = makeView({200, 900});
    struct Beneath : Layer {
        bool onTouchBegan(Touch*) override { return ++began, true; }
        int began = 0;
    };
    auto* beneath = new Beneath();
    beneath->init();
    beneath->autorelease();
    beneath->setTouchPriority(5);
    beneath->setTouchEnabled(true);
    scene->addChild(beneath);
    // The point is inside the view, so the view may claim the touch, yet the layer must receive it
    // too. After the lift the view must have let go of it.
    tap({150, 250});
    EXPECT_EQ(beneath->began, 1);
    EXPECT_FALSE(v->isDragging());
}

// Records the clip regions it is asked for.
class ClipRecorder : public Renderer {
public:
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override { ++drawsInsideClip; }
    void beginClip() override { ++begun; }
    // The clip shape is handed over when the region closes, after the drawing, so this is where it
    // is recorded. The parameter hides the member of the same name, hence the explicit this.
    void endClip(const std::vector<Polygon>& stencil, bool inverted) override {
        stencils.push_back(stencil);
        this->inverted = inverted;
    }
    int begun = 0;
    int drawsInsideClip = 0;
    std::vector<std::vector<Polygon>> stencils;
    // Starts as true so that reading false later proves that endClip set it.
    bool inverted = true;
};

TEST_F(ScrollViewTest, DrawingIsClippedToTheViewRectangleInWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2);
    scene->addChild(parent);
    ScrollView* v = ScrollView::create({200, 300});
    v->setPosition(50, 100);
    parent->addChild(v);
    ClipRecorder r;
    Director::instance().render(r);
    ASSERT_EQ(r.begun, 1);
    ASSERT_EQ(r.stencils.size(), 1u);
    ASSERT_EQ(r.stencils[0].size(), 1u);
    // Corners 0 and 2 are the lower left and the upper right, so checking this diagonal fixes the
    // whole rectangle.
    const Polygon& p = r.stencils[0][0];
    ASSERT_EQ(p.size(), 4u);
    // Scaled 2× about the parent's origin at (10, 20): (50, 100) → (110, 220), 400 × 600.
    EXPECT_EQ(p[0], Vec2(110, 220));
    EXPECT_EQ(p[2], Vec2(510, 820));
    EXPECT_FALSE(r.inverted);

    v->setClipsToView(false);
    // The counts of a recorder are not reset between renders, so the unclipped pass gets a new
    // one.
    ClipRecorder unclipped;
    Director::instance().render(unclipped);
    EXPECT_EQ(unclipped.begun, 0);
}

// Counts scroll notifications.
class Watcher : public Node, public ScrollViewDelegate {
public:
    static Watcher* create() { return createObject<Watcher>(); }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

TEST_F(ScrollViewTest, TheDelegateHearsOfEveryMoveAndNotAfterItDied) {
    ScrollView* v = makeView({200, 900});
    {
        RefPtr<Watcher> w(Watcher::create());
        v->setDelegate(w.get());
        v->setContentOffset({0, -10});
        v->setContentOffset({0, -10}); // no change, no news
        EXPECT_EQ(w->scrolls, 1);
        drag({150, 150}, {150, 200}, 5);
        // The exact number depends on how many steps pass the drag threshold, so a lower bound is
        // checked.
        EXPECT_GE(w->scrolls, 2);
        // Drops the creation reference, so the watcher dies at the end of this block. The view
        // must not keep its delegate alive and has to report null afterwards.
        frames(1);
    }
    EXPECT_EQ(v->delegate(), nullptr);
    v->setContentOffset({0, -20}); // must not reach the dead watcher
    drag({150, 150}, {150, 200}, 5);
    advance(2);
}

TEST_F(ScrollViewTest, ShrinkingTheViewKeepsTheTopInPlace) {
    ScrollView* v = makeView({200, 200});
    EXPECT_EQ(v->contentOffset(), Vec2(0, 100)) << "short content at the top";
    // The content's top stays at the view's top: the offset falls from 300 - 200 = 100 to 200 -
    // 200 = 0. The view now ends at y 300, so (100, 350), which it used to cover, is outside.
    v->setViewSize({200, 200});
    EXPECT_EQ(v->contentOffset(), Vec2(0, 0));
    EXPECT_FALSE(v->containsWorldPoint({100, 350}));
}

} // namespace
