/*
 * Draws a right-to-left row of equal segments and slides an indicator between them. The chosen
 * index changes at once, while the drawn offset, measured from the inner right edge, follows the
 * animation. A mouse release finds its segment and goes through select(), which starts the slide
 * and then emits changed(); setOptions() moves the indicator without emitting. Segment width is
 * worked out from the options, so new options can call for a new offset even when the index stays.
 */
#include "SegmentedTabBar.h"

#include "common/text/AppFont.h"
#include "common/theme/Motion.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dv {

// m_options is declared before m_selected, so the moved-in options are in place when the index is
// read from them.
SegmentedTabBar::SegmentedTabBar(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_selected(m_options.selectedIndex)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_offset = m_selected * segmentWidth();
    m_slide.setDuration(200);
    m_slide.setEasingCurve(easeInOutCurve());
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        update();
    });
}

QSize SegmentedTabBar::sizeHint() const
{
    const int height = (m_options.counts ? 55 : 50) + m_options.margin.top() + m_options.margin.bottom();
    return QSize(static_cast<int>(std::ceil(m_options.width)), height);
}

QRectF SegmentedTabBar::innerRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin)).marginsRemoved(QMarginsF(m_options.padding));
}

double SegmentedTabBar::segmentWidth() const
{
    const auto n = m_options.labels.size();
    if (n == 0)
        return 0;
    // Taken from the options, not from the widget, whose width is rounded up. A width of 300
    // without margins or padding gives three labels 100 each.
    const double inner = m_options.width - m_options.margin.left() - m_options.margin.right() -
                         m_options.padding.left() - m_options.padding.right();
    return inner / static_cast<double>(n);
}

QRectF SegmentedTabBar::segmentRect(int index) const
{
    const QRectF inner = innerRect();
    const double w = segmentWidth();
    // Counts back from the right edge: with 100-wide segments in a 300-wide area, index 1 starts
    // at 300 - 2 * 100 = 100.
    return QRectF(inner.right() - (index + 1) * w, inner.top(), w, inner.height());
}

void SegmentedTabBar::select(int index)
{
    if (index < 0 || index >= m_options.labels.size())
        return;
    // The index is stored before the signal, so a slot already reads the new one. Choosing the
    // current segment again still emits.
    slideTo(index);
    Q_EMIT changed(index);
}

void SegmentedTabBar::setOptions(Options options)
{
    m_options = std::move(options);
    setFixedSize(sizeHint());
    // Without labels the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    const int index = m_options.labels.isEmpty() ? 0 : std::clamp(m_options.selectedIndex, 0, int(m_options.labels.size()) - 1);
    // A running slide is restarted even for the same index, because its end value was computed
    // with the former segment width.
    if (index == m_selected && m_slide.state() != QAbstractAnimation::Running) {
        // The segment width may have changed with the labels or the width.
        m_offset = index * segmentWidth();
        update();
        return;
    }
    slideTo(index);
}

void SegmentedTabBar::slideTo(int index)
{
    m_selected = index;
    // start() does nothing on a running animation, so it is stopped first. Starting from the
    // offset drawn now lets an interrupted slide change direction without a jump.
    m_slide.stop();
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(index * segmentWidth());
    m_slide.start();
    update();
}

void SegmentedTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A point on the edge shared by two segments lies in both, and the lower index wins. A release
    // in the margin or padding selects nothing.
    for (int i = 0; i < m_options.labels.size(); ++i) {
        if (segmentRect(i).contains(event->position())) {
            select(i);
            return;
        }
    }
}

void SegmentedTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin));
    paintSurface(painter, card, CornerRadii::all(m_options.cornerRadius), m_options.background.resolve(),
                 m_options.elevation);
    const QRectF inner = innerRect();
    const double w = segmentWidth();
    const QColor indicator = m_options.indicator.resolve();
    const QRectF slot(inner.right() - m_offset - w, inner.center().y() - 20, w, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(indicator);
    painter.drawRoundedRect(slot, m_options.cornerRadius, m_options.cornerRadius);

    const QFont font = appFont(16);
    for (int i = 0; i < m_options.labels.size(); ++i) {
        const QRectF segment = segmentRect(i);
        const bool chosen = i == m_selected;
        const QColor tone = chosen ? QColor(Qt::white) : AppPalette::text();
        QString label = m_options.labels.at(i);
        // Set anew for each segment, since the count bubble of the one before leaves the smaller
        // font on the painter.
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        if (m_options.icons.isEmpty()) {
            painter.setPen(tone);
            painter.drawText(segment, Qt::AlignCenter, metrics.elidedText(label, Qt::ElideRight, segment.width() - 4));
            continue;
        }
        // Icon, then the label, then the count, from right to left. A segment too narrow for
        // the whole label shortens it, so nothing runs into the next segment.
        const double countWidth = m_options.counts ? 8 + 22 : 0;
        // Takes off 4 of slack, the 25 icon, the 10 gap and the count's 30: a 100-wide segment
        // with counts leaves 31 for the label. If not even an ellipsis fits, the label and its gap
        // are dropped.
        const double room = segment.width() - 4 - 25 - 10 - countWidth;
        label = room > metrics.horizontalAdvance(u'…') ? metrics.elidedText(label, Qt::ElideRight, room) : QString();
        const double labelWidth = label.isEmpty() ? 0 : 10 + metrics.horizontalAdvance(label);
        const double total = 25 + labelWidth + countWidth;
        // x starts at the right end of the centred group and moves left past each part as it is
        // drawn.
        double x = segment.center().x() + total / 2;
        const double cy = segment.center().y();
        // A segment beyond the end of the icon list keeps the empty icon space, so its label is
        // placed as in the others.
        if (i < m_options.icons.size())
            m_options.icons.at(i).paint(painter, QRectF(x - 25, cy - 12.5, 25, 25), 25, tone);
        x -= 25;
        if (!label.isEmpty()) {
            x -= 10;
            painter.setPen(tone);
            const double lw = metrics.horizontalAdvance(label);
            // One extra pixel on each side keeps rounding from cutting the text; x still moves by
            // the measured width alone.
            painter.drawText(QRectF(x - lw - 1, segment.top(), lw + 2, segment.height()), Qt::AlignCenter, label);
            x -= lw;
        }
        if (m_options.counts) {
            x -= 8;
            const QRectF bubble(x - 22, cy - 11, 22, 22);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tone);
            painter.drawEllipse(bubble);
            const int count = i < m_options.counts->size() ? m_options.counts->at(i) : 0;
            painter.setFont(appFont(12));
            // On the other segments the number takes the bar's own colour, so it stays
            // readable on a light circle in the dark appearance (white in the light one).
            painter.setPen(chosen ? indicator : m_options.background.resolve());
            painter.drawText(bubble, Qt::AlignCenter, QString::number(count));
        }
    }
}

} // namespace dv
