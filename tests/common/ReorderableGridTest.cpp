/*
 * Drives a reorderable grid with simulated mouse events and a clock moved by hand, and checks
 * where cells stand, when a press becomes a drag and what a drop reports. A drag is a press, moves
 * with the clock advanced in between, and a release, which emits moved(from, to). The grid does
 * not keep the new order by itself: a receiver has to apply it, here through moveCell. The checks
 * compare cellAt, the cell of an index, with cellRect, the place that belongs to an index.
 */
#include "common/controls/ReorderableGrid.h"

#include "TestClock.h"

#include <QtTest/QTest>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace dv;

namespace {

class ReorderableGridTest : public ::testing::Test {
protected:
    // Tests step time with advance(), so delays and slides can be checked to the millisecond
    // without waiting.
    test::TestClock clock;

    // A grid of n labelled cells, 100 wide each, 220 high unless a fixed height is given.
    ReorderableGrid *makeGrid(int n, ReorderableGrid::Options options, QWidget *parent = nullptr)
    {
        auto *grid = new ReorderableGrid(std::move(options), parent ? parent : &host);
        std::vector<QWidget *> cells;
        for (int i = 0; i < n; ++i) {
            auto *cell = new QLabel(QString::number(i));
            // The name travels with the widget, so the order can be read back after a drop.
            cell->setObjectName(QString::number(i));
            cells.push_back(cell);
        }
        grid->setCells(cells);
        return grid;
    }

    // Aims at the place of an index, not at the cell itself, which may stand elsewhere during a
    // drag.
    static QPoint centre(ReorderableGrid *grid, int index) { return grid->cellRect(index).center(); }

    // Press, travel in steps and hold still, as a hand does.
    void dragTo(ReorderableGrid *grid, QPoint from, QPoint to)
    {
        // The caller presses before this and releases after it; here the pointer only moves. Step
        // 4 lands exactly on the target, and the four steps use up 64 ms of the clock.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(grid, from + (to - from) * step / 4);
            clock.advance(16);
        }
    }

    // Parent of the grids unless a test passes another, so it deletes them. Declared after the
    // clock, it is destroyed first, and the grids go while the clock still exists.
    QWidget host;
};

TEST_F(ReorderableGridTest, CellsStandFromTheRightRowAfterRowRightToLeft)
{
    host.setLayoutDirection(Qt::RightToLeft);
    auto *grid = makeGrid(7, {.columns = 3, .heightPerWidth = 2.2});
    // 300 over three columns makes cells 100 wide and 100 * 2.2 = 220 high; seven cells need three
    // rows, 660 in all.
    grid->resize(300, grid->heightForWidth(300));
    host.show();
    EXPECT_EQ(grid->height(), 660) << "three rows of 220";
    EXPECT_EQ(grid->cellAt(0)->geometry(), QRect(200, 0, 100, 220));
    EXPECT_EQ(grid->cellAt(2)->geometry(), QRect(0, 0, 100, 220));
    EXPECT_EQ(grid->cellAt(3)->geometry(), QRect(200, 220, 100, 220));
    EXPECT_EQ(grid->indexAt(QPoint(250, 10)), 0);
    // The third row runs from 440 to 660 and holds only cell 6, at the right. The middle place at
    // x = 150 is empty, hence the -1 below.
    EXPECT_EQ(grid->indexAt(QPoint(250, 500)), 6);
    EXPECT_EQ(grid->indexAt(QPoint(50, 10)), 2);
    EXPECT_EQ(grid->indexAt(QPoint(150, 500)), -1) << "past the last cell";
}

TEST_F(ReorderableGridTest, AHeldPressLiftsTheCellAndAProxyGrowsToATenthMore)
{
    host.setLayoutDirection(Qt::RightToLeft);
    auto *grid = makeGrid(6, {.columns = 3, .heightPerWidth = 2.2, .dragStartDelayMs = 300});
    grid->resize(300, 440);
    host.show();
    std::vector<int> started;
    QObject::connect(grid, &ReorderableGrid::dragStarted, [&](int index) { started.push_back(index); });

    QTest::mousePress(grid, Qt::LeftButton, {}, centre(grid, 1));
    // 299 ms and then 1 more: the lift has to come at exactly the 300 ms set above.
    clock.advance(299);
    EXPECT_FALSE(grid->isDragging()) << "not before the delay";
    clock.advance(1);
    ASSERT_TRUE(grid->isDragging());
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_FALSE(grid->cellAt(1)->isVisible()) << "the proxy stands in for it";
    ASSERT_NE(grid->proxy(), nullptr);
    // 100 ms is enough for the proxy to reach its full scale: 100 by 220 times 1.1 is 110 by 242.
    clock.advance(100);
    EXPECT_DOUBLE_EQ(grid->proxyScaleNow(), 1.1);
    EXPECT_EQ(grid->proxy()->size(), QSize(110, 242));
    // The proxy must be gone right after the release, with no further step of the clock.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, centre(grid, 1));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_EQ(grid->proxy(), nullptr);
}

TEST_F(ReorderableGridTest, APressThatTravelsBeforeTheDelayIsNoDrag)
{
    auto *grid = makeGrid(4, {.columns = 2, .dragStartDelayMs = 300});
    grid->resize(200, 200);
    host.show();
    QTest::mousePress(grid, Qt::LeftButton, {}, centre(grid, 0));
    QTest::mouseMove(grid, centre(grid, 0) + QPoint(30, 30));
    // Together with the move, this is well past the 300 ms: a press that has travelled is given up
    // for good and does not lift later.
    clock.advance(400);
    EXPECT_FALSE(grid->isDragging());
}

TEST_F(ReorderableGridTest, TheOthersMakeRoomWithinTwoHundredMillisecondsAndTheDropReportsFromAndTo)
{
    host.setLayoutDirection(Qt::RightToLeft);
    auto *grid = makeGrid(6, {.columns = 3, .heightPerWidth = 2.2});
    grid->resize(300, 440);
    host.show();
    std::vector<std::pair<int, int>> moves;
    QObject::connect(grid, &ReorderableGrid::moved, [&](int from, int to) { moves.emplace_back(from, to); });

    QTest::mousePress(grid, Qt::LeftButton, {}, centre(grid, 0));
    dragTo(grid, centre(grid, 0), centre(grid, 4));
    ASSERT_TRUE(grid->isDragging()) << "without a delay a moving press lifts at once";
    EXPECT_EQ(grid->dropIndex(), 4);
    // The others slide to their new places, so their geometry is compared only when the 200 ms are
    // over.
    clock.advance(200);
    // Cells 1 to 4 close up one place towards the start.
    EXPECT_EQ(grid->cellAt(1)->geometry(), grid->cellRect(0));
    // Place 3 is the first of the second row, so cell 4 moves one place along its row, while cell
    // 3 goes up to the end of the first.
    EXPECT_EQ(grid->cellAt(4)->geometry(), grid->cellRect(3));
    EXPECT_EQ(grid->cellAt(5)->geometry(), grid->cellRect(5)) << "beyond the drop nothing moves";

    QTest::mouseRelease(grid, Qt::LeftButton, {}, centre(grid, 4));
    // One report for the whole drag, although the pointer passed over other places on its way.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 4}}));
    // Nobody accepted the move: the cells slide back.
    clock.advance(200);
    // cellAt goes by the stored order and not by where a cell is drawn, so without a receiver
    // index 0 still has the name 0.
    EXPECT_EQ(grid->cellAt(0)->objectName(), u"0");
    EXPECT_EQ(grid->cellAt(1)->geometry(), grid->cellRect(1));
    EXPECT_EQ(grid->cellAt(0)->geometry(), grid->cellRect(0));
}

TEST_F(ReorderableGridTest, AnAcceptedMoveKeepsTheNewOrder)
{
    auto *grid = makeGrid(5, {.columns = 1, .cellHeight = 50});
    grid->resize(300, grid->heightForWidth(300));
    EXPECT_EQ(grid->height(), 250) << "one column: a list of rows";
    host.show();
    // This connection is what accepts the move: the signal only reports, and moveCell changes the
    // order.
    QObject::connect(grid, &ReorderableGrid::moved, grid, &ReorderableGrid::moveCell);
    QTest::mousePress(grid, Qt::LeftButton, {}, centre(grid, 3));
    dragTo(grid, centre(grid, 3), centre(grid, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, centre(grid, 0));
    clock.advance(200);
    QStringList order;
    for (int i = 0; i < grid->count(); ++i)
        order << grid->cellAt(i)->objectName();
    // Cell 3 goes in at 0 and pushes 0, 1 and 2 one place on. Cell 4 lies outside the drag and
    // stays.
    EXPECT_EQ(order, (QStringList{u"3"_qs, u"0"_qs, u"1"_qs, u"2"_qs, u"4"_qs}));
    for (int i = 0; i < grid->count(); ++i)
        EXPECT_EQ(grid->cellAt(i)->geometry(), grid->cellRect(i)) << i;
}

// Through the window, as a real pointer comes: the cell under it takes the press and
// is hidden when it lifts, yet the moves and the release must still reach the grid.
TEST_F(ReorderableGridTest, ADragThroughTheWindowFollowsThePointerAfterThePressedCellHides)
{
    auto *grid = makeGrid(4, {.columns = 1, .cellHeight = 50});
    grid->resize(300, grid->heightForWidth(300));
    host.resize(300, 200);
    host.show();
    QWindow *window = host.windowHandle();
    // A widget has no window handle before its native window exists, so this has to come after
    // show().
    ASSERT_NE(window, nullptr);
    QObject::connect(grid, &ReorderableGrid::moved, grid, &ReorderableGrid::moveCell);
    // Events sent to the window use its coordinates, so the grid's points are mapped to the host
    // first.
    const QPoint from = grid->mapTo(&host, centre(grid, 3));
    const QPoint to = grid->mapTo(&host, centre(grid, 0));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window, from + (to - from) * step / 4);
        clock.advance(16);
    }
    ASSERT_TRUE(grid->isDragging());
    // The grid sits at the host's origin, so y values counted in either of them agree and can be
    // compared directly.
    EXPECT_EQ(grid->proxy()->geometry().center().y(), to.y()) << "the proxy follows the pointer to the top";
    QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    clock.advance(200);
    EXPECT_FALSE(grid->isDragging());
    QStringList order;
    for (int i = 0; i < grid->count(); ++i)
        order << grid->cellAt(i)->objectName();
    EXPECT_EQ(order, (QStringList{u"3"_qs, u"0"_qs, u"1"_qs, u"2"_qs}));
}

TEST_F(ReorderableGridTest, ReleasingBelowTheLastCellDropsAtTheEndAndTheProxyComesFromTheBuilder)
{
    // Not a valid index, so the 1 expected later shows both that the builder ran and that it was
    // given the pressed cell.
    int built = -1;
    auto *grid = makeGrid(5, {.columns = 3,
                              .heightPerWidth = 1,
                              .proxyBuilder = [&](int index, QWidget *) {
                                  built = index;
                                  QPixmap picture(10, 10);
                                  picture.fill(Qt::red);
                                  return picture;
                              }});
    // Five cells make two rows of 100, so a height of 400 leaves empty grid below them. The
    // release at y = 350 falls there and counts as the last index, 4.
    grid->resize(300, 400);
    host.show();
    std::vector<std::pair<int, int>> moves;
    QObject::connect(grid, &ReorderableGrid::moved, [&](int from, int to) { moves.emplace_back(from, to); });
    QTest::mousePress(grid, Qt::LeftButton, {}, centre(grid, 1));
    dragTo(grid, centre(grid, 1), QPoint(150, 350));
    EXPECT_EQ(built, 1);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(150, 350));
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 4}}));
}

TEST_F(ReorderableGridTest, DraggingNearTheScrollAreasLowerEdgeScrollsIt)
{
    // It has a parent but lives on the stack: it is destroyed at the end of the test, before the
    // host, and so leaves the host's children in time.
    QScrollArea area(&host);
    area.resize(300, 300);
    auto *grid = makeGrid(30, {.columns = 3, .cellHeight = 100}, nullptr);
    ReorderableGrid::Options options{.columns = 3, .cellHeight = 100, .scrollArea = &area};
    auto *scrolled = makeGrid(30, options, nullptr);
    delete grid;
    scrolled->resize(300, scrolled->heightForWidth(300));
    // The scroll area becomes the grid's parent and owner here, in place of the host.
    area.setWidget(scrolled);
    host.resize(300, 300);
    host.show();
    QTest::mousePress(scrolled, Qt::LeftButton, {}, QPoint(150, 50));
    dragTo(scrolled, QPoint(150, 50), QPoint(150, 285));
    // The pointer rests at y = 285, 15 above the area's lower edge. No further move comes, so any
    // scrolling in this time is driven by the clock.
    clock.advance(160);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    // Scrolling shifts the grid under a resting pointer, so the same spot in the grid's
    // coordinates is lower by the scrolled distance.
    QTest::mouseRelease(scrolled, Qt::LeftButton, {}, QPoint(150, 285 + area.verticalScrollBar()->value()));
}

} // namespace
