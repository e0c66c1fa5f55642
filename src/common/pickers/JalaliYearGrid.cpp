/*
 * Shows a scrolling grid of years and passes the chosen one to the picker state. The scroll area
 * owns the geometry and the tap rules, while an inner widget paints the cells and receives the
 * mouse. Painting and hit testing both go through cellRect, so a cell reacts exactly where its box
 * is drawn. The year model is fetched anew from the state for each paint, hit test and tap, so no
 * copy of it can go stale here.
 */
#include "common/geometry/Placement.h"
#include "common/pickers/JalaliYearGrid.h"
#include "common/theme/ThemeChange.h"

#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>

namespace dv {

namespace {

// The toolkit theme's primary and on-surface colours.
QColor primaryColor()
{
    return MaterialSwatch::blue.primary();
}

QColor onSurface(double opacity)
{
    // Black at the given opacity; setAlphaF replaces the alpha and leaves the colour channels
    // alone.
    QColor c(0, 0, 0);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

// The scrolled content of the grid. Its mouse positions are already content coordinates, the ones
// cellRect and cellAt work in, so the scroll offset never has to be added.
class JalaliYearGrid::Cells : public QWidget {
public:
    Cells(JalaliYearGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setCursor(Qt::PointingHandCursor);
    }

    int dividerHeight() const { return 1; }
    bool topDivider() const { return m_grid->m_state && m_grid->m_state->isDayCapable(); }
    // The rows start below the top divider when there is one; sizeHint and cellRect both count
    // from here and must agree.
    double gridTop() const { return topDivider() ? dividerHeight() : 0; }

    QSize sizeHint() const override
    {
        const JalaliYearGridModel model = m_grid->m_state->yearGrid();
        const int h = int(gridTop()) + model.rowCount() * JalaliYearGridModel::kRowHeight + dividerHeight();
        // Three columns of 80 plus 16 at each side make a width of 272. The height is what the
        // constructor relies on to make the content scroll.
        return QSize(3 * 80 + 2 * int(kSideSpace), h);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        auto *state = m_grid->m_state.data();
        if (!state)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor divider = AppPalette::divider();
        if (topDivider())
            painter.fillRect(QRectF(0, 0, width(), dividerHeight()), divider);
        painter.fillRect(QRectF(0, height() - dividerHeight(), width(), dividerHeight()), divider);

        const JalaliYearGridModel model = state->yearGrid();
        const int highlighted = state->displayedMonth().year;
        const int current = jalaliToday().year;
        painter.setFont(appFont(20));
        for (int cell = 0; cell < model.cellCount(); ++cell) {
            const QRectF box = m_grid->cellRect(cell);
            const int year = model.yearAt(cell);
            QPainterPath pill;
            // A radius of 18 is half the box height of 36, which rounds the ends fully.
            pill.addRoundedRect(box, 18, 18);
            const QString text = QString::number(year);
            // The order of the cases matters: a disabled year stays pale even when it is the
            // displayed or the current one, and the displayed year is filled even when it is also
            // the current one.
            if (!model.isEnabled(cell)) {
                painter.setPen(onSurface(0.38));
            } else if (year == highlighted) {
                painter.fillPath(pill, primaryColor());
                painter.setPen(AppPalette::white());
            } else if (year == current) {
                // This pen draws both the outline and, further down, the text of the current year.
                painter.setPen(QPen(primaryColor(), 1));
                painter.drawPath(pill);
            } else {
                QColor c = AppPalette::textSecondary();
                c.setAlphaF(0.87);
                painter.setPen(c);
            }
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The release position alone decides the cell. A release between the boxes finds none and
        // does nothing.
        if (const auto cell = m_grid->cellAt(event->position()))
            m_grid->tapCell(*cell);
    }

private:
    JalaliYearGrid *m_grid;
};

JalaliYearGrid::JalaliYearGrid(JalaliCalendarPickerState *state, QWidget *parent)
    : QScrollArea(parent), m_state(state)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the width of the viewport, so the columns spread with the widget.
    setWidgetResizable(true);
    // The grid lies on whatever card holds the calendar.
    QPalette clear = palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    styleScrollBar();
    m_cells = new Cells(this);
    setWidget(m_cells);
    // A resizable content widget would otherwise be squeezed to the viewport height and leave
    // nothing to scroll. The height is measured once, here, and needs m_state, which the
    // initialiser list has already set.
    m_cells->setMinimumHeight(m_cells->sizeHint().height());
    connect(state, &JalaliCalendarPickerState::displayedMonthChanged, m_cells, qOverload<>(&QWidget::update));
}

bool JalaliYearGrid::event(QEvent *event)
{
    // The bar's colour is written into its style sheet as fixed text, so a new theme needs a new
    // sheet.
    if (isThemeChange(event))
        styleScrollBar();
    return QScrollArea::event(event);
}

void JalaliYearGrid::styleScrollBar()
{
    // A thin bar in the hint colour that does not stand out on a dark card.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(AppPalette::hint().name()));
}

QRectF JalaliYearGrid::cellRect(int cell) const
{
    const double width = m_cells ? m_cells->width() : this->width();
    // The space left by the side margins and the two gaps is shared by three tiles: a width of 360
    // gives (360 - 32 - 16) / 3 = 104.
    const double tile = (width - kSideSpace * 2 - 2 * kColumnGap) / 3;
    const int row = cell / JalaliYearGridModel::kColumns;
    // Years run from the start side, which is the right in a right-to-left page.
    const int column = Placement(this).column(cell % JalaliYearGridModel::kColumns, JalaliYearGridModel::kColumns);
    const double top = (m_cells ? m_cells->gridTop() : 0) + row * JalaliYearGridModel::kRowHeight;
    const QRectF slot(kSideSpace + column * (tile + kColumnGap), top, tile, JalaliYearGridModel::kRowHeight);
    // The box keeps its fixed size and is centred in the slot. At width 360 the middle slot runs
    // from 128 to 232, so its box runs from 144 to 216.
    return QRectF(slot.center().x() - kCellBox.width() / 2, slot.center().y() - kCellBox.height() / 2,
                  kCellBox.width(), kCellBox.height());
}

std::optional<int> JalaliYearGrid::cellAt(QPointF contentPoint) const
{
    if (!m_state)
        return std::nullopt;
    // Disabled cells are found as well; tapCell is the one that turns them away.
    const JalaliYearGridModel model = m_state->yearGrid();
    for (int cell = 0; cell < model.cellCount(); ++cell) {
        if (cellRect(cell).contains(contentPoint))
            return cell;
    }
    return std::nullopt;
}

void JalaliYearGrid::tapCell(int cell)
{
    if (!m_state)
        return;
    const JalaliYearGridModel model = m_state->yearGrid();
    // The range is checked first, so the model is asked only about cells it has.
    if (cell < 0 || cell >= model.cellCount() || !model.isEnabled(cell))
        return;
    m_state->tapYear(model.yearAt(cell));
}

void JalaliYearGrid::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Only the first show with a state brings the displayed year into view; later shows keep the
    // position the user scrolled to.
    if (m_scrolled || !m_state)
        return;
    m_scrolled = true;
    verticalScrollBar()->setValue(m_state->yearGrid().initialScrollOffset(m_state->displayedMonth().year));
}

} // namespace dv
