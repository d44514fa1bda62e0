// Finding nodes of the running scene by tag, by the frame or picture they show, or by their text,
// so that scripts address buttons by name instead of by pixel.
#pragma once
#include <string>
#include <vector>

namespace stage {
class Node;
}

namespace kav::desktop {

struct NodeQuery {
    enum class Kind { Tag, Frame, Text };
    Kind kind = Kind::Tag;
    int tag = 0;
    std::string name; // frame / picture name, or the label text

    // Whether `node` itself matches (a frame matches its full name or its last path element).
    bool matches(const stage::Node& node) const;
    // "tag 7", "frame 'ok.png'", "text 'Login'".
    std::string describe() const;
};

// The visible nodes under `root` (root included) that match, in drawing order: a node's children of
// negative z, the node, then its other children. Hidden nodes and everything under them are skipped.
std::vector<stage::Node*> findVisibleNodes(stage::Node* root, const NodeQuery& query);

} // namespace kav::desktop
