// The scene-graph node: a tree of reference-counted objects with tag, z order (stable for equal
// z), position, anchor, size, scale, rotation, visibility, opacity and colour, plus the node's
// timers and actions. Removing a node with clean-up stops its timers and actions.
#pragma once
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"

namespace stage {

class Action;
class Renderer;

// What a node is drawn with: its world transform and the opacity and colour it shows.
struct DrawContext {
    Transform world;
    uint8_t opacity = 255;
    Color3B color = colors::white;
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    static Node* create() { return createObject<Node>(); }
    virtual bool init() { return true; }
    ~Node() override;

    // ---- Tree -------------------------------------------------------------------------------
    // Adds and retains `child` (z 0 and the child's own tag unless given). A child already
    // parented elsewhere is refused with a log line.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // Removes `child`; with clean-up its timers and actions (and its children's) are stopped.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // First child with this tag, or null.
    Node* getChildByTag(int tag) const;
    // Children in drawing order (z, then insertion order).
    const std::vector<Node*>& children() const;
    size_t childCount() const { return children_.size(); }
    Node* parent() const { return parent_; }
    // Changes the z order among the siblings (the node moves behind later equal-z siblings).
    void setZOrder(int z);
    int zOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // ---- Geometry (design points) ------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    // Anchor in fractions of the content size; (0, 0) for plain nodes, (0.5, 0.5) for sprites and labels.
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    // When set, the position names the node's lower-left corner whatever the anchor (layers, scenes).
    void setIgnoreAnchorForPosition(bool on) { ignoreAnchor_ = on; }
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale (x scale when they differ).
    float scale() const { return scaleX_; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    // Degrees about the vertical / horizontal axis, seen head-on (180 mirrors the node).
    void setRotationY(float degrees) { rotationY_ = degrees; }
    void setRotationX(float degrees) { rotationX_ = degrees; }
    float rotationY() const { return rotationY_; }
    float rotationX() const { return rotationX_; }

    // Transform from this node's space to its parent's.
    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Transform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle in the parent's space (axis-aligned hull).
    Rect boundingBox() const;
    // The content rectangle in world space (axis-aligned hull).
    Rect worldBoundingBox() const;

    // ---- Appearance -------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    // When on, children show this node's opacity / colour multiplied into their own.
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on; }
    void setCascadeColor(bool on) { cascadeColor_ = on; }
    bool cascadesOpacity() const { return cascadeOpacity_; }
    // True when this node and every ancestor is visible.
    bool isVisibleInTree() const;

    // ---- Life on the stage ------------------------------------------------------------------
    // Called when the node (or an ancestor) joins the running scene; overrides call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    // Called when it leaves the running scene; overrides call the base.
    virtual void onExit();
    // Stops the timers and actions of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- Actions ----------------------------------------------------------------------------
    // Runs and retains the action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;

    // ---- Timers -----------------------------------------------------------------------------
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls `handler` every `interval` seconds (0: every frame).
    void schedule(TimerHandler handler, float interval = 0);
    // `repeat` extra times after the first (kRepeatForever: forever), first call after `delay`.
    void schedule(TimerHandler handler, float interval, unsigned repeat, float delay);
    void scheduleOnce(TimerHandler handler, float delay);
    void unschedule(TimerHandler handler);
    void unscheduleAllTimers();
    bool isScheduled(TimerHandler handler) const;

    // ---- Drawing and inspection -------------------------------------------------------------
    // Draws this node and its children (when visible) under the parent's context.
    virtual void visit(Renderer& renderer, const DrawContext& parent);
    // Draws this node's own content; the base draws nothing.
    virtual void draw(Renderer& renderer, const DrawContext& context) {}
    // True while this node, drawn with its children, paints every pixel of the screen opaquely:
    // nothing drawn before it in a frame can show, so the director does not draw it (see
    // Director::render). The base never covers the screen.
    virtual bool coversScreen() const { return false; }
    // The text a label shows (for scripts and tests); empty for other nodes.
    virtual std::string inspectText() const { return {}; }
    // The frame or picture a sprite shows; empty for other nodes.
    virtual std::string inspectFrame() const { return {}; }
    // Class name without the engine's namespace (for scripts and tests).
    std::string className() const;

    // An object kept with the node (retained), for callers that need to attach data.
    void setUserObject(Ref* object);
    Ref* userObject() const { return userObject_; }
    void setUserData(void* data) { userData_ = data; }
    void* userData() const { return userData_; }

protected:
    // The context this node's children draw under, given the one it draws with.
    DrawContext childContext(const DrawContext& mine) const;
    // The context this node draws with under its parent's.
    DrawContext ownContext(const DrawContext& parent) const;
    void sortChildren() const;

private:
    friend class Director;
    // A node's part in the frame being drawn when something covers the screen.
    enum class CoverMark : uint8_t { None, LeadsToCover, Covers };

    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    int tag_ = kInvalidTag;
    int z_ = 0;
    unsigned long arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_{0, 0};
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0, rotationX_ = 0, rotationY_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = colors::white;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool running_ = false;
    CoverMark coverMark_ = CoverMark::None;

    Ref* userObject_ = nullptr;
    void* userData_ = nullptr;
};

constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

} // namespace stage
