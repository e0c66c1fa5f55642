/*
 * Builds a right-to-left page with a scrolling column of rows over a bar of two equal buttons, and
 * keeps both centred and clear of the taskbar. A redraw reads scrolled(), then calls clearRows(),
 * addRow() for each new row and finishRows() with the old offset, in that order. placeMargins()
 * works out the margins from the current size; it runs after resizing, after showing and at the
 * end of a redraw, so rows need no side margins of their own.
 */
#include "filter/FilterPageFrame.h"

#include "common/controls/ScrollStyle.h"
#include "common/frames/PageFrame.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/DesktopTaskbar.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

QMargins widened(const QMargins &margins, int side)
{
    return QMargins(margins.left() + side, margins.top(), margins.right() + side, margins.bottom());
}

} // namespace

FilterPageFrame::FilterPageFrame(Shape shape, QWidget *parent)
    : QWidget(parent), m_rowMargins(shape.rowMargins), m_barMargins(shape.barMargins)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(shape.bodyMargins);
    column->setSpacing(shape.bodySpacing);
    m_scroll = new QScrollArea(content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(m_rowMargins);
    m_rows->setSpacing(shape.rowSpacing);
    // This stretch stays the last item: addRow() inserts before it and clearRows() stops at it,
    // which keeps a short list packed at the top.
    m_rows->addStretch(1);
    m_scroll->setWidget(list);
    followTheme(m_scroll, [this] {
        QPalette palette = m_scroll->viewport()->palette();
        palette.setColor(QPalette::Window, AppPalette::background());
        m_scroll->viewport()->setPalette(palette);
        m_scroll->widget()->setPalette(palette);
    });
    column->addWidget(m_scroll, 1);

    m_bar = new QWidget(content);
    if (shape.barHeight)
        m_bar->setFixedHeight(*shape.barHeight);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(m_barMargins);
    bar->setSpacing(shape.barSpacing);
    m_first = new AppButton(std::move(shape.firstButton), m_bar);
    m_second = new AppButton(std::move(shape.secondButton), m_bar);
    bar->addWidget(m_first, 1);
    bar->addWidget(m_second, 1);
    column->addWidget(m_bar);

    PageFrame::Options frame;
    frame.header.title = std::move(shape.title);
    frame.header.titleIcon = AppIcon::mdi(u"filter"_s);
    frame.body = content;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);
}

// A width of 1000 leaves (1000 - 700) / 2 = 150 on each side; at 700 or less the result is 0.
int FilterPageFrame::sideMargin() const { return std::max(0, (width() - kColumnWidth) / 2); }

int FilterPageFrame::scrolled() const { return m_scroll->verticalScrollBar()->value(); }

void FilterPageFrame::clearRows()
{
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Hiding and detaching take the row off the page at once, while deleteLater() keeps it
            // alive until its own signal handler has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void FilterPageFrame::addRow(QWidget *row) { m_rows->insertWidget(m_rows->count() - 1, row); }

void FilterPageFrame::finishRows(int scrolled)
{
    placeMargins();
    // The scroll bar clamps a value to its range, so the new rows are laid out before the old
    // offset goes in.
    m_rows->activate();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void FilterPageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMargins();
}

void FilterPageFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeMargins();
}

void FilterPageFrame::placeMargins()
{
    int covered = 0;
    if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible() && isVisible()) {
        const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
        const QRect mine(mapTo(window(), QPoint(0, 0)), size());
        // Both rectangles are in window coordinates, so a page whose last 48 pixels lie under the
        // taskbar gets 48, and one that does not meet it gets 0.
        covered = mine.intersected(bar).height();
    }
    layout()->setContentsMargins(0, 0, 0, covered);
    const int side = sideMargin();
    m_rows->setContentsMargins(widened(m_rowMargins, side));
    m_bar->layout()->setContentsMargins(widened(m_barMargins, side));
}

} // namespace dv
