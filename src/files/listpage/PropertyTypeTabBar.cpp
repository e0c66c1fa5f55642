/*
 * Shows a row of tabs, each with a title and a count on a small bar that is 60 wide under a
 * selected tab and 0 under the others. The scroll area holds the tabs and the animation, while an
 * inner strip paints them and turns a release into tabSelected. A tap does not move the selection
 * by itself: that happens when setTabs brings tabs with other selected flags, and the bars then
 * grow or shrink to match.
 */
#include "PropertyTypeTabBar.h"

#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

namespace dv {

// Keeps no data of its own and reads tabs, places and widths from the bar on each paint, so the
// bar must call update on it after a change.
class PropertyTypeTabBar::Strip : public QWidget {
public:
    explicit Strip(PropertyTypeTabBar *bar) : QWidget(bar), m_bar(bar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDarkMode();
        const QColor barColor = dark ? QColor(0x0d, 0x47, 0xa1) : QColor(0xe3, 0xf2, 0xfd);
        const QColor selectedCount = dark ? QColor(0xfe, 0xfe, 0xfe) : QColor(Qt::black);
        for (int i = 0; i < int(m_bar->m_tabs.size()); ++i) {
            const auto &tab = m_bar->m_tabs[size_t(i)];
            const QRect box = m_bar->tabRect(i);
            painter.setFont(appFont(18));
            painter.setPen(Qt::white);
            painter.drawText(QRect(box.left(), box.top() + 2, box.width(), 28), Qt::AlignCenter, tab.title);
            // The parts fill the tab's height of 60 exactly: 2 of margin, 28 of title, 13 of gap
            // and 17 of counter.
            const QRectF counter(box.center().x() - 30, box.top() + 2 + 28 + 13, 60, 17);
            const double width = m_bar->barWidth(i);
            painter.setPen(Qt::NoPen);
            painter.setBrush(barColor);
            painter.drawRoundedRect(QRectF(counter.center().x() - width / 2, counter.top(), width, 17), 9, 9);
            painter.setFont(appFont(14));
            painter.setPen(tab.selected ? selectedCount : QColor(Qt::white));
            painter.drawText(counter, Qt::AlignCenter, QString::number(tab.count));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        for (int i = 0; i < int(m_bar->m_tabs.size()); ++i) {
            if (m_bar->tabRect(i).contains(event->position().toPoint())) {
                Q_EMIT m_bar->tabSelected(m_bar->m_tabs[size_t(i)]);
                // Leaves the loop at once, since a receiver may call setTabs and replace the tabs
                // being walked.
                return;
            }
        }
    }

private:
    PropertyTypeTabBar *m_bar;
};

PropertyTypeTabBar::PropertyTypeTabBar(QWidget *parent) : QScrollArea(parent), m_strip(new Strip(this))
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setFixedHeight(4);
    setWidget(m_strip);
    // The strip keeps the size setTabs gives it, so tabs wider than the view scroll instead of
    // being squeezed.
    setWidgetResizable(false);
    m_grow.setDuration(kBarMs);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    // The overload without arguments is named because update has several and the signal's value is
    // not needed; the strip reads it through barWidth.
    connect(&m_grow, &QVariantAnimation::valueChanged, m_strip, qOverload<>(&QWidget::update));
    // The strip's ground differs by day and by night.
    followTheme(this, [this] { applyFill(); });
}

// A background given with the tabs wins over the colours of day and night, also after a change of
// theme. The viewport covers the area, so it gets the same palette.
void PropertyTypeTabBar::applyFill()
{
    const QColor fill = m_background.value_or(isDarkMode() ? QColor(0x1a, 0x22, 0x2d) : QColor(0x0d, 0x47, 0xa1));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, fill);
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}

void PropertyTypeTabBar::setTabs(std::vector<PropertyTypeTab> tabs, std::optional<QColor> background)
{
    // Start widths are read before m_tabs is replaced, because barWidth looks at the tabs still
    // held. Moving the selection from tab 0 to tab 2 at rest gives 60, 0, 0; halfway, both bars
    // are 30 wide. A tab with no predecessor starts at 0.
    m_from.assign(tabs.size(), 0);
    for (size_t i = 0; i < tabs.size() && i < m_tabs.size(); ++i)
        m_from[i] = barWidth(int(i));
    // True when a selected flag or the number of tabs differs. New counts alone do not animate,
    // and neither do the first tabs.
    const bool moved = [&] {
        if (tabs.size() != m_tabs.size())
            return !m_tabs.empty();
        for (size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i].selected != m_tabs[i].selected)
                return true;
        }
        return false;
    }();
    if (m_tabs.empty()) {
        for (size_t i = 0; i < tabs.size(); ++i)
            m_from[i] = tabs[i].selected ? 60 : 0;
    }
    m_tabs = std::move(tabs);
    m_background = background;
    applyFill();
    // Four pixels of the height are left for the horizontal scroll bar, and the width stays at
    // least 1 when there are no tabs.
    m_strip->setFixedSize(std::max<int>(1, int(m_tabs.size()) * kTabWidth), kHeight - 4);
    if (moved) {
        m_grow.stop();
        m_grow.start();
    }
    m_strip->update();
}

// In the strip's coordinates; painting and the tap test both use it, so they agree on where a tab
// is.
QRect PropertyTypeTabBar::tabRect(int index) const
{
    // The strip starts at the reading side: the first tab at the right.
    return QRect(m_strip->width() - kTabWidth * (index + 1), 3, kTabWidth, 60);
}

// The width to draw now: the final one at rest, or a point on the straight line from the start
// width. From 60 to 0 at t = 0.25 it is 45. An index outside the tabs gives 0.
double PropertyTypeTabBar::barWidth(int index) const
{
    if (index < 0 || index >= int(m_tabs.size()))
        return 0;
    const double target = m_tabs[size_t(index)].selected ? 60 : 0;
    if (m_grow.state() != QAbstractAnimation::Running || size_t(index) >= m_from.size())
        return target;
    const double t = m_grow.currentValue().toDouble();
    return m_from[size_t(index)] + (target - m_from[size_t(index)]) * t;
}

} // namespace dv
