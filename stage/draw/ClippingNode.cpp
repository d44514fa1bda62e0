// Clipping nodes: the children are drawn between the renderer's beginClipTo and endClip, with the
// stencil turned into world-space polygons as the clipping node's drawing starts (a stencil
// redrawn before that, by a parent's draw or between frames, is used as it now is). Known at the
// start, a stencil that is one upright rectangle lets the renderer clip without a layer.
#include "stage/draw/ClippingNode.h"

#include "stage/draw/DrawNode.h"

namespace stage {
namespace {

void collectStencil(const Node* node, const Transform& world, std::vector<Polygon>& out) {
    if (!node->isVisible()) return;
    if (const auto* shapes = dynamic_cast<const DrawNode*>(node)) {
        for (const Polygon& p : shapes->polygons()) {
            Polygon w;
            w.reserve(p.size());
            for (const Vec2& v : p) w.push_back(world.apply(v));
            out.push_back(std::move(w));
        }
    } else {
        Size s = node->contentSize();
        if (s.width != 0 && s.height != 0) {
            out.push_back({world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                           world.apply({0, s.height})});
        }
    }
    for (const Node* child : node->children()) collectStencil(child, world * child->nodeToParentTransform(), out);
}

} // namespace

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    if (node) node->setStencil(stencil);
    return node;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    RefPtr<Node> old = stencil_;
    if (old && isRunning()) old->onExit();
    stencil_ = RefPtr<Node>(stencil);
    if (stencil_ && isRunning()) stencil_->onEnter();
}

std::vector<Polygon> ClippingNode::stencilPolygons(const Transform& world) const {
    std::vector<Polygon> out;
    if (stencil_) collectStencil(stencil_.get(), world * stencil_->nodeToParentTransform(), out);
    return out;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const DrawContext& parent) {
    if (!isVisible()) return;
    if (childCount() == 0) return;
    DrawContext mine = ownContext(parent);
    DrawContext forChildren = childContext(mine);
    const std::vector<Polygon> stencil = stencilPolygons(mine.world);
    renderer.beginClipTo(stencil, inverted_);
    const auto& kids = children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i) kids[i]->visit(renderer, forChildren);
    draw(renderer, mine);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, forChildren);
    renderer.endClip(stencil, inverted_);
}

} // namespace stage
