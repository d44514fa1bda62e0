// The scene graph as JSON for the driver's `tree` command: every node with its class, tag, z,
// position, anchor, size, world rectangle, visibility, opacity, colour, text, frame and children.
#pragma once
#include <nlohmann/json.hpp>

namespace stage {
class Node;
}

namespace kav::desktop {

// The node and everything under it (children in drawing order); null when `node` is null.
nlohmann::json nodeToJson(const stage::Node* node);

} // namespace kav::desktop
