#pragma once

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace dv {

class KitTimer;

// A grid of cells that the user drags to new places. Cells stand from the start edge
// (the right, right to left), row after row; one column makes it a list. A press held for
// the drag-start delay (or, without a delay, a press that moves) lifts the cell: a proxy
// picture of it follows the pointer, growing to proxyScale, and the other cells make room
// for the place it would drop into. Letting go reports the old and the new index through
// moved(); the grid itself keeps its order until the owner accepts the move with
// moveCell() or gives new cells, so a move the owner refuses slides back.
class ReorderableGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int columns = 1;
        // Cell height for the cell width; a fixed height wins when set.
        double heightPerWidth = 1;
        std::optional<double> cellHeight;
        int dragStartDelayMs = 0;
        // The picture that follows the pointer; a grab of the cell when unset.
        std::function<QPixmap(int index, QWidget *cell)> proxyBuilder;
        double proxyScale = 1.1;
        int proxyGrowMs = 100;
        int makeRoomMs = 200;
        // The scroll area the grid sits in: dragging near its top or bottom edge scrolls it.
        QScrollArea *scrollArea = nullptr;
    };

    explicit ReorderableGrid(Options options, QWidget *parent = nullptr);
    ~ReorderableGrid() override;

    // Takes the cells over (deleting those held before) and places them at once.
    void setCells(std::vector<QWidget *> cells);
    // Accepts a reported move: the cell at from goes to to, the others close up.
    void moveCell(int from, int to);

    int count() const { return int(m_cells.size()); }
    QWidget *cellAt(int index) const;
    int indexOf(const QWidget *cell) const;
    const Options &options() const { return m_options; }

    QSizeF cellSize() const;
    // Where the cell of that place stands, in the grid's coordinates.
    QRect cellRect(int index) const;
    // The place under the point, or -1 outside every cell.
    int indexAt(QPoint point) const;

    bool isDragging() const { return m_dragFrom >= 0; }
    int dragIndex() const { return m_dragFrom; }
    // The place the lifted cell would drop into now, or -1 while nothing is lifted.
    int dropIndex() const { return m_dropAt; }
    QWidget *proxy() const;
    double proxyScaleNow() const { return m_scaleNow; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void dragStarted(int index);
    void moved(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watch(QWidget *widget);
    bool press(QPoint at, Qt::MouseButton button);
    bool move(QPoint at);
    bool release(QPoint at);
    void lift();
    void drop();
    void cancelPress();
    void followPointer();
    void scrollNearEdge();
    // Sends every cell to its place for the current order (and the lifted cell's preview).
    void arrange(bool animate);
    QRect rectForOrder(int index, int columns) const;

    Options m_options;
    std::vector<QPointer<QWidget>> m_cells;
    std::vector<QVariantAnimation *> m_slides;
    KitTimer *m_delay;
    KitTimer *m_edgeScroll;
    QLabel *m_proxy = nullptr;
    QVariantAnimation *m_grow = nullptr;
    QPixmap m_proxyPicture;
    QPoint m_pressAt;
    QPoint m_pointer;
    QPoint m_grabOffset;
    int m_pressIndex = -1;
    int m_dragFrom = -1;
    int m_dropAt = -1;
    double m_scaleNow = 1;
};

} // namespace dv
