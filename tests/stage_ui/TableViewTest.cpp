// Table views: where each row sits for both fill orders, which rows have cells, reuse of cells as
// the list scrolls, taps versus drags, and rows inserted, removed and refreshed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "stage/ui/TableView.h"

using namespace stage;

namespace {

// A data source of `rows` rows of `rowHeight` points (or the heights given) that records what the
// table asks for and what the player does.
class Rows : public Node, public TableViewDataSource, public TableViewDelegate {
public:
    // The table does not keep its data source alive, so each test holds the result in a RefPtr for
    // as long as rows are needed. Tests that want mixed sizes pass zeros here and fill heights
    // themselves before the first reload.
    static Rows* create(unsigned rows, float rowHeight) {
        Rows* r = createObject<Rows>();
        r->heights.assign(rows, rowHeight);
        return r;
    }
    unsigned cellCount(TableView*) override { return static_cast<unsigned>(heights.size()); }
    // The width is fixed at 300 and the height comes from the list. A horizontal table lays its
    // rows out by the width, so there the heights may all be 0.
    Size cellSizeAt(TableView*, unsigned idx) override { return {300, heights[idx]}; }
    // A recycled cell is taken first and a new one is made when the table has none to offer. So
    // asked counts every request while made counts distinct cells, and the gap between them is the
    // reuse the scrolling test measures.
    TableViewCell* cellAt(TableView* table, unsigned idx) override {
        ++asked;
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++made;
        }
        // The tag must be set on recycled cells too, or they would keep the number of their former
        // row. expectConsistent compares this tag with the index the table assigned.
        cell->setTag(static_cast<int>(idx)); // what the row shows
        return cell;
    }
    void cellTouched(TableView* table, TableViewCell* cell) override {
        // The event is recorded before the callback runs, because the callback may take the table,
        // and the cell with it, off the stage.
        events.push_back("touched " + std::to_string(cell->idx()));
        if (onTouched) onTouched(table, cell);
    }
    void cellHighlighted(TableView*, TableViewCell* cell) override {
        events.push_back("highlight " + std::to_string(cell->idx()));
    }
    void cellUnhighlighted(TableView*, TableViewCell* cell) override {
        events.push_back("unhighlight " + std::to_string(cell->idx()));
    }
    void cellWillBeReused(TableView*, TableViewCell*) override { ++recycled; }

    // This list is the model itself. Tests change it first and tell the table afterwards, since
    // the table learns counts and sizes by asking here.
    std::vector<float> heights;
    int asked = 0, made = 0, recycled = 0;
    std::vector<std::string> events;
    std::function<void(TableView*, TableViewCell*)> onTouched;
};

class TableViewTest : public uitest::UiTest {
protected:
    // A 300 × 250 table at (40, 100).
    TableView* makeTable(Rows* rows, VerticalFillOrder order = VerticalFillOrder::TopDown) {
        // The reload comes last, once fill order, delegate and parent are in place. The view then
        // covers x 40..340 and y 100..350 in the world, which the tap points in the tests rely on.
        // The scene owns the returned table.
        TableView* t = TableView::create(rows, {300, 250});
        t->setPosition(40, 100);
        t->setVerticalFillOrder(order);
        t->setDelegate(rows);
        scene->addChild(t);
        t->reloadData();
        return t;
    }
    // The row whose cell covers the world point, or -1.
    static int rowAt(TableView* t, Vec2 world) {
        for (unsigned idx : t->indicesInView()) {
            TableViewCell* c = t->cellAtIndex(idx);
            // A cell listed as in view may stick out past the edge, so the point must also lie
            // inside the table's own rectangle to count as showing that row.
            if (c->worldBoundingBox().contains(world) && t->containsWorldPoint(world)) return static_cast<int>(idx);
        }
        return -1;
    }
    // Every live cell shows its own row, sits in the container and is where its row belongs.
    static void expectConsistent(TableView* t, const char* what) {
        for (unsigned idx : t->indicesInView()) {
            TableViewCell* c = t->cellAtIndex(idx);
            // The table sets idx and the data source sets the tag, so a cell that was moved
            // without being filled again passes the first check and fails the second.
            EXPECT_EQ(c->idx(), idx) << what;
            EXPECT_EQ(c->tag(), static_cast<int>(idx)) << what << ": the cell shows another row";
            EXPECT_EQ(c->parent(), t->container()) << what;
            EXPECT_EQ(c->position(), t->offsetFromIndex(idx)) << what;
        }
    }
};

TEST_F(TableViewTest, FillOrderDecidesWhichRowIsAtTheTop) {
    struct Case {
        const char* what;
        VerticalFillOrder order;
        unsigned rows;
        int topRow, bottomRow; // under points just inside the view's top and bottom edges
    };
    // 50-point rows in a 250-point view: five rows show at a time.
    const Case cases[] = {
        {"top-down, long list: row 0 at the top", VerticalFillOrder::TopDown, 20, 0, 4},
        {"bottom-up, long list: row 0 at the bottom", VerticalFillOrder::BottomUp, 20, 4, 0},
        {"top-down, short list: rows from the top", VerticalFillOrder::TopDown, 3, 0, -1},
        {"bottom-up, short list: still against the top, row 0 lowest", VerticalFillOrder::BottomUp, 3, 2, -1},
    };
    for (const Case& c : cases) {
        RefPtr<Rows> rows(Rows::create(c.rows, 50));
        TableView* t = makeTable(rows.get(), c.order);
        // The points lie 5 inside the edges at 350 and 100. With 20 rows, the top one spans y
        // 300..350 and the fifth 100..150. Three rows fill just 200..350, so the lower point meets
        // no row and gives -1, while bottom-up puts row 2 highest.
        EXPECT_EQ(rowAt(t, {100, 345}), c.topRow) << c.what;
        EXPECT_EQ(rowAt(t, {100, 105}), c.bottomRow) << c.what;
        expectConsistent(t, c.what);
        scene->removeChild(t);
    }
}

TEST_F(TableViewTest, RowsOfDifferentHeightsStackInOrder) {
    RefPtr<Rows> rows(Rows::create(0, 0));
    rows->heights = {30, 100, 20, 60};
    TableView* t = makeTable(rows.get());
    EXPECT_EQ(t->containerSize(), Size(300, 210));
    // Top-down from the content's top edge at 210.
    EXPECT_EQ(t->offsetFromIndex(0), Vec2(0, 180));
    // Offsets are lower-left corners, counted down from the top: 210 - 30 = 180, 180 - 100 = 80,
    // 80 - 20 = 60, 60 - 60 = 0.
    EXPECT_EQ(t->offsetFromIndex(1), Vec2(0, 80));
    EXPECT_EQ(t->offsetFromIndex(3), Vec2(0, 0));
    EXPECT_EQ(t->indexFromOffset({10, 200}), 0u);
    // Row 2 spans 60..80, so 79 still belongs to it. The 250 below lies above the content's top at
    // 210 and must give the invalid index rather than the nearest row.
    EXPECT_EQ(t->indexFromOffset({10, 79}), 2u);
    EXPECT_EQ(t->indexFromOffset({10, 250}), TableViewCell::kInvalidIndex);
    t->setVerticalFillOrder(VerticalFillOrder::BottomUp);
    t->reloadData();
    // Bottom-up stacking starts at 0: row 0 takes 0..30, so row 1 begins at 30 and a y of 5 falls
    // in row 0.
    EXPECT_EQ(t->offsetFromIndex(1), Vec2(0, 30));
    EXPECT_EQ(t->indexFromOffset({10, 5}), 0u);
}

TEST_F(TableViewTest, AHorizontalTableRunsLeftToRight) {
    RefPtr<Rows> rows(Rows::create(0, 0));
    rows->heights.assign(30, 0); // the width comes from cellSizeAt: 300 each
    TableView* t = TableView::create(rows.get(), {450, 100});
    t->setDirection(ScrollDirection::Horizontal);
    scene->addChild(t);
    t->reloadData();
    // The length is 30 rows × 300 = 9000, and the height is that of the view, not of the zero-high
    // rows.
    EXPECT_EQ(t->containerSize(), Size(9000, 100));
    EXPECT_EQ(t->offsetFromIndex(2), Vec2(600, 0));
    EXPECT_EQ(t->indicesInView(), (std::vector<unsigned>{0, 1}));
    // A negative offset pushes the content left. Row 13 covers 3900..4200 and row 14 covers
    // 4200..4500, which together span the view.
    t->setContentOffset({-4000, 0});
    EXPECT_EQ(t->indicesInView(), (std::vector<unsigned>{13, 14})); // x 4000..4450
    expectConsistent(t, "horizontal");
}

TEST_F(TableViewTest, OnlyRowsInViewHaveCellsAndCellsAreReused) {
    RefPtr<Rows> rows(Rows::create(1000, 50));
    TableView* t = makeTable(rows.get());
    EXPECT_EQ(t->indicesInView(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5})); // row 5 touches the edge
    int madeAtStart = rows->made;
    // Scroll through the whole list in steps of 37 points.
    for (float y = t->minContentOffset().y; y <= 0; y += 37) {
        t->setContentOffset({0, y});
        // The view is exactly five rows high. Between row boundaries six rows show in part; on a
        // boundary five show whole and one more touches each edge, which makes seven.
        EXPECT_LE(t->indicesInView().size(), 7u);
        expectConsistent(t, "while scrolling");
    }
    // The loop starts at 250 - 50000 = -49750 and its last step is -22, so the end of the list has
    // to be set explicitly.
    t->setContentOffset({0, 0});
    EXPECT_EQ(t->indicesInView().back(), 999u);
    EXPECT_LE(rows->made, madeAtStart + 2) << "cells leaving the view are handed out again";
    // Each step is shorter than a row, so no row is skipped. Nearly all of the 1000 rows get a
    // cell and give it up again, and at most seven are still live at the end.
    EXPECT_GT(rows->recycled, 900);
    size_t cellChildren = 0;
    // The container may hold nodes other than cells, hence the cast. Equal counts show that cells
    // which left the view are not still attached.
    for (Node* n : t->container()->children()) cellChildren += dynamic_cast<TableViewCell*>(n) != nullptr;
    EXPECT_EQ(cellChildren, t->indicesInView().size());
}

TEST_F(TableViewTest, FingerScrollingBringsNewRowsIntoView) {
    RefPtr<Rows> rows(Rows::create(40, 50));
    TableView* t = makeTable(rows.get());
    drag({150, 150}, {150, 330}, 9); // the content moves up 180 points
    advance(3);                      // and coasts on
    std::vector<unsigned> shown = t->indicesInView();
    ASSERT_FALSE(shown.empty());
    // A 180-point drag alone leaves the view's top inside row 3, which spans 150..200 from the top
    // of the list. A first row beyond 3 therefore proves that the content coasted on.
    EXPECT_GT(shown.front(), 3u);
    expectConsistent(t, "after a fling");
    EXPECT_TRUE(rows->events.empty() || rows->events.back().rfind("touched", 0) != 0) << "a drag is not a tap";
}

TEST_F(TableViewTest, ATapTouchesTheRowAndADragDoesNot) {
    struct Case {
        const char* what;
        // The first point begins the touch, the last ends it, and those between are moves. A
        // two-point path has no moves at all.
        std::vector<Vec2> path;
        std::vector<std::string> events;
    };
    // Row 1 spans y 250..300 in the world (top-down, 50-point rows, view top at 350).
    const Case cases[] = {
        {"tap on row 1", {{100, 270}, {100, 270}}, {"highlight 1", "unhighlight 1", "touched 1"}},
        {"small wobble stays a tap",
         {{100, 270}, {103, 272}, {103, 272}},
         {"highlight 1", "unhighlight 1", "touched 1"}},
        {"a drag", {{100, 270}, {100, 290}, {100, 320}, {100, 320}}, {"highlight 1", "unhighlight 1"}},
        {"outside the view", {{100, 360}, {100, 360}}, {}},
    };
    for (const Case& c : cases) {
        // Fresh rows for each case keep the event list empty at the start, so the whole list can
        // be compared, including the order: the highlight goes before the touch is reported.
        RefPtr<Rows> rows(Rows::create(20, 50));
        TableView* t = makeTable(rows.get());
        touches().touchBegan(0, c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touches().touchMoved(0, c.path[i]);
        touches().touchEnded(0, c.path.back());
        EXPECT_EQ(rows->events, c.events) << c.what;
        scene->removeChild(t);
    }
}

TEST_F(TableViewTest, ATouchedRowMayRemoveTheTable) {
    RefPtr<Rows> rows(Rows::create(20, 50));
    TableView* t = makeTable(rows.get());
    WeakRef<TableView> weak(t);
    frames(1);
    // The table is removed from inside its own callback. It has to get through the rest of that
    // touch, yet be gone once the tap returns, which the weak reference checks.
    rows->onTouched = [](TableView* table, TableViewCell*) { table->removeFromParent(); };
    tap({100, 270});
    EXPECT_EQ(rows->events.back(), "touched 1");
    EXPECT_FALSE(weak);
    tap({100, 270}); // nothing left to reach
}

TEST_F(TableViewTest, InsertRemoveAndUpdateKeepRowsInOrder) {
    RefPtr<Rows> rows(Rows::create(10, 50));
    TableView* t = makeTable(rows.get());
    // The pointer is kept so that the same cell can be followed through the insertion and the
    // removal.
    TableViewCell* row2 = t->cellAtIndex(2);

    rows->heights.insert(rows->heights.begin(), 50);
    t->insertCellAtIndex(0);
    EXPECT_EQ(t->cellAtIndex(3), row2) << "the cell moves down one row with what it shows";
    // The index is now 3 while the tag still says 2, because a shifted cell is not filled again.
    // That is why expectConsistent has to wait until the removal has brought the cell back to row
    // 2.
    EXPECT_EQ(row2->idx(), 3u);
    EXPECT_EQ(row2->position(), t->offsetFromIndex(3));
    EXPECT_EQ(t->containerSize().height, 550);

    // Rows that were not touched by the insertion and the removal show their own content again.
    rows->heights.erase(rows->heights.begin() + 1);
    t->removeCellAtIndex(1);
    EXPECT_EQ(t->cellAtIndex(2), row2);
    EXPECT_EQ(t->rowCount(), 10u);
    expectConsistent(t, "after insert and remove");

    // The count is taken after the earlier changes, so the checks below see the requests of the
    // updates alone: one for a live row, none for an index past the end.
    int asked = rows->asked;
    t->updateCellAtIndex(2);
    EXPECT_EQ(rows->asked, asked + 1);
    expectConsistent(t, "after update");
    t->updateCellAtIndex(500); // beyond the end: ignored
    EXPECT_EQ(rows->asked, asked + 1);
}

TEST_F(TableViewTest, ReloadWithFewerRowsKeepsTheViewInRange) {
    RefPtr<Rows> rows(Rows::create(100, 50));
    TableView* t = makeTable(rows.get());
    t->setContentOffset({0, -1000});
    rows->heights.resize(8);
    t->reloadData();
    // The old place lay beyond the new end: the view holds the last rows.
    EXPECT_EQ(t->indicesInView().back(), 7u);
    // Eight rows make 400 points of content, so the lowest offset is 250 - 400 = -150. Merely
    // raising -1000 to that bound would show 150..400 and stop at row 5, whereas row 7 lies at
    // 0..50.
    EXPECT_GE(t->contentOffset().y, t->minContentOffset().y);
    EXPECT_LE(t->contentOffset().y, t->maxContentOffset().y);
    rows->heights.clear();
    t->reloadData();
    EXPECT_TRUE(t->indicesInView().empty());
    tap({100, 270});
    EXPECT_TRUE(rows->events.empty());
}

TEST_F(TableViewTest, ADataSourceThatDiedLeavesAnEmptyTable) {
    // Declared outside the block so that the table, owned by the scene, outlives the rows, which
    // go when the RefPtr does.
    TableView* t = nullptr;
    {
        RefPtr<Rows> rows(Rows::create(10, 50));
        t = makeTable(rows.get());
        frames(1);
    }
    EXPECT_EQ(t->dataSource(), nullptr);
    // Reloading without a data source must drop the cells already shown, and the tap after it must
    // find nothing to report to.
    t->reloadData();
    EXPECT_TRUE(t->indicesInView().empty());
    tap({100, 270});
}

TEST_F(TableViewTest, ContentAddedBesideCellsIsPlacedByItsLowerLeftCorner) {
    RefPtr<Rows> rows(Rows::create(3, 50));
    TableView* t = makeTable(rows.get());
    Node* piece = Node::create();
    piece->setContentSize({20, 10});
    piece->setAnchorPoint({0.5f, 0.5f});
    piece->setPosition(15, 45);
    t->addToContainer(piece);
    // With its centre anchor the 20 × 10 piece would start at (5, 40). Adding it resets the anchor
    // and leaves the position alone, so the corner lands on (15, 45).
    EXPECT_EQ(piece->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(piece->boundingBox().origin, Vec2(15, 45));
    t->reloadData();
    EXPECT_EQ(piece->parent(), t->container()) << "a reload only touches cells";
}

} // namespace
