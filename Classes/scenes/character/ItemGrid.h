// The grid of item places that the soul-stone and pack screens share: five columns of places
// 60 × 55 points in a vertical scroll view of 290 × 220, at least four rows, one more row for every
// five items past twenty. A place holding an item shows its icon with the quantity and the item's
// number badge; any other place shows the question mark. Every place has a frame and a selection
// frame; the selection frames are kept per place, never looked up by tag among the items.
#pragma once
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/Types.h"

namespace stage {
class Node;
class ScrollView;
} // namespace stage

struct PackRecord;

class ItemGrid {
public:
    static constexpr float kViewWidth = 290, kViewHeight = 220;
    static constexpr float kViewX = 95, kViewY = 400;
    static constexpr int kColumns = 5;
    static constexpr int kMinPlaces = 20;

    // One place's content: the item and how many are held (a null record: an empty place).
    struct Entry {
        const PackRecord* record = nullptr;
        int quantity = 0;
    };

    // Places for `count` items: 20 up to 20 items, then 25 for 21 to 24, 30 for 25 to 29, ...
    static int placesFor(int count);
    // Rows beyond the first four.
    static int extraRows(int places) { return (places - kMinPlaces) / kColumns; }
    // Where place `index` lies in the container of a grid of `places`.
    static stage::Vec2 placePosition(int index, int places);

    // A new scroll view at its place on the screen, with an empty container tagged `containerTag`.
    static stage::ScrollView* createView(int containerTag);

    // Replaces the container of `view` (tag `containerTag`) with one place per index below `places`;
    // entries beyond `entries` are empty. Place i's item has tag i and calls `handler` on `target`.
    // `clampBadge`: numbers above 5 show the badge "number_06.png". Scrolls to the first row. All
    // selection frames start hidden.
    void build(stage::ScrollView* view, int containerTag, int places, const std::vector<Entry>& entries,
               stage::Ref* target, stage::MenuHandler handler, bool clampBadge);
    // Shows the selection frame of place `index` alone (none for an index outside the places).
    void select(int index);
    // The selection frame of place `index`, or null.
    stage::Node* selectionFrame(int index) const;
    int places() const { return static_cast<int>(m_frames.size()); }

private:
    std::vector<stage::WeakRef<stage::Node>> m_frames;
};

// Puts the badge "number_0<number>.png" over `icon` (scale 1.5, at (icon width − 8, 7)); a number of
// 0 or without a picture adds nothing. `clamp`: numbers above 5 take "number_06.png".
void AddNumberBadge(stage::Node* icon, int number, bool clamp);
