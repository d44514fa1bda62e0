// A scroll view: a layer that shows a window (the view size) onto a larger container node, moved
// by the finger, coasting to a stop and springing back into range on the director's clock, and
// drawn clipped to the view rectangle. Behaviour (offsets, touches, motion) is apart from drawing.
#pragma once
#include "stage/node/Scene.h"
#include "stage/ui/WeakInterface.h"

namespace stage {

class ScrollView;

// Told whenever the content offset changes (by the finger, by motion, or by the program).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
};

enum class ScrollDirection { None, Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // Seconds an animated offset change takes unless told otherwise.
    static constexpr float kAnimationSeconds = 0.15f;
    // A finger has to move this many points before the touch counts as a drag.
    static constexpr float kDragThreshold = 7.0f;

    // A view of `viewSize` points onto `container` (null: a new empty node).
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool init() override { return init(Size(200, 200), nullptr); }
    bool init(Size viewSize, Node* container);

    // ---- Geometry (points) --------------------------------------------------------------------
    // The visible rectangle's size; also the view's content size. The content's top edge keeps
    // its place in the view.
    void setViewSize(Size size);
    Size viewSize() const { return contentSize(); }
    // The scrolled node; its position is the content offset.
    Node* container() const { return container_; }
    // Replaces the container (the old one is removed with clean-up).
    void setContainer(Node* container);
    // The size of what scrolls (the container's content size); the offset is brought into range.
    void setContainerSize(Size size);
    Size containerSize() const;
    // Adds a child to the container with its anchor at the lower left, so that `position`
    // names the child's lower-left corner in the content.
    void addToContainer(Node* child, int z = 0, int tag = Node::kInvalidTag);
    // The axes along which the finger moves the content (Both by default).
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection direction() const { return direction_; }

    // ---- Offsets ------------------------------------------------------------------------------
    // The container's position relative to the view's lower-left corner (points). An offset of
    // (0, 0) shows the content's lower-left corner; smaller values show content further right/up.
    Vec2 contentOffset() const;
    // Moves the content; animated: over kAnimationSeconds. Out-of-range offsets are kept only
    // when bouncing is on (the view then springs back after a touch).
    void setContentOffset(Vec2 offset, bool animated = false);
    // Moves the content over `seconds`.
    void animateContentOffset(Vec2 offset, float seconds);
    // The range the offset settles into. Content smaller than the view lies at the view's left
    // and top edges.
    Vec2 minContentOffset() const;
    Vec2 maxContentOffset() const;
    // When on, the content can be pulled past its ends and springs back; when off it is held in
    // range at all times.
    void setBouncing(bool on) { bouncing_ = on; }
    bool isBouncing() const { return bouncing_; }
    // True while the offset is moving on its own (coasting, springing back, animated).
    bool isMoving() const { return coasting_ || animating_; }
    // Stops any motion where it is.
    void stopMotion();

    // ---- Touches ------------------------------------------------------------------------------
    // A finger is down on the view.
    bool isDragging() const { return dragging_; }
    // The finger moved far enough to be a drag (a tap is not).
    bool isTouchMoved() const { return touchMoved_; }
    // True when the world point lies inside the view rectangle.
    bool containsWorldPoint(Vec2 world) const;
    // True when the node (in the container) overlaps the view rectangle.
    bool isNodeInView(const Node* node) const;

    // May be null; not owned. A delegate that is an engine object is held weakly.
    void setDelegate(ScrollViewDelegate* delegate);
    ScrollViewDelegate* delegate() const { return delegate_.get(); }

    // Drawing is clipped to the view rectangle unless turned off.
    void setClipsToView(bool on) { clipping_ = on; }
    bool clipsToView() const { return clipping_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawContext& parent) override;
    void onEnter() override;
    void onExit() override;

protected:
    // Called whenever the visible part of the content may have changed (after every change of the
    // offset, before the delegate hears of it, and after a resize).
    virtual void onScrolled() {}
    // The offset clamped into range.
    Vec2 clampOffset(Vec2 offset) const;
    // Applies an offset at once (clamped while bouncing is off) and tells the delegate.
    void applyOffset(Vec2 offset);
    // The point in the container's space under a world point.
    Vec2 worldToContainer(Vec2 world) const { return container_->convertToNodeSpace(world); }
    // Called after the view size changed (the offset already kept the content's top in place).
    virtual void onViewResized() {}

private:
    void startAnimation(Vec2 to, float seconds);
    void settle(bool animated);
    void endTouch();
    Vec2 restrictToDirection(Vec2 delta) const;
    void wantUpdates();

    Node* container_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bouncing_ = true;
    bool clipping_ = true;

    WeakInterface<ScrollViewDelegate> delegate_;

    // Touch state.
    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    Vec2 touchPoint_; // the finger in the view's space at the last event
    Vec2 velocity_;   // points per 1/60 s, from the last moves

    // Motion.
    bool coasting_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animElapsed_ = 0, animDuration_ = 0;
};

} // namespace stage
