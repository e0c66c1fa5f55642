/*
 * Lays child cells out in columns and lets the user drag one to another place. The mouse events of
 * the cells and their children pass through eventFilter(), which maps them to the grid and hands
 * them to press(), move() and release(). A press is only remembered until lift() hides the cell
 * and shows a picture of it under the pointer. During the drag arrange() keeps a gap at m_dropAt
 * while m_cells stays in its old order. drop() emits moved(), and the new order lasts only if the
 * owner answers with moveCell() or setCells().
 */
#include "ReorderableGrid.h"

#include "common/clock/KitTimer.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

// How near the scroll area's edge the pointer scrolls it, and by how much a frame.
constexpr int kEdgeBand = 40;
constexpr int kEdgeStep = 12;
// At 12 pixels a frame this scrolls about 750 pixels a second.
constexpr int kEdgeFrameMs = 16;

} // namespace

ReorderableGrid::ReorderableGrid(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_delay(new KitTimer(this)), m_edgeScroll(new KitTimer(this))
{
    // The width and the indices are divided by this, so it must not be zero.
    m_options.columns = std::max(1, m_options.columns);
    m_delay->setSingleShot(true);
    // The press has been held long enough without travelling. If it was cancelled meanwhile, there
    // is nothing to lift.
    connect(m_delay, &KitTimer::timeout, this, [this] {
        if (m_pressIndex >= 0 && !isDragging())
            lift();
    });
    m_edgeScroll->setInterval(kEdgeFrameMs);
    connect(m_edgeScroll, &KitTimer::timeout, this, &ReorderableGrid::scrollNearEdge);
    // Presses that no cell takes come to the grid itself; they go through the same filter.
    installEventFilter(this);
}

ReorderableGrid::~ReorderableGrid() = default;

// Takes ownership of the new cells and deletes the old ones, so a cell still in the grid must not
// be passed in again. A press or drag under way ends without moved().
void ReorderableGrid::setCells(std::vector<QWidget *> cells)
{
    cancelPress();
    if (isDragging()) {
        m_dragFrom = m_dropAt = -1;
        releaseMouse();
        delete m_proxy;
        m_proxy = nullptr;
    }
    for (QVariantAnimation *slide : m_slides)
        delete slide;
    m_slides.clear();
    for (const QPointer<QWidget> &cell : m_cells)
        delete cell.data();
    m_cells.clear();
    for (QWidget *cell : cells) {
        cell->setParent(this);
        watch(cell);
        cell->show();
        m_cells.emplace_back(cell);
    }
    // One entry per cell in the same order, null for a cell that has no slide. Whatever reorders
    // m_cells must reorder this too.
    m_slides.assign(m_cells.size(), nullptr);
    updateGeometry();
    arrange(false);
}

// The second index is the place after the cell has been taken out: moving 0 to 2 in A B C D gives
// B C A D. Indices out of range or equal change nothing.
void ReorderableGrid::moveCell(int from, int to)
{
    const int n = count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    QPointer<QWidget> cell = m_cells[size_t(from)];
    QVariantAnimation *slide = m_slides[size_t(from)];
    m_cells.erase(m_cells.begin() + from);
    m_slides.erase(m_slides.begin() + from);
    m_cells.insert(m_cells.begin() + to, cell);
    m_slides.insert(m_slides.begin() + to, slide);
    arrange(true);
}

QWidget *ReorderableGrid::cellAt(int index) const
{
    return index >= 0 && index < count() ? m_cells[size_t(index)].data() : nullptr;
}

int ReorderableGrid::indexOf(const QWidget *cell) const
{
    for (int i = 0; i < count(); ++i)
        if (m_cells[size_t(i)] == cell)
            return i;
    return -1;
}

QWidget *ReorderableGrid::proxy() const { return m_proxy; }

// A fixed cell height wins over the ratio to the width. The size is fractional; rectForOrder()
// does the rounding.
QSizeF ReorderableGrid::cellSize() const
{
    const double w = double(width()) / m_options.columns;
    return QSizeF(w, m_options.cellHeight.value_or(w * m_options.heightPerWidth));
}

QRect ReorderableGrid::rectForOrder(int index, int columns) const
{
    const QSizeF size = cellSize();
    const int row = index / columns;
    const int column = index % columns;
    // Whole-pixel edges shared by neighbours, so cells never overlap or leave gaps.
    const int left = int(std::lround(column * size.width()));
    // A width of 100 in three columns has its edges at 0, 33, 67 and 100, so the cells are 33, 34
    // and 33 wide and fill the row exactly.
    const int right = int(std::lround((column + 1) * size.width()));
    const int top = int(std::lround(row * size.height()));
    const int bottom = int(std::lround((row + 1) * size.height()));
    QRect rect(left, top, right - left, bottom - top);
    // Mirrored from the rounded right edge: in that example column 0 moves from 0 to 67 and still
    // touches the grid's edge.
    if (layoutDirection() == Qt::RightToLeft)
        rect.moveLeft(width() - right);
    return rect;
}

QRect ReorderableGrid::cellRect(int index) const { return rectForOrder(index, m_options.columns); }

// The reverse of cellRect(): the place under a point, or -1 outside the grid and past the last
// cell.
int ReorderableGrid::indexAt(QPoint point) const
{
    const QSizeF size = cellSize();
    if (size.width() <= 0 || size.height() <= 0 || point.x() < 0 || point.x() >= width() || point.y() < 0)
        return -1;
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 1 - point.x() : point.x();
    // The limit holds the last pixels in the last column should the division round up.
    const int column = std::min(m_options.columns - 1, int(x / size.width()));
    const int row = int(point.y() / size.height());
    const int index = row * m_options.columns + column;
    return index < count() ? index : -1;
}

int ReorderableGrid::heightForWidth(int width) const
{
    const double w = double(width) / m_options.columns;
    const double h = m_options.cellHeight.value_or(w * m_options.heightPerWidth);
    // Rounds up to whole rows: 7 cells in 3 columns give 9 / 3 = 3 rows, and no cells give none.
    const int rows = (count() + m_options.columns - 1) / m_options.columns;
    // 100 x 2.2 is a hair above 220 in floating point.
    return int(std::ceil(rows * h - 1e-6));
}

QSize ReorderableGrid::sizeHint() const
{
    // Before the grid has a width, 100 per column is assumed so that the height can be worked out.
    const int w = width() > 0 ? width() : 100 * m_options.columns;
    return QSize(w, heightForWidth(w));
}

// Only the children present now are watched, at whatever depth, so a cell should be fully built
// before it goes to setCells().
void ReorderableGrid::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool ReorderableGrid::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Positions arrive relative to the widget that was hit; from here on they are in the grid's
    // coordinates.
    const QPoint at = widget == this ? mouse->position().toPoint() : widget->mapTo(this, mouse->position().toPoint());
    switch (type) {
    case QEvent::MouseButtonPress:
        // A press no cell took reaches the grid again on its way up: count it once.
        if (widget == this && m_pressIndex >= 0 && at == m_pressAt)
            return false;
        return press(at, mouse->button());
    case QEvent::MouseButtonDblClick:
        return isDragging();
    case QEvent::MouseMove:
        return move(at);
    default:
        return release(at);
    }
}

// The grid's own presses: taken, so that the moves that follow come here too.
void ReorderableGrid::mousePressEvent(QMouseEvent *event) { event->accept(); }
void ReorderableGrid::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void ReorderableGrid::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

// Returns whether the event is kept from the cell. A first press is passed on, so the cell can
// still treat it as a tap; during a drag further presses are swallowed.
bool ReorderableGrid::press(QPoint at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || isDragging())
        return isDragging();
    cancelPress();
    const int index = indexAt(at);
    if (index < 0)
        return false;
    m_pressIndex = index;
    m_pressAt = m_pointer = at;
    // With no delay the timer stays off and move() lifts the cell once the pointer has travelled
    // far enough.
    if (m_options.dragStartDelayMs > 0)
        m_delay->start(m_options.dragStartDelayMs);
    return false;
}

bool ReorderableGrid::move(QPoint at)
{
    m_pointer = at;
    if (!isDragging()) {
        if (m_pressIndex < 0)
            return false;
        const bool moved = (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance();
        if (!moved)
            return false;
        if (m_options.dragStartDelayMs > 0) {
            // A press that travels before the delay is not a hold.
            cancelPress();
            return false;
        }
        lift();
    }
    followPointer();
    if (m_options.scrollArea && !m_edgeScroll->isActive())
        m_edgeScroll->start();
    return true;
}

// Without a drag the release ends the wait for a hold and goes on to the cell; after a drag it is
// taken.
bool ReorderableGrid::release(QPoint at)
{
    m_pointer = at;
    if (!isDragging()) {
        cancelPress();
        return false;
    }
    drop();
    return true;
}

void ReorderableGrid::cancelPress()
{
    m_delay->stop();
    m_pressIndex = -1;
}

void ReorderableGrid::lift()
{
    m_delay->stop();
    QWidget *cell = cellAt(m_pressIndex);
    // The cell may have been deleted between the press and the end of the delay.
    if (!cell) {
        m_pressIndex = -1;
        return;
    }
    // The gap opens at the cell's own place, so nothing moves until the pointer reaches another
    // one.
    m_dragFrom = m_dropAt = m_pressIndex;
    m_pressIndex = -1;
    // Measured from the press, not from the present pointer, so the picture keeps the point where
    // it was grabbed even if the pointer has travelled before the lift.
    m_grabOffset = m_pressAt - cellRect(m_dragFrom).topLeft();
    m_proxyPicture = m_options.proxyBuilder ? m_options.proxyBuilder(m_dragFrom, cell) : cell->grab();
    m_proxy = new QLabel(this);
    m_proxy->setObjectName(QStringLiteral("reorderProxy"));
    m_proxy->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_proxy->setAttribute(Qt::WA_TranslucentBackground);
    // followPointer() resizes the label, and the picture has to stretch with it.
    m_proxy->setScaledContents(true);
    m_proxy->setPixmap(m_proxyPicture);
    m_proxy->show();
    m_proxy->raise();
    cell->hide();
    // The pressed cell held the pointer; hidden, it no longer gets the moves and the
    // release, so the grid takes them until the drop.
    grabMouse();
    m_scaleNow = 1;
    delete m_grow;
    m_grow = new QVariantAnimation(this);
    m_grow->setStartValue(1.0);
    m_grow->setEndValue(m_options.proxyScale);
    m_grow->setDuration(std::max(0, m_options.proxyGrowMs));
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scaleNow = value.toDouble();
        followPointer();
    });
    m_grow->start();
    followPointer();
    // Sent last, when the picture, the grab and the drag state are in place for the receiver.
    Q_EMIT dragStarted(m_dragFrom);
}

void ReorderableGrid::followPointer()
{
    if (!isDragging() || !m_proxy)
        return;
    const QSizeF size = cellSize();
    // The picture grows around its centre. For a cell of 100 x 80 grabbed at (10, 20) with the
    // pointer at (210, 120), the centre is (250, 140); at a scale of 1.1 the picture is 110 x 88
    // and starts at (195, 96).
    const QPointF centre = QPointF(m_pointer - m_grabOffset) + QPointF(size.width() / 2, size.height() / 2);
    const QSizeF scaled = size * m_scaleNow;
    m_proxy->setGeometry(QRectF(centre.x() - scaled.width() / 2, centre.y() - scaled.height() / 2, scaled.width(),
                                scaled.height())
                             .toRect());
    // The place under the pointer; off the cells (past the last one) it is the last place.
    int target = indexAt(m_pointer);
    if (target < 0 && m_pointer.y() >= 0 && m_pointer.x() >= 0 && m_pointer.x() < width())
        target = count() - 1;
    // Above or beside the grid there is no target and the last drop place holds. Cells are
    // arranged only when the place changes, because this runs on every move and growth step and
    // would otherwise keep restarting their slides.
    if (target >= 0 && target != m_dropAt) {
        m_dropAt = target;
        arrange(true);
    }
}

void ReorderableGrid::scrollNearEdge()
{
    QScrollArea *area = m_options.scrollArea;
    // The timer also stops itself here after setCells() has ended a drag.
    if (!isDragging() || !area) {
        m_edgeScroll->stop();
        return;
    }
    // The grid must lie inside this scroll area, since mapTo() needs the viewport among the grid's
    // ancestors.
    const QPoint inViewport = mapTo(area->viewport(), m_pointer);
    int step = 0;
    if (inViewport.y() < kEdgeBand)
        step = -kEdgeStep;
    else if (inViewport.y() > area->viewport()->height() - kEdgeBand)
        step = kEdgeStep;
    if (step == 0)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    // The bar stops at its ends, so the pointer is shifted by the real change: at 95 of 100 a step
    // of 12 moves both by 5, and at the end by nothing.
    const int before = bar->value();
    bar->setValue(before + step);
    // The grid moved under a pointer that stood still.
    m_pointer.ry() += bar->value() - before;
    followPointer();
}

void ReorderableGrid::drop()
{
    const int from = m_dragFrom;
    const int to = m_dropAt;
    const QRect landed = m_proxy ? m_proxy->geometry() : QRect();
    // Cleared before moved() goes out, so that a moveCell() or setCells() called by the receiver
    // finds no drag and lays the cells out in plain order.
    m_dragFrom = m_dropAt = -1;
    releaseMouse();
    m_edgeScroll->stop();
    delete m_grow;
    m_grow = nullptr;
    delete m_proxy;
    m_proxy = nullptr;
    m_scaleNow = 1;
    if (QWidget *cell = cellAt(from)) {
        // The cell slides from where the proxy was let go.
        if (landed.isValid())
            cell->setGeometry(QRect(landed.center() - QPoint(cellRect(from).width() / 2, cellRect(from).height() / 2),
                                    cellRect(from).size()));
        cell->show();
    }
    // The receiver of moved() may delete the grid, and then no member may be touched.
    QPointer<ReorderableGrid> self(this);
    if (from != to && from >= 0 && to >= 0)
        Q_EMIT moved(from, to);
    // If the owner left the order alone, the cells slide back to their old places.
    if (self)
        arrange(true);
}

void ReorderableGrid::arrange(bool animate)
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        QWidget *cell = m_cells[size_t(i)];
        if (!cell)
            continue;
        // With A B C D, A lifted and the drop place 2, B goes to 0, C to 1 and D back to 3, which
        // leaves 2 free.
        int place = i;
        if (isDragging() && i != m_dragFrom) {
            // The order with the lifted cell taken out and put back at the drop place.
            place = i > m_dragFrom ? i - 1 : i;
            if (place >= m_dropAt)
                ++place;
        }
        const QRect target = rectForOrder(place, m_options.columns);
        QVariantAnimation *&slide = m_slides[size_t(i)];
        // A running slide is cut short and the cell goes on from where it stands. A finished one
        // stays in the list until it is removed here.
        if (slide) {
            slide->stop();
            delete slide;
            slide = nullptr;
        }
        // The lifted cell is hidden, so it is put at its own place without a slide.
        if (!animate || m_options.makeRoomMs <= 0 || cell->geometry() == target || (isDragging() && i == m_dragFrom)) {
            cell->setGeometry(target);
            continue;
        }
        slide = new QVariantAnimation(this);
        slide->setStartValue(cell->geometry());
        slide->setEndValue(target);
        slide->setDuration(m_options.makeRoomMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        QPointer<QWidget> guarded = cell;
        connect(slide, &QVariantAnimation::valueChanged, cell, [guarded](const QVariant &value) {
            if (guarded)
                guarded->setGeometry(value.toRect());
        });
        slide->start();
    }
}

void ReorderableGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cells follow a resize at once; sliding would make them trail behind the new width.
    arrange(false);
}

} // namespace dv
