/*
 * Builds the scene tree and carries life, geometry and drawing through it. A parent holds a
 * counted reference to each child, while the child's pointer back is plain and is cleared on
 * detaching. Adding to or removing from a running parent calls onEnter() or onExit(), which resume
 * or pause the node's timers and actions; these live in the Director's scheduler and action
 * manager under the node's address, so cleanup() or the destructor has to take them out. Children
 * are sorted only when children() is asked for them, and visit() then draws in that order, passing
 * transform, opacity and colour down.
 */
#include "stage/node/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "stage/actions/ActionManager.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scheduler.h"
#include "stage/render/Renderer.h"

namespace stage {
namespace {
// Shared by all nodes and only ever raised, so siblings with equal z have distinct arrivals and a
// fixed order.
unsigned long g_arrivalCounter = 0;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
} // namespace

Node::~Node() {
    // A node dying with timers or actions left (removed without clean-up) must not be called later.
    Director::instance().scheduler().unscheduleAll(this);
    Director::instance().actionManager().forgetTarget(this);
    // Others may still hold a child, so its parent pointer is cleared before the release;
    // otherwise it would point at this dead node.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
}

// ---- Tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logError("Node::addChild: child is null");
        return;
    }
    if (child->parent_) {
        logError("Node::addChild: child already has a parent");
        return;
    }
    if (child == this) {
        logError("Node::addChild: a node cannot be its own child");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = ++g_arrivalCounter;
    children_.push_back(child);
    childrenDirty_ = true;
    // Under a parent that is not running, the child waits for the parent's own onEnter() to reach
    // it.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    // onExit() and cleanup() run while the child still has its parent. The release comes last
    // because it may destroy the child.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<long>(index));
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Detach from the back so indices stay valid even if an onExit adds or removes siblings.
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // The parent's reference is dropped in this call, so the node may no longer exist on return
    // unless something else holds it.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only. With duplicate tags the first in drawing order wins, that is
    // the lowest z, then the earliest arrival.
    for (Node* child : children()) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        // Lower z comes first, then earlier arrival: children added with z 0, 0, -1 are ordered
        // third, first, second.
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Hands out the live vector, not a copy: adding or removing a child while walking it invalidates
// the walk, which is why onEnter() and onExit() take snapshots.
const std::vector<Node*>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::setZOrder(int z) {
    z_ = z;
    // A fresh arrival puts the node after its siblings of equal z, even when z is set to the value
    // it already had.
    arrival_ = ++g_arrivalCounter;
    if (parent_) parent_->childrenDirty_ = true;
}

// ---- Geometry -------------------------------------------------------------------------------

Transform Node::nodeToParentTransform() const {
    // The anchor is a fraction of the content size: (0.5, 0.5) on 100 × 40 is the point (50, 20).
    Vec2 anchorPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // Turns about the x and y axes are flattened into scale: a rotationY_ of 60 halves the width,
    // and 180 mirrors it.
    float sx = scaleX_ * std::cos(rotationY_ * kDegToRad);
    float sy = scaleY_ * std::cos(rotationX_ * kDegToRad);
    // Clockwise rotation on screen with y up.
    float radians = -rotation_ * kDegToRad;
    float cs = std::cos(radians), sn = std::sin(radians);
    Transform t;
    t.a = cs * sx;
    t.b = sn * sx;
    t.c = -sn * sy;
    t.d = cs * sy;
    Vec2 pos = position_;
    // Cancels the anchor's shift for an unscaled, unrotated node: at x 10, with width 100 and
    // anchor 0.5, tx is 10 + 50 - 50 = 10, where it would otherwise be -40. Rotation and scale
    // still turn about the anchor.
    if (ignoreAnchor_) pos = pos + anchorPoints;
    // Place the anchor at the position: translate by -anchor in node space first.
    t.tx = pos.x - (t.a * anchorPoints.x + t.c * anchorPoints.y);
    t.ty = pos.y - (t.b * anchorPoints.x + t.d * anchorPoints.y);
    return t;
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    // Each ancestor multiplies on the left, so a point goes through the node's own transform first
    // and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Transform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// The upright box around the transformed corners. All four are compared because rotation or
// negative scale can make any of them the extreme: 100 × 40 turned by 90 degrees gives 40 × 100.
static Rect hullOf(const Transform& t, Size s) {
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Node::boundingBox() const { return hullOf(nodeToParentTransform(), contentSize_); }

Rect Node::worldBoundingBox() const { return hullOf(nodeToWorldTransform(), contentSize_); }

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// ---- Life on the stage ------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so that a child added by one of their onEnter() calls is
    // entered by addChild(); the snapshot does not contain it.
    running_ = true;
    // Children may be added or removed by a child's onEnter: walk a retained snapshot.
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    for (auto& child : snapshot) {
        // Skips children that were removed during the walk or have already been entered.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
    Director::instance().scheduler().resumeTarget(this);
    Director::instance().actionManager().resumeTarget(this);
}

void Node::onExit() {
    Director::instance().scheduler().pauseTarget(this);
    Director::instance().actionManager().pauseTarget(this);
    // Cleared before the children exit, so a child added meanwhile is not entered under a parent
    // that is leaving.
    running_ = false;
    std::vector<RefPtr<Node>> snapshot(children().begin(), children().end());
    for (auto& child : snapshot) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    // Unlike onExit(), which only pauses, this drops actions and timers for the whole subtree. A
    // node removed without it keeps them, paused, and onEnter() resumes them if it is added again.
    stopAllActions();
    unscheduleAllTimers();
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& child : snapshot) child->cleanup();
}

// ---- Actions ----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("Node::runAction: action is null");
        return nullptr;
    }
    // The last argument tells the manager that the node is off the stage; onEnter() later calls
    // resumeTarget() for it.
    Director::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return Director::instance().actionManager().getActionByTag(tag, this); }

int Node::numberOfRunningActions() const { return Director::instance().actionManager().numberOfRunningActions(this); }

// ---- Timers -----------------------------------------------------------------------------------

void Node::scheduleUpdate() { Director::instance().scheduler().scheduleUpdate(this, !running_); }

void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }

void Node::schedule(TimerHandler handler, float interval) { schedule(handler, interval, kRepeatForever, 0); }

void Node::schedule(TimerHandler handler, float interval, unsigned repeat, float delay) {
    Director::instance().scheduler().schedule(this, handler, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(TimerHandler handler, float delay) { schedule(handler, 0, 0, delay); }

void Node::unschedule(TimerHandler handler) { Director::instance().scheduler().unschedule(this, handler); }

void Node::unscheduleAllTimers() { Director::instance().scheduler().unscheduleAll(this); }

bool Node::isScheduled(TimerHandler handler) const {
    return Director::instance().scheduler().isScheduled(this, handler);
}

// ---- Drawing ----------------------------------------------------------------------------------

DrawContext Node::ownContext(const DrawContext& parent) const {
    DrawContext c;
    c.world = parent.world * nodeToParentTransform();
    // 255 is neutral and the division rounds down: 128 under a parent at 128 gives 16384 / 255 =
    // 64.
    c.opacity = static_cast<uint8_t>(opacity_ * parent.opacity / 255);
    c.color = {static_cast<uint8_t>(color_.r * parent.color.r / 255),
               static_cast<uint8_t>(color_.g * parent.color.g / 255),
               static_cast<uint8_t>(color_.b * parent.color.b / 255)};
    return c;
}

DrawContext Node::childContext(const DrawContext& mine) const {
    DrawContext c;
    c.world = mine.world;
    // With cascading off the children restart at 255, which cuts off the ancestors' opacity too,
    // as it is already multiplied into `mine`. Colour works the same way; the transform is always
    // passed on.
    c.opacity = cascadeOpacity_ ? mine.opacity : 255;
    c.color = cascadeColor_ ? mine.color : colors::white;
    return c;
}

void Node::visit(Renderer& renderer, const DrawContext& parent) {
    // Returning here hides the whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    DrawContext mine = ownContext(parent);
    DrawContext forChildren = childContext(mine);
    const auto& kids = children();
    size_t i = 0;
    bool drawOwn = true;
    if (coverMark_ == CoverMark::LeadsToCover) {
        // What this node draws before the child that leads to the cover would be painted over.
        while (i < kids.size() && kids[i]->coverMark_ == CoverMark::None) ++i;
        // This node paints between its negative and its other children, so its own drawing shows
        // only if the marked child has a negative z. With children at -1, 0 and 2 and the mark on
        // 0, only 0 and 2 are drawn; with it on -1, everything is.
        drawOwn = i < kids.size() && kids[i]->z_ < 0;
    }
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(renderer, forChildren);
    if (drawOwn) draw(renderer, mine);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, forChildren);
}

// ---- Inspection -------------------------------------------------------------------------------

std::string Node::className() const {
    // typeid on a polymorphic object gives the dynamic type, so subclasses report their own name
    // without overriding this.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (name.rfind("stage::", 0) == 0) name.erase(0, 7);
    return name;
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so setting the same object again cannot destroy it
    // in between.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

} // namespace stage
