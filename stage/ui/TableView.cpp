/*
 * Shows a long column or row of cells while keeping live ones only for the rows in view. measure()
 * turns the data source's sizes into running positions, sizeContainer() makes the container as
 * long as their total, and layoutCells() recycles rows that left the view and asks the data source
 * for those that came in. Scrolling reaches layoutCells() through onScrolled(). Rows are read only
 * by reloadData() and on insert or remove, so a reload has to come first. Calls to the delegate or
 * data source can re-enter the table, which decides the order of many steps here.
 */
#include "stage/ui/TableView.h"

#include <algorithm>

#include "stage/base/Log.h"

namespace stage {

bool TableViewCell::init() {
    setAnchorPoint({0, 0});
    return true;
}

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize, Node* container) {
    return createObject<TableView>(dataSource, viewSize, container);
}

bool TableView::init(TableViewDataSource* dataSource, Size viewSize, Node* container) {
    if (!ScrollView::init(viewSize, container)) return false;
    setDirection(ScrollDirection::Vertical);
    setDataSource(dataSource);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_.reset(delegate);
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    loaded_ = false;
}

// ---- Geometry -----------------------------------------------------------------------------------

void TableView::measure() {
    TableViewDataSource* ds = dataSource();
    count_ = ds ? ds->cellCount(this) : 0;
    // One entry more than there are rows, so that positions_[idx + 1] exists for the last row.
    // Heights 40, 60 and 50 give 0, 40, 100, 150.
    positions_.assign(count_ + 1, 0.0f);
    sizes_.assign(count_, Size());
    float at = 0;
    for (unsigned i = 0; i < count_; ++i) {
        positions_[i] = at;
        Size s = dataSource() ? dataSource()->cellSizeAt(this, i) : Size();
        // Negative sizes become 0, which keeps positions_ ascending for the binary search in
        // indexAtDistance.
        s = {std::max(0.0f, s.width), std::max(0.0f, s.height)};
        sizes_[i] = s;
        at += isVertical() ? s.height : s.width;
    }
    positions_[count_] = at;
}

void TableView::sizeContainer() {
    float total = positions_.empty() ? 0 : positions_.back();
    Size view = viewSize();
    // Set on the container directly, which neither moves the offset nor lays out cells; callers
    // see to both afterwards.
    container()->setContentSize(isVertical() ? Size(view.width, total) : Size(total, view.height));
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx >= count_) return {};
    if (!isVertical()) return {positions_[idx], 0};
    if (fillOrder_ == VerticalFillOrder::BottomUp) return {0, positions_[idx]};
    // Distances run from the top but y runs upwards, so the lower edge is the total minus the next
    // row's start: of rows 40, 60 and 50 high, row 0 lies at 150 - 40 = 110 and row 2 at 0.
    return {0, positions_[count_] - positions_[idx + 1]};
}

// The search leaves out the final total, so p at the very end still gives the last row. With
// starts 0, 40, 100 and a total of 150, p = 40 gives row 1 and p = 150 row 2.
unsigned TableView::indexAtDistance(float p) const {
    // The last row whose leading edge is at or before p.
    auto it = std::upper_bound(positions_.begin(), positions_.begin() + count_, p);
    if (it == positions_.begin()) return 0;
    return static_cast<unsigned>(it - positions_.begin()) - 1;
}

unsigned TableView::indexFromOffset(Vec2 contentPoint) const {
    if (count_ == 0) return TableViewCell::kInvalidIndex;
    float total = positions_[count_];
    float p = !isVertical()                               ? contentPoint.x
              : fillOrder_ == VerticalFillOrder::BottomUp ? contentPoint.y
                                                          : total - contentPoint.y;
    if (p < 0 || p > total) return TableViewCell::kInvalidIndex;
    return indexAtDistance(p);
}

// ---- Cells --------------------------------------------------------------------------------------

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    auto it = live_.find(idx);
    return it == live_.end() ? nullptr : it->second.get();
}

std::vector<unsigned> TableView::indicesInView() const {
    std::vector<unsigned> out;
    for (auto& [idx, cell] : live_) out.push_back(idx);
    return out;
}

TableViewCell* TableView::dequeueCell() {
    if (free_.empty()) return nullptr;
    TableViewCell* cell = free_.back().get();
    // Hand it to the pool so that it lives until the data source gives it back to the table.
    cell->retain();
    cell->autorelease();
    free_.pop_back();
    return cell;
}

void TableView::recycle(unsigned idx) {
    auto it = live_.find(idx);
    if (it == live_.end()) return;
    RefPtr<TableViewCell> cell = it->second;
    live_.erase(it);
    // The row has already left live_, so a delegate asking cellAtIndex() gets null, while the cell
    // keeps its idx until reset() after both delegate calls.
    if (cell.get() == touchedCell_.get()) unhighlightTouched();
    if (TableViewDelegate* d = tableDelegate()) d->cellWillBeReused(this, cell.get());
    if (cell->parent() == container()) container()->removeChild(cell.get(), true);
    cell->reset();
    free_.push_back(cell);
}

void TableView::recycleAll() {
    while (!live_.empty()) recycle(live_.begin()->first);
}

void TableView::placeCell(TableViewCell* cell, unsigned idx) {
    cell->setIdx(idx);
    cell->setIgnoreAnchorForPosition(false);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(offsetFromIndex(idx));
    if (idx < sizes_.size()) cell->setContentSize(sizes_[idx]);
}

void TableView::layoutCells() {
    // A data source that reloads from inside a call-back must not nest a second layout.
    if (laying_) return;
    laying_ = true;
    RefPtr<TableView> self(this);
    if (count_ == 0) {
        recycleAll();
        laying_ = false;
        return;
    }
    Vec2 offset = contentOffset();
    Size view = viewSize();
    float total = positions_[count_];
    unsigned first, last;
    if (isVertical()) {
        float sy = container()->scaleY() != 0 ? container()->scaleY() : 1;
        // Undoes the container's offset and scale to get the visible stretch in content points.
        // With ten rows of 50, a view of 200 and an offset of -300, lo is 300 and hi 500; TopDown
        // turns that into distances 0 to 200, hence rows 0 to 4, the last just touching the edge.
        float lo = (0 - offset.y) / sy, hi = (view.height - offset.y) / sy;
        if (fillOrder_ == VerticalFillOrder::BottomUp) {
            first = indexAtDistance(std::max(0.0f, lo));
            last = indexAtDistance(std::min(total, hi));
        } else {
            first = indexAtDistance(std::max(0.0f, total - hi));
            last = indexAtDistance(std::min(total, total - lo));
        }
    } else {
        float sx = container()->scaleX() != 0 ? container()->scaleX() : 1;
        float lo = (0 - offset.x) / sx, hi = (view.width - offset.x) / sx;
        first = indexAtDistance(std::max(0.0f, lo));
        last = indexAtDistance(std::min(total, hi));
    }
    // A negative scale makes lo the larger one, which can swap the ends.
    if (first > last) std::swap(first, last);

    std::vector<unsigned> gone;
    for (auto& [idx, cell] : live_) {
        if (idx < first || idx > last) gone.push_back(idx);
    }
    // Done before new cells are asked for, so that the data source can reuse these through
    // dequeueCell().
    for (unsigned idx : gone) recycle(idx);

    for (unsigned idx = first; idx <= last && idx < count_; ++idx) {
        if (live_.count(idx)) continue;
        TableViewDataSource* ds = dataSource();
        if (!ds) break;
        TableViewCell* cell = ds->cellAt(this, idx);
        if (!cell) {
            logError("TableView: the data source gave no cell for a row");
            continue;
        }
        RefPtr<TableViewCell> hold(cell);
        // A cell handed out twice leaves its old row.
        for (auto it = live_.begin(); it != live_.end(); ++it) {
            if (it->second.get() == cell) {
                live_.erase(it);
                break;
            }
        }
        std::erase_if(free_, [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; });
        placeCell(cell, idx);
        if (cell->parent() != container()) {
            if (cell->parent()) cell->removeFromParent(false);
            container()->addChild(cell);
        }
        live_[idx] = hold;
    }
    laying_ = false;
}

void TableView::reloadData() {
    RefPtr<TableView> self(this);
    unhighlightTouched();
    recycleAll();
    float oldTotal = positions_.empty() ? 0 : positions_.back();
    measure();
    sizeContainer();
    stopMotion();
    Vec2 offset = contentOffset();
    if (!loaded_) {
        // Show row 0: the top of a TopDown table, the bottom of a BottomUp one, the left end of a
        // horizontal one.
        if (!isVertical())
            offset = {0, 0};
        else if (fillOrder_ == VerticalFillOrder::TopDown)
            offset = {0, minContentOffset().y};
        else
            offset = {0, maxContentOffset().y};
        loaded_ = true;
    } else if (isVertical() && fillOrder_ == VerticalFillOrder::TopDown) {
        // Keep the same distance from the top.
        offset.y += (oldTotal - positions_[count_]) * container()->scaleY();
    }
    offset = clampOffset(offset);
    // applyOffset reaches layoutCells() through onScrolled(), but only if the offset changes;
    // after recycleAll() the cells are needed either way.
    if (offset == contentOffset())
        layoutCells();
    else
        applyOffset(offset);
}

// The row has no cell after recycle(), so layoutCells() asks for one if the row is in view. Its
// size is not read again; reloadData() does that.
void TableView::updateCellAtIndex(unsigned idx) {
    if (idx >= count_) return;
    recycle(idx);
    layoutCells();
}

void TableView::insertCellAtIndex(unsigned idx) {
    RefPtr<TableView> self(this);
    unsigned before = count_;
    // On an insert at 4, live rows 3, 4 and 5 become 3, 5 and 6, so their cells are kept and
    // layoutCells() finds row 4 missing. A second map avoids overwriting a neighbour's entry while
    // shifting.
    std::map<unsigned, RefPtr<TableViewCell>> shifted;
    for (auto& [i, cell] : live_) {
        unsigned to = i >= idx ? i + 1 : i;
        cell->setIdx(to);
        shifted[to] = cell;
    }
    live_.swap(shifted);
    measure();
    if (count_ <= before) logError("TableView: a row was inserted but the count did not grow");
    sizeContainer();
    for (auto& [i, cell] : live_) placeCell(cell.get(), i);
    Vec2 offset = clampOffset(contentOffset());
    if (offset == contentOffset())
        layoutCells();
    else
        applyOffset(offset);
}

void TableView::removeCellAtIndex(unsigned idx) {
    RefPtr<TableView> self(this);
    recycle(idx);
    std::map<unsigned, RefPtr<TableViewCell>> shifted;
    for (auto& [i, cell] : live_) {
        unsigned to = i > idx ? i - 1 : i;
        cell->setIdx(to);
        shifted[to] = cell;
    }
    live_.swap(shifted);
    measure();
    sizeContainer();
    // Rows beyond the new count have no place any more.
    std::vector<unsigned> beyond;
    for (auto& [i, cell] : live_) {
        if (i >= count_) beyond.push_back(i);
    }
    // Comes before placing, as offsetFromIndex() has only (0, 0) for a row past the end.
    for (unsigned i : beyond) recycle(i);
    for (auto& [i, cell] : live_) placeCell(cell.get(), i);
    Vec2 offset = clampOffset(contentOffset());
    if (offset == contentOffset())
        layoutCells();
    else
        applyOffset(offset);
}

void TableView::onScrolled() { layoutCells(); }

void TableView::onViewResized() {
    if (!loaded_) return;
    // setViewSize() clamps the offset right after this, so the container must already have its new
    // size.
    sizeContainer();
}

// ---- Touches ------------------------------------------------------------------------------------

void TableView::unhighlightTouched() {
    TableViewCell* cell = touchedCell_.get();
    // Cleared before the call, so a delegate that reloads from there does not hear of the same
    // cell twice.
    touchedCell_.reset();
    if (cell) {
        if (TableViewDelegate* d = tableDelegate()) d->cellUnhighlighted(this, cell);
    }
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    touchedCell_.reset();
    unsigned idx = indexFromOffset(worldToContainer(touch->location));
    if (TableViewCell* cell = cellAtIndex(idx)) {
        touchedCell_.reset(cell);
        RefPtr<TableView> self(this);
        if (TableViewDelegate* d = tableDelegate()) d->cellHighlighted(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    if (isTouchMoved() && touchedCell_) {
        RefPtr<TableView> self(this);
        unhighlightTouched();
    }
}

void TableView::onTouchEnded(Touch* touch) {
    // The delegate may remove this table (or its screen) from the tree.
    RefPtr<TableView> self(this);
    RefPtr<TableViewCell> cell(touchedCell_.get());
    touchedCell_.reset();
    // Has to come before ScrollView::onTouchEnded, which clears the dragging state tested here.
    if (cell && isDragging() && !isTouchMoved()) {
        TableViewDelegate* d = tableDelegate();
        if (d) d->cellUnhighlighted(this, cell.get());
        unsigned idx = indexFromOffset(worldToContainer(touch->location));
        // The finger may have drifted onto the next row without reaching the drag threshold, and
        // cellUnhighlighted may have reloaded the table, so the cell must still be the live one
        // under the finger.
        if (idx == cell->idx() && cellAtIndex(idx) == cell.get()) {
            if ((d = tableDelegate())) d->cellTouched(this, cell.get());
        }
    } else if (cell) {
        if (TableViewDelegate* d = tableDelegate()) d->cellUnhighlighted(this, cell.get());
    }
    ScrollView::onTouchEnded(touch);
}

void TableView::onTouchCancelled(Touch* touch) {
    RefPtr<TableView> self(this);
    unhighlightTouched();
    ScrollView::onTouchCancelled(touch);
}

} // namespace stage
