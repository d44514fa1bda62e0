// A table view: a scroll view whose content is a column (or row) of cells supplied by a data
// source. Only the cells in view exist as children; cells that leave the view are kept for reuse
// (dequeueCell). A delegate hears of taps on cells (a drag is not a tap) and of highlighting.
#pragma once
#include <climits>
#include <map>
#include <vector>

#include "stage/ui/ScrollView.h"
#include "stage/ui/WeakInterface.h"

namespace stage {

class TableView;

// One row (or column) of a table; its position names its lower-left corner in the content, and
// the table gives it the size the data source reports for its row.
class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = UINT_MAX;
    static TableViewCell* create() { return createObject<TableViewCell>(); }
    bool init() override;
    // The row this cell shows, or kInvalidIndex while it waits for reuse.
    unsigned idx() const { return idx_; }
    void setIdx(unsigned idx) { idx_ = idx; }
    void reset() { idx_ = kInvalidIndex; }

private:
    unsigned idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // How many cells the table has.
    virtual unsigned cellCount(TableView* table) = 0;
    // The size of cell `idx` in points (width matters for horizontal tables, height for vertical).
    virtual Size cellSizeAt(TableView* table, unsigned idx) = 0;
    // The cell for row `idx`: a reused one (table->dequeueCell()) or a new one; null skips it.
    virtual TableViewCell* cellAt(TableView* table, unsigned idx) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A cell was tapped (the finger went down and up on it without dragging).
    virtual void cellTouched(TableView* table, TableViewCell* cell) {}
    // The finger went down on a cell.
    virtual void cellHighlighted(TableView* table, TableViewCell* cell) {}
    // The finger was lifted (before cellTouched on a tap) or the touch became a drag.
    virtual void cellUnhighlighted(TableView* table, TableViewCell* cell) {}
    // The cell is about to leave the view and wait for reuse.
    virtual void cellWillBeReused(TableView* table, TableViewCell* cell) {}
};

// Where row 0 sits in a vertical table.
enum class VerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    // A vertical table of `viewSize` points (setDirection(Horizontal) lays the rows out left to
    // right); cells appear with reloadData().
    static TableView* create(TableViewDataSource* dataSource, Size viewSize, Node* container = nullptr);
    bool init() override { return init(nullptr, Size(200, 200), nullptr); }
    bool init(TableViewDataSource* dataSource, Size viewSize, Node* container);

    // Both may be null; neither is owned (engine objects are held weakly).
    void setDataSource(TableViewDataSource* dataSource) { dataSource_.reset(dataSource); }
    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    // The table's delegate also serves as its scroll delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* tableDelegate() const { return tableDelegate_.get(); }
    // TopDown puts row 0 at the top; BottomUp at the bottom. Takes effect on the next reload.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder verticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for the count, the sizes and the cells in view. The first load
    // (and the first after a change of fill order) shows row 0; later ones keep the view where it
    // was (from the top for TopDown tables), within range.
    void reloadData();
    // The live cell showing row `idx`, or null when that row is not in view.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // Asks the data source again for row `idx` (when it is in view).
    void updateCellAtIndex(unsigned idx);
    // The data source has gained a row at `idx` (its count already includes it).
    void insertCellAtIndex(unsigned idx);
    // The data source has lost row `idx` (its count already excludes it).
    void removeCellAtIndex(unsigned idx);
    // A cell waiting for reuse, or null when there is none.
    TableViewCell* dequeueCell();
    // The rows that currently have cells, in increasing order.
    std::vector<unsigned> indicesInView() const;
    // The row count read at the last reload, insert or remove.
    unsigned rowCount() const { return count_; }

    // The lower-left corner of row `idx` in the content (points).
    Vec2 offsetFromIndex(unsigned idx) const;
    // The row under a point of the content, or TableViewCell::kInvalidIndex.
    unsigned indexFromOffset(Vec2 contentPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    void onScrolled() override;
    void onViewResized() override;

private:
    bool isVertical() const { return direction() != ScrollDirection::Horizontal; }
    // Reads the sizes from the data source and sizes the container.
    void measure();
    void sizeContainer();
    // Makes the live cells match the rows in view.
    void layoutCells();
    void placeCell(TableViewCell* cell, unsigned idx);
    void recycle(unsigned idx);
    void recycleAll();
    unsigned indexAtDistance(float p) const;
    void unhighlightTouched();

    WeakInterface<TableViewDataSource> dataSource_;
    WeakInterface<TableViewDelegate> tableDelegate_;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
    bool loaded_ = false;

    unsigned count_ = 0;
    // positions_[i]: distance of row i's leading edge from the start (the top for TopDown, the
    // bottom for BottomUp, the left for horizontal tables); positions_[count_] is the total length.
    std::vector<float> positions_;
    std::vector<Size> sizes_;
    std::map<unsigned, RefPtr<TableViewCell>> live_;
    std::vector<RefPtr<TableViewCell>> free_;
    WeakRef<TableViewCell> touchedCell_;
    bool laying_ = false;
};

} // namespace stage
