// Node look-up in drawing order.
#include "desktop/driver/NodeFinder.h"

#include "stage/node/Node.h"

namespace kav::desktop {
namespace {

// Walks a scene tree and gathers the nodes a query accepts, in drawing order. findVisibleNodes
// starts the walk, collect descends, and NodeQuery::matches judges each visible node. The split
// around the node relies on children being sorted by z, because the first loop stops at the first
// child whose z is not negative.
void collect(stage::Node* node, const NodeQuery& query, std::vector<stage::Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->zOrder() < 0; ++i) collect(children[i], query, out);
    if (query.matches(*node)) out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], query, out);
}

} // namespace

bool NodeQuery::matches(const stage::Node& node) const {
    switch (kind) {
    case Kind::Tag: return node.tag() == tag;
    case Kind::Text: return !name.empty() && node.inspectText() == name;
    case Kind::Frame: {
        if (name.empty()) return false;
        std::string frame = node.inspectFrame();
        if (frame == name) return true;
        // The size test keeps the subtraction from wrapping and leaves room for the slash:
        // 'ok.png' matches 'ui/ok.png' (9 - 6 = 3, '/' at index 2) but not 'book.png'.
        return frame.size() > name.size() && frame.compare(frame.size() - name.size(), name.size(), name) == 0 &&
               frame[frame.size() - name.size() - 1] == '/';
    }
    }
    return false;
}

std::string NodeQuery::describe() const {
    switch (kind) {
    case Kind::Tag: return "tag " + std::to_string(tag);
    case Kind::Frame: return "frame '" + name + "'";
    case Kind::Text: return "text '" + name + "'";
    }
    return {};
}

std::vector<stage::Node*> findVisibleNodes(stage::Node* root, const NodeQuery& query) {
    std::vector<stage::Node*> out;
    if (root) collect(root, query, out);
    return out;
}

} // namespace kav::desktop
