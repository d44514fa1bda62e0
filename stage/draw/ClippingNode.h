// A node whose children show only inside a stencil (or only outside it, when inverted). The
// stencil is a node of its own, not a child: it is evaluated in the clipping node's space and
// never drawn. A draw node stencil clips to its shapes; any other node to its content rectangle
// (its visible children add theirs).
#pragma once
#include "stage/node/Node.h"
#include "stage/render/Renderer.h"

namespace stage {

class ClippingNode : public Node {
public:
    static ClippingNode* create() { return createObject<ClippingNode>(); }
    // With `stencil` set (may be null).
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    // Replaces the stencil (retained; may be null: nothing shows, or everything when inverted).
    void setStencil(Node* stencil);
    Node* stencil() const { return stencil_.get(); }
    // Shows the children outside the stencil instead of inside.
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }

    // The stencil as polygons in world space for a clipping node drawn with transform `world`.
    std::vector<Polygon> stencilPolygons(const Transform& world) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
};

} // namespace stage
