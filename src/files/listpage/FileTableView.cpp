/*
 * Draws a scrolling right-to-left grid of files and, around it, a body that adds a strip of column
 * titles when the grid draws rows. A new state enters through setState, which decides between
 * cards and rows, sets the scroll range and builds items for the rows in view. Painting goes
 * through a kept frame image that a scroll shifts, except during a content swap, when old and new
 * content are drawn straight to the view. Scrolls and mouse releases leave as signals, so the grid
 * changes no list data itself. The scroll bar's value is the offset that layout, hit testing and
 * painting share.
 */
#include "FileTableView.h"

#include "common/desktop/AppGlobals.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QRegion>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dv {

FileTableView::FileTableView(QWidget *parent)
    : QAbstractScrollArea(parent), m_context(std::make_shared<ItemContext>()), m_pictures(new ItemPictures(this))
{
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid takes its columns from its whole width; a thin indicator is drawn over the
    // items instead of a bar beside them.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(40);
    // The grid paints every pixel of its view itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The items get this one context by shared pointer, so a look or counter written into it later
    // reaches those already built.
    m_context->pictures = m_pictures;
    m_context->look = ItemLook::current();
    m_context->nowMillis = QDateTime::currentMSecsSinceEpoch();
    connect(m_pictures, &ItemPictures::loaded, this, &FileTableView::redrawAll);
    // A saved card look shows on the cards in view at the next frame.
    connect(&AppGlobalsNotifier::instance(), &AppGlobalsNotifier::appSettingsChanged, this, &FileTableView::refreshLook);
    m_swap.setDuration(kSwapMs);
    m_swap.setStartValue(0.0);
    m_swap.setEndValue(1.0);
    connect(&m_swap, &QVariantAnimation::valueChanged, this, &FileTableView::redrawAll);
    // The old picture is released at the end; a null m_old also tells paintEvent that no swap is
    // on.
    connect(&m_swap, &QVariantAnimation::finished, this, [this] {
        m_old = QPixmap();
        redrawAll();
    });
}

FileTableView::~FileTableView() = default;

// Stores the counter in the shared context without asking for a redraw, so it shows at the next
// paint.
void FileTableView::setCounter(std::function<void(File &)> countMatches)
{
    m_context->countMatches = std::move(countMatches);
}

// Worked out afresh from the view's width and the row mode, so a resize or a change of look leaves
// no stale column count behind.
FileGridMetrics FileTableView::metrics() const
{
    return FileGridMetrics::of(viewport()->width(), m_rows);
}

// Takes a new state, which must not be null. Without items the state's own files are shown.
// Without a content key the grid compares the content itself, and only if the state asks for
// animation; with one, a differing key marks the change. The first state never animates.
void FileTableView::setState(std::shared_ptr<const FileListState> state, std::optional<std::vector<FileViewModel>> items,
                             std::optional<int> contentKey)
{
    const bool first = !m_state;
    // Settled by the first state and kept for the life of the grid; a later state of another page
    // type does not alter it.
    if (!m_binderOrSearch)
        m_binderOrSearch = state->pageType == FileListPageType::dravonel || state->pageType == FileListPageType::search;
    m_context->look = ItemLook::current();
    const bool rows = *m_binderOrSearch && m_context->look.isRow;
    bool changed = false;
    if (!first && !contentKey && state->animateOnChange)
        changed = contentChanged(m_items, *state);
    if (!first && rows != m_rows)
        changed = true;
    if (!first && contentKey && *contentKey != m_contentKey)
        changed = true;
    // Taken before the members below are replaced, because grabbing the view paints it from the
    // current items. A hidden or zero-width view gives no picture, and then startSwap has nothing
    // to run.
    if (changed && isVisible() && viewport()->width() > 0)
        m_old = viewport()->grab();
    m_rows = rows;
    m_state = std::move(state);
    m_items = items ? std::move(*items) : m_state->files;
    // A given key is stored as it is; otherwise a change counts up, so the default 5 becomes 6
    // after the first one.
    if (contentKey)
        m_contentKey = *contentKey;
    else if (changed)
        ++m_contentKey;
    // Built items must go here: buildVisible reuses what it finds by index, and a kept card object
    // could not turn into a table row.
    if (changed) {
        // The new content starts at its top; the holder restores a binder's place itself.
        m_built.clear();
        startSwap();
    }
    // The order matters. The handle is bound first so that an offset clamped by the new range is
    // reported to this list's handle, and the range is set before buildVisible reads the offset.
    bindScroll();
    updateRange();
    buildVisible();
    redrawAll();
}

// Puts the current look into the shared context. When that turns cards into rows or back, the same
// state and items go through setState again, which swaps the content and counts the key up;
// otherwise a redraw is enough.
void FileTableView::refreshLook()
{
    m_context->look = ItemLook::current();
    // A binder's or a search's list changes between cards and rows with the look.
    if (m_state && m_binderOrSearch && *m_binderOrSearch && m_context->look.isRow != m_rows) {
        auto state = m_state;
        setState(std::move(state), m_items);
        return;
    }
    redrawAll();
}

// Follows the scroll handle of the current state. The same handle returns early, which keeps the
// jump from being connected twice; a different one is disconnected first, so an old list can no
// longer move this grid.
void FileTableView::bindScroll()
{
    ScrollHandle *handle = m_state->scrollController.get();
    if (handle == m_handle)
        return;
    if (m_handle)
        disconnect(m_handle, nullptr, this, nullptr);
    m_handle = handle;
    if (!handle)
        return;
    connect(handle, &ScrollHandle::jumpRequested, this, [this](double offset) {
        // The scroll bar clamps its value to its range, so the range is brought up to date before
        // the jump.
        updateRange();
        verticalScrollBar()->setValue(int(std::lround(offset)));
    });
}

void FileTableView::startSwap()
{
    if (m_old.isNull())
        return;
    // Starting a running animation does nothing, so it is stopped to begin again from 0. Stopping
    // midway does not emit finished, so the picture just taken stays.
    m_swap.stop();
    m_swap.start();
}

// Sets how far the view can scroll: the height of the rows less the height of the view, and 0 when
// they fit.
void FileTableView::updateRange()
{
    const FileGridMetrics grid = metrics();
    if (grid.isEmpty()) {
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    // Rounds up to whole rows: 7 files in 3 columns give (7 + 2) / 3 = 3 rows. With rows 200 high
    // and a view of 500, the range ends at 600 - 500 = 100.
    const qsizetype rowsCount = (qsizetype(m_items.size()) + grid.columnCount - 1) / grid.columnCount;
    const double total = double(rowsCount) * grid.itemHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(total)) - viewport()->height()));
}

// The place of an index in view coordinates, scroll included, so an item out of view gets a
// rectangle outside it. The index is not checked against the list. In a view 900 wide with 3
// columns of 300, index 4 is row 1, column 1, at x = 900 - 600 = 300.
QRectF FileTableView::itemRect(int index) const
{
    const FileGridMetrics grid = metrics();
    if (grid.isEmpty())
        return {};
    const int row = index / grid.columnCount;
    const int column = index % grid.columnCount;
    // The first column stands at the reading start, the right.
    const double x = viewport()->width() - grid.columnWidth * (column + 1);
    return QRectF(x, row * grid.itemHeight - verticalScrollBar()->value(), grid.columnWidth, grid.itemHeight);
}

// The reverse of itemRect, counting columns from the right: at x = 350 in a view 900 wide with
// columns of 300, 550 / 300 gives column 1. Returns -1 off the columns and in the empty cells
// after the last file.
int FileTableView::indexAt(QPoint point) const
{
    const FileGridMetrics grid = metrics();
    if (grid.isEmpty())
        return -1;
    const int row = int((point.y() + verticalScrollBar()->value()) / grid.itemHeight);
    const int column = int((viewport()->width() - point.x()) / grid.columnWidth);
    // Without this check a point left of the last column would be taken for a file of the next
    // row.
    if (column < 0 || column >= grid.columnCount)
        return -1;
    const int index = row * grid.columnCount + column;
    return index >= 0 && index < int(m_items.size()) ? index : -1;
}

// Keeps item objects only for rows that touch the view, dropping those scrolled out and making
// those scrolled in. It runs after a new state, a resize and a scroll, and needs the scroll range
// to be current.
void FileTableView::buildVisible()
{
    const FileGridMetrics grid = metrics();
    if (grid.isEmpty() || !m_state) {
        m_built.clear();
        return;
    }
    const double top = verticalScrollBar()->value();
    const int firstRow = int(top / grid.itemHeight);
    const int lastRow = int((top + viewport()->height()) / grid.itemHeight);
    // With rows 200 high, 3 columns, a view of 500 and an offset of 450, rows 2 to 4 are in view,
    // so indexes 6 to 14 are built, cut at the last file. An empty list gives last = -1, which
    // drops everything and builds nothing.
    const int first = firstRow * grid.columnCount;
    const int last = std::min(int(m_items.size()) - 1, (lastRow + 1) * grid.columnCount - 1);
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (it->first < first || it->first > last)
            it = m_built.erase(it);
        else
            ++it;
    }
    const std::shared_ptr<const ItemContext> context = m_context;
    for (int i = first; i <= last; ++i) {
        auto found = m_built.find(i);
        if (found != m_built.end()) {
            // States are compared by address, so a new state object refills the item even when its
            // file is the same, while a plain scroll leaves it alone.
            if (!(found->second->file().hasSameServerId(m_items[size_t(i)])) || &found->second->state() != m_state.get())
                found->second->setContent(m_state, m_items[size_t(i)], i, context);
            continue;
        }
        std::unique_ptr<FileListItem> item;
        if (m_rows)
            item = std::make_unique<FileTableRow>(m_state, m_items[size_t(i)], i, context);
        else
            item = std::make_unique<FileCardItem>(m_state, m_items[size_t(i)], i, context);
        connect(item.get(), &FileListItem::redrawRequested, this, &FileTableView::redrawAll);
        m_built.emplace(i, std::move(item));
    }
}

// In list order, since the map is sorted by index. The pointers are borrowed and end when
// buildVisible or setState drops the item.
std::vector<const FileListItem *> FileTableView::builtItems() const
{
    std::vector<const FileListItem *> items;
    for (const auto &[index, item] : m_built)
        items.push_back(item.get());
    return items;
}

// Null for a file outside the built rows, even when the index is in the list.
const FileListItem *FileTableView::itemAt(int index) const
{
    const auto found = m_built.find(index);
    return found == m_built.end() ? nullptr : found->second.get();
}

// For changes of what the items show. A scroll calls update alone instead, so that the kept frame
// can still be shifted.
void FileTableView::redrawAll()
{
    m_frameValid = false;
    viewport()->update();
}

void FileTableView::paintContent(QPainter &painter, const QRect &area, bool swapping)
{
    // During a swap the items are drawn scaled, so their plain rectangles say nothing about what
    // reaches the area, and the built ones are all painted.
    const auto needed = [&](int index) { return swapping || itemRect(index).intersects(QRectF(area)); };
    // The background only where the items leave it showing: filling the whole view first
    // wrote every pixel twice, and a frame of the grid is mostly the writing of pixels.
    // The passing picture of a swap is scaled and see-through, so it goes over all of it.
    QRegion background(area);
    if (!swapping) {
        for (const auto &[index, item] : m_built) {
            if (needed(index))
                background -= item->opaqueArea(itemRect(index));
        }
    }
    for (const QRect &part : background)
        painter.fillRect(part, AppPalette::background());
    // The old grid is gone at t = 0.3, 120 ms into the 400, and only then does the new one begin
    // to show. At t = 0.65 the new grid has opacity 0.35 / 0.7 = 0.5 and scale 0.8 + 0.13 = 0.93.
    const double t = swapping ? m_swap.currentValue().toDouble() : 1.0;
    if (swapping) {
        // The scaled shared-axis pass: the old grid grows and fades out in the first
        // part, the new one grows from 80 % and fades in.
        const double out = std::min(1.0, t / 0.3);
        painter.save();
        painter.setOpacity(1.0 - out);
        const double scale = 1.0 + 0.1 * t;
        // Moving the centre to the origin and back makes the scaling grow from the middle of the
        // view rather than its corner.
        painter.translate(viewport()->rect().center());
        painter.scale(scale, scale);
        painter.translate(-viewport()->rect().center());
        painter.drawPixmap(0, 0, m_old);
        painter.restore();
        painter.setOpacity(std::clamp((t - 0.3) / 0.7, 0.0, 1.0));
        const double grow = 0.8 + 0.2 * t;
        painter.translate(viewport()->rect().center());
        painter.scale(grow, grow);
        painter.translate(-viewport()->rect().center());
    }
    for (const auto &[index, item] : m_built) {
        if (needed(index))
            item->paint(painter, itemRect(index));
    }
    // The caller goes on to draw the scroll indicator with this same painter, which must be
    // neither scaled nor faded.
    painter.resetTransform();
    painter.setOpacity(1);
}

// Brings the kept frame up to the current offset, painting as little as it can. A new size, format
// or pixel ratio makes a fresh image whose pixels are undefined, so it is painted whole.
void FileTableView::updateFrame(QImage::Format format)
{
    const double ratio = viewport()->devicePixelRatioF();
    const QSize pixels = (QSizeF(viewport()->size()) * ratio).toSize();
    if (m_frame.size() != pixels || m_frame.format() != format || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage(pixels, format);
        m_frame.setDevicePixelRatio(ratio);
        m_frameValid = false;
    }
    const int top = verticalScrollBar()->value();
    // Scrolling down from 100 to 140 gives -40: the kept lines move up and the lowest 40 of the
    // view are painted. At a pixel ratio of 2 that is 80 lines of the image.
    const int shift = m_frameTop - top; // the content moves down by this much
    QRect strip = viewport()->rect();
    // Moved by whole pixels only; a scroll of a screen or more keeps nothing.
    if (m_frameValid && std::abs(shift) < viewport()->height() && ratio == std::floor(ratio)) {
        if (shift == 0)
            return;
        const qsizetype line = m_frame.bytesPerLine();
        const qsizetype rows = qsizetype(std::abs(shift) * ratio);
        uchar *bits = m_frame.bits();
        const qsizetype kept = (m_frame.height() - rows) * line;
        // The source and target lines overlap, which memmove allows and memcpy does not.
        if (shift > 0)
            std::memmove(bits + rows * line, bits, size_t(kept));
        else
            std::memmove(bits, bits + rows * line, size_t(kept));
        strip = shift > 0 ? QRect(0, 0, viewport()->width(), shift)
                          : QRect(0, viewport()->height() + shift, viewport()->width(), -shift);
    }
    QPainter painter(&m_frame);
    // An item crossing the edge of the strip is painted again only inside it, so the lines just
    // moved are not drawn over twice.
    painter.setClipRect(strip);
    paintContent(painter, strip, false);
    m_frameTop = top;
    m_frameValid = true;
}

void FileTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const bool swapping = !m_old.isNull() && m_swap.state() == QAbstractAnimation::Running;
    if (swapping) {
        // The swap paints past the kept frame, so the first paint after it must rebuild the frame
        // whole.
        m_frameValid = false;
        paintContent(painter, viewport()->rect(), true);
    } else {
        // The frame drawn last is kept: a scroll moves it and paints only the strip that
        // came into view, so a wheel step does not draw every card again. Kept in the
        // window's own pixel format, so that text is smoothed as it would be there.
        const QPaintDevice *target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        const QImage::Format format = target && target->devType() == QInternal::Image
            ? static_cast<const QImage *>(target)->format()
            : QImage::Format_RGB32;
        updateFrame(format);
        // Every pixel of the frame is opaque: copied, not blended.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_frame);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const QScrollBar *bar = verticalScrollBar();
    // Drawn on the view after the frame is copied, never into the frame, or a scroll would carry
    // the indicator along. With a view of 500 and a maximum of 1500 it is 500 * 500 / 2000 = 125
    // long, and at offset 750 it starts at 375 * 0.5 = 187.5. A list that fits draws none, which
    // also avoids dividing by 0.
    if (bar->maximum() > 0) {
        const double total = bar->maximum() + viewport()->height();
        const double length = std::max(30.0, viewport()->height() * viewport()->height() / total);
        const double top = (viewport()->height() - length) * bar->value() / bar->maximum();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x60, 0x7d, 0x8b, 0x90));
        painter.drawRoundedRect(QRectF(2, top, 5, length), 2.5, 2.5);
    }
}

// A new width can change the columns and with them the row of a file, so the range is set first
// and the items in view are chosen from it.
void FileTableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    buildVisible();
    m_frameValid = false;
}

// Passes the offset to the handle and builds the rows that came into view before the scroll rules
// send their signals. The frame stays valid here, which lets updateFrame shift it.
void FileTableView::scrollContentsBy(int, int)
{
    if (m_handle)
        m_handle->setOffset(verticalScrollBar()->value());
    buildVisible();
    viewport()->update();
    onScroll();
}

void FileTableView::onScroll()
{
    if (!m_state)
        return;
    const double offset = verticalScrollBar()->value();
    const FileGridMetrics grid = metrics();
    if (m_state->pageType == FileListPageType::dravonel && !grid.isEmpty()) {
        // Reports only after more than half an item's height since the last report, so with items
        // 200 high the first after 0 comes past 100. The top is reported regardless, since the way
        // back to it may be shorter.
        if (std::abs(offset - m_lastSaved) > grid.itemHeight / 2 || offset == 0) {
            m_lastSaved = offset;
            Q_EMIT scrollSaved(offset);
        }
    }
    // The flag is read from the state, so the signal repeats with further scrolls until a new
    // state carries the change. At exactly 300 neither branch runs.
    if (offset > kScrollTopOffset && !m_state->showScrollTop)
        Q_EMIT scrollTopToggled(true);
    else if (offset < kScrollTopOffset && m_state->showScrollTop)
        Q_EMIT scrollTopToggled(false);
    // The distance left to the end: at a maximum of 1500 and an offset of 1250 it is 250, under
    // 300, so the next page is asked for. The request repeats with further scrolls while the state
    // has more.
    const double left = std::max(0.0, verticalScrollBar()->maximum() - offset);
    if (left < kNextPageDistance && m_state->hasMore)
        Q_EMIT nextPageRequested();
}

bool FileTableView::viewportEvent(QEvent *event)
{
    if (isThemeChange(event))
        refreshLook();
    return QAbstractScrollArea::viewportEvent(event);
}

// Turns a release over a file into one signal at most. A right release never counts as a tap, even
// when the list opens no menu.
void FileTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (index < 0 || !m_state)
        return;
    if (event->button() == Qt::RightButton) {
        if (opensContextMenu(*m_state))
            Q_EMIT menuRequested(index, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const FileListItem *item = itemAt(index);
    // The notes area counts only where a tap opens the file; in other lists a tap there is a tap
    // on the item.
    if (item && tapOf(*m_state) == ItemTap::openFile
        && item->notesArea(itemRect(index)).contains(event->position())) {
        Q_EMIT notesTapped(index);
        return;
    }
    Q_EMIT itemTapped(index);
}

// ---- body

FileListBody::FileListBody(QWidget *parent) : QWidget(parent), m_grid(new FileTableView(this))
{
    setLayoutDirection(Qt::RightToLeft);
    // After the grid has taken the new look: the column header comes or goes with rows.
    connect(&AppGlobalsNotifier::instance(), &AppGlobalsNotifier::appSettingsChanged, this, [this] {
        place();
        update();
    });
}

void FileListBody::setState(std::shared_ptr<const FileListState> state, std::optional<std::vector<FileViewModel>> items,
                            std::optional<int> contentKey)
{
    m_state = state;
    // The grid goes first, because place asks it whether it now draws rows.
    m_grid->setState(std::move(state), std::move(items), contentKey);
    place();
    update();
}

std::vector<TableColumn> FileListBody::columns() const
{
    return m_state ? tableColumns(m_state->tradeType, m_state->propertyType) : std::vector<TableColumn>{};
}

// Leaves the top 32 pixels to the column titles when the grid draws rows, and gives it the whole
// body otherwise.
void FileListBody::place()
{
    const int top = m_grid->drawsRows() ? kHeaderHeight : 0;
    m_grid->setGeometry(0, top, width(), height() - top);
}

void FileListBody::resizeEvent(QResizeEvent *)
{
    place();
}

void FileListBody::paintEvent(QPaintEvent *)
{
    if (!m_grid->drawsRows())
        return;
    QPainter painter(this);
    const QRectF strip(0, 0, width(), kHeaderHeight);
    painter.fillRect(strip, QColor(0x0d, 0x47, 0xa1));
    const auto shown = columns();
    int shares = 0;
    for (const auto &column : shown)
        shares += column.share;
    // The cells start after the row's 10-wide label strip.
    const double unit = (width() - 10) / double(std::max(1, shares));
    double right = width() - 10;
    for (const auto &column : shown) {
        const QRectF box(right - unit * column.share, 0, unit * column.share, kHeaderHeight);
        drawItemText(painter, box, column.title, 14, Qt::white);
        right -= unit * column.share;
    }
}

} // namespace dv
