/*
 * A tappable control that paints itself in one colour, either as a label with a chevron or as a
 * bare close icon. The constructor fixes the size from sizeHint() and asks for a repaint on each
 * palette change, and painting resolves the colour afresh.
 */
#include "BackControls.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

BackControl::BackControl(bool withLabel, std::function<void()> onTap, ThemeColor color, QWidget *parent)
    : TapArea(parent), m_label(withLabel), m_color(std::move(color))
{
    setOnTap(std::move(onTap));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(withLabel ? labelText() : QStringLiteral("close"));
    setFixedSize(sizeHint());
    connect(&PaletteNotifier::instance(), &PaletteNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize BackControl::sizeHint() const
{
    if (!m_label)
        return QSize(40, 40);
    const QFontMetricsF metrics(appFont(kAppTextSize));
    // 25 is for the chevron; 24 covers the two insets of 8 and spare room for the fraction the
    // cast drops. A label 50.6 wide gives 99, of which 58 remain for the text.
    return QSize(static_cast<int>(metrics.horizontalAdvance(labelText())) + 25 + 24, 40);
}

void BackControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    // Qt limits the radius to half the side, so at 40 high the ends are half circles and the bare
    // icon's area is a full circle.
    area.addRoundedRect(QRectF(rect()), 25, 25);
    const QColor tone = m_color.resolve();
    paintInk(painter, area, tone);
    if (!m_label) {
        AppIcon::mdi(QStringLiteral("close")).paint(painter, QRectF(rect()), 25, tone);
        return;
    }
    // Right to left: the label first (on the right), then the chevron pointing back.
    const QRectF inner = QRectF(rect()).adjusted(8, 0, -8, 0);
    const QRectF chevron(inner.left(), inner.top(), 25, inner.height());
    AppIcon::mdi(QStringLiteral("chevronLeft")).paint(painter, chevron, 25, tone);
    painter.setFont(appFont(kAppTextSize));
    painter.setPen(tone);
    painter.drawText(inner.adjusted(25, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter, labelText());
}

} // namespace dv
