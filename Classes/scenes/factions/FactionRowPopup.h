// The pop-up the applications and the members open on a touched row, and the highlight on the row.
#pragma once
#include <vector>

#include "stage/base/Ref.h"

namespace stage {
class Node;
}

namespace factionframe {

struct PopupItem {
    const char* picture;
    int tag;
    float offset; // from the menu at (240, 400)
};

// A mask with two "Bg_menu.png" halves meeting at (240, 400) and the items reporting to `handler`,
// added to `parent` at z-order `z` with `tag`.
void addRowPopup(stage::Node* parent, int z, int tag, const std::vector<PopupItem>& items, stage::Ref* target,
                 stage::MenuHandler handler);
// The hidden row highlight: two "YQselectkuang.png" halves at (240, 600), scaled 1.1.
void addHighlight(stage::Node* parent, int tag);
// Moves the highlight to row i and shows it; i < 0 hides it.
void showHighlight(stage::Node* parent, int tag, int i);

} // namespace factionframe
