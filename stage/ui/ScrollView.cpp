/*
 * Moves a container node behind a view rectangle; the container's position is the scroll offset. A
 * drag shifts the offset, and lifting the finger either leaves a speed for update() to coast with
 * or lets settle() spring the content back into range. Coasting and timed animation exclude each
 * other, and update() unschedules itself once both are over. Offset changes go through
 * applyOffset, which clamps them when bouncing is off, then calls onScrolled and last the
 * delegate. init supplies the container that the offset methods use without a check.
 */
#include "stage/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "stage/node/Director.h"
#include "stage/render/Renderer.h"

namespace stage {
namespace {
// Per 1/60 s: how much of the coasting speed is kept inside the range and past its ends.
constexpr float kKeepInRange = 0.95f;
constexpr float kKeepPastEnds = 0.6f;
// Below this speed (points per 1/60 s) coasting stops.
constexpr float kStopSpeed = 0.5f;

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
} // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) { return createObject<ScrollView>(viewSize, container); }

bool ScrollView::init(Size viewSize, Node* container) {
    if (!Layer::init()) return false;
    // Placed by its lower-left corner like every layer.
    setViewSize(viewSize);
    setTouchPriority(0);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    setContainer(container ? container : Node::create());
    return true;
}

// ---- Geometry -----------------------------------------------------------------------------------

void ScrollView::setViewSize(Size size) {
    // Taken before the new size is set, since viewSize() reads the content size. With 500 points
    // of content showing its top in a 200 point view the offset is -300; growing the view to 300
    // adds 100 and gives -200, which shows the top again.
    float grew = size.height - viewSize().height;
    Layer::setContentSize(size);
    if (!container_) return;
    stopMotion();
    // Comes before the clamping, because a subclass may resize the container here and so change
    // the range.
    onViewResized();
    Vec2 target = clampOffset(contentOffset() + Vec2(0, grew));
    // applyOffset does nothing for an unchanged offset, yet a new view size can uncover content,
    // so onScrolled is called directly.
    if (target == contentOffset())
        onScrolled();
    else
        applyOffset(target);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    container_ = container;
    container_->setIgnoreAnchorForPosition(false);
    container_->setAnchorPoint({0, 0});
    container_->setPosition(0, 0);
    addChild(container_);
}

void ScrollView::setContainerSize(Size size) {
    container_->setContentSize(size);
    // New content lies in range at once (short content at the top).
    stopMotion();
    applyOffset(clampOffset(contentOffset()));
}

Size ScrollView::containerSize() const { return container_->contentSize(); }

void ScrollView::addToContainer(Node* child, int z, int tag) {
    if (!child) return;
    child->setIgnoreAnchorForPosition(false);
    child->setAnchorPoint({0, 0});
    container_->addChild(child, z, tag);
}

// ---- Offsets ------------------------------------------------------------------------------------

Vec2 ScrollView::contentOffset() const { return container_->position(); }

// Sizes are scaled, so the range follows the container's zoom. A 200 by 200 view of 500 by 600
// points at scale 1 gives (-300, -400). Content only 150 high gives y = 50 both here and in
// maxContentOffset, which pins it to the top.
Vec2 ScrollView::minContentOffset() const {
    Size view = viewSize();
    float cw = container_->contentSize().width * container_->scaleX();
    float ch = container_->contentSize().height * container_->scaleY();
    return {std::min(0.0f, view.width - cw), view.height - ch};
}

Vec2 ScrollView::maxContentOffset() const {
    Size view = viewSize();
    float ch = container_->contentSize().height * container_->scaleY();
    return {0.0f, std::max(0.0f, view.height - ch)};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 lo = minContentOffset(), hi = maxContentOffset();
    return {clampf(offset.x, lo.x, hi.x), clampf(offset.y, lo.y, hi.y)};
}

void ScrollView::applyOffset(Vec2 offset) {
    if (!bouncing_) offset = clampOffset(offset);
    if (offset == container_->position()) return;
    container_->setPosition(offset);
    // The delegate may remove this view from the tree.
    RefPtr<ScrollView> self(this);
    onScrolled();
    if (ScrollViewDelegate* d = delegate()) d->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        animateContentOffset(offset, kAnimationSeconds);
        return;
    }
    stopMotion();
    applyOffset(offset);
}

void ScrollView::animateContentOffset(Vec2 offset, float seconds) {
    stopMotion();
    // Also keeps a zero duration out of the division in update().
    if (seconds <= 0) {
        applyOffset(offset);
        return;
    }
    // Clamping the goal keeps the easing whole: with an out-of-range goal the content would reach
    // the edge early and stand there until the time ran out.
    startAnimation(bouncing_ ? offset : clampOffset(offset), seconds);
}

// Leaves update() scheduled; its next call finds both flags down and unschedules itself.
void ScrollView::stopMotion() {
    coasting_ = false;
    animating_ = false;
    velocity_ = {};
}

void ScrollView::startAnimation(Vec2 to, float seconds) {
    animFrom_ = contentOffset();
    animTo_ = to;
    animElapsed_ = 0;
    animDuration_ = seconds;
    animating_ = true;
    coasting_ = false;
    wantUpdates();
}

void ScrollView::settle(bool animated) {
    Vec2 target = clampOffset(contentOffset());
    if (target == contentOffset()) return;
    if (animated)
        startAnimation(target, kAnimationSeconds);
    else
        applyOffset(target);
}

void ScrollView::wantUpdates() { scheduleUpdate(); }

void ScrollView::update(float dt) {
    if (animating_) {
        animElapsed_ += dt;
        float t = std::min(1.0f, animElapsed_ / animDuration_);
        // Eases out: halfway through the time, t = 0.5 gives 0.75 of the way.
        float eased = 1 - (1 - t) * (1 - t);
        Vec2 to = animTo_;
        // Cleared before applyOffset, so that an animation started by the delegate during that
        // call stays on.
        if (t >= 1) animating_ = false;
        applyOffset(animFrom_ + (to - animFrom_) * eased);
    } else if (coasting_) {
        // Speeds count per 1/60 s, so a dt of 1/30 s is 2 frames: inside the range a speed of 10
        // moves the content 20 points and falls to 10 * 0.95 * 0.95 = 9.025.
        float frames = dt * 60.0f;
        Vec2 before = contentOffset();
        Vec2 next = before + velocity_ * frames;
        bool pastEnds = !(clampOffset(next) == next);
        float keep = std::pow(pastEnds ? kKeepPastEnds : kKeepInRange, frames);
        velocity_ = velocity_ * keep;
        applyOffset(next);
        Vec2 after = contentOffset();
        // Held at an edge (no bouncing): the speed along that axis is spent.
        if (after.x != next.x) velocity_.x = 0;
        if (after.y != next.y) velocity_.y = 0;
        if (velocity_.length() < kStopSpeed) {
            coasting_ = false;
            velocity_ = {};
            // Coasting may have stopped past an end. Springing back sets animating_ again, so the
            // check below keeps the updates running.
            settle(true);
        }
    }
    if (!animating_ && !coasting_) unscheduleUpdate();
}

// ---- Touches ------------------------------------------------------------------------------------

bool ScrollView::containsWorldPoint(Vec2 world) const {
    return Rect({0, 0}, viewSize()).contains(convertToNodeSpace(world));
}

bool ScrollView::isNodeInView(const Node* node) const {
    if (!node) return false;
    Transform t = nodeToWorldTransform();
    Size v = viewSize();
    Vec2 a = t.apply({0, 0}), b = t.apply({v.width, v.height});
    Rect view(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    return view.intersects(node->worldBoundingBox());
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate) { delegate_.reset(delegate); }

Vec2 ScrollView::restrictToDirection(Vec2 delta) const {
    switch (direction_) {
    case ScrollDirection::None: return {};
    case ScrollDirection::Horizontal: return {delta.x, 0};
    case ScrollDirection::Vertical: return {0, delta.y};
    case ScrollDirection::Both: break;
    }
    return delta;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A finger this view never heard lifted (touches switched off mid-drag) no longer counts.
    if (dragging_ && (touch->id == touchId_ || !Director::instance().touchDispatcher().isTouchActive(touchId_))) {
        endTouch();
    }
    if (dragging_ || !isRunning() || !isVisibleInTree()) return false;
    if (!containsWorldPoint(touch->location)) return false;
    stopMotion();
    dragging_ = true;
    touchMoved_ = false;
    touchId_ = touch->id;
    touchPoint_ = convertToNodeSpace(touch->location);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_ || touch->id != touchId_) return;
    Vec2 p = convertToNodeSpace(touch->location);
    Vec2 delta = restrictToDirection(p - touchPoint_);
    if (!touchMoved_) {
        // touchPoint_ stays put below the threshold, so small moves add up: steps of 3 points give
        // 3, 6 and 9, and the third starts the drag and shifts the content by all 9.
        if (delta.length() < kDragThreshold) return;
        touchMoved_ = true;
    }
    touchPoint_ = p;
    velocity_ = delta;
    applyOffset(contentOffset() + delta);
}

// touchMoved_ is left as it is, since onTouchEnded still reads it after this call; the next
// onTouchBegan resets it.
void ScrollView::endTouch() {
    dragging_ = false;
    touchId_ = -1;
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!dragging_ || touch->id != touchId_) return;
    endTouch();
    if (touchMoved_ && velocity_.length() >= kStopSpeed) {
        coasting_ = true;
        wantUpdates();
    } else {
        velocity_ = {};
        settle(true);
    }
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!dragging_ || touch->id != touchId_) return;
    endTouch();
    velocity_ = {};
    settle(true);
}

void ScrollView::onEnter() {
    Layer::onEnter();
    // onExit leaves the motion flags alone, so a coast or animation cut off there goes on when the
    // view comes back.
    if (isMoving()) wantUpdates();
}

void ScrollView::onExit() {
    // The dispatcher forgets this view as it leaves; a touch in progress ends here.
    if (dragging_) endTouch();
    Layer::onExit();
}

// ---- Drawing ------------------------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const DrawContext& parent) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parent);
        return;
    }
    Transform world = parent.world * nodeToParentTransform();
    Size v = viewSize();
    // Four transformed corners rather than an upright box, so the clip shape also fits a rotated
    // view.
    Polygon rect = {world.apply({0, 0}), world.apply({v.width, 0}), world.apply({v.width, v.height}),
                    world.apply({0, v.height})};
    const std::vector<Polygon> stencil{std::move(rect)};
    renderer.beginClipTo(stencil, false);
    Layer::visit(renderer, parent);
    renderer.endClip(stencil, false);
}

} // namespace stage
