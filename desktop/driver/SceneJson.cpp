// Scene graph to JSON.
#include "desktop/driver/SceneJson.h"

#include "stage/node/Node.h"

namespace kav::desktop {

// Turns a node into a JSON object and calls itself for the children, so the result nests as the
// scene does. Hidden nodes are written too, with "visible" false, unlike in the node search, which
// skips them.
nlohmann::json nodeToJson(const stage::Node* node) {
    if (!node) return nullptr;
    using nlohmann::json;
    const stage::Rect rect = node->worldBoundingBox();
    const stage::Color3B color = node->color();
    json j = {
        {"class", node->className()},
        {"tag", node->tag()},
        {"z", node->zOrder()},
        {"x", node->position().x},
        {"y", node->position().y},
        {"anchor", {node->anchorPoint().x, node->anchorPoint().y}},
        {"size", {node->contentSize().width, node->contentSize().height}},
        {"rect", {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}},
        {"visible", node->isVisible()},
        {"opacity", node->opacity()},
        {"color", {color.r, color.g, color.b}},
        {"text", node->inspectText()},
        {"frame", node->inspectFrame()},
    };
    // Made as an array from the start, so that a node without children gets [] and not null.
    json children = json::array();
    for (const stage::Node* child : node->children()) children.push_back(nodeToJson(child));
    j["children"] = std::move(children);
    return j;
}

} // namespace kav::desktop
