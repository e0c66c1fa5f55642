/*
 * Draws a tap control in one of two forms, fixed at construction: a close cross alone, or a text
 * followed by a chevron. sizeHint() and paintEvent() measure the text with the same font and
 * constants, so the row fits the hinted width; a change to one must be made in the other too.
 */
#include "common/frames/AppBackButton.h"

#include "common/geometry/Placement.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {
constexpr double kIconSize = 25;
constexpr double kPad = 8;
constexpr double kGap = 4;
} // namespace

AppBackButton::AppBackButton(ThemeColor color, bool label, QWidget *parent)
    : TapArea(parent), m_color(std::move(color)), m_label(label)
{
    setToolTip(labelText());
}

QString AppBackButton::labelText() const
{
    return m_label ? QStringLiteral("بازگشت") : QString();
}

QSize AppBackButton::sizeHint() const
{
    // Without the label the width is 25 + 2 · 8 = 41; the label adds its own advance and the
    // 4-pixel gap. The sum is rounded up, as a lost fraction would squeeze the text.
    double w = kIconSize + 2 * kPad;
    if (m_label)
        w += QFontMetricsF(appFont(kAppTextSize)).horizontalAdvance(labelText()) + kGap;
    return QSize(int(std::ceil(w)), 44);
}

void AppBackButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 25, 25);
    paintInk(painter, shape);
    const QColor color = m_color.resolve();
    const QRectF inner = QRectF(rect()).adjusted(kPad, 0, -kPad, 0);
    if (!m_label) {
        AppIcon::mdi(QStringLiteral("close")).paint(painter, inner, kIconSize, color);
        return;
    }
    // A row packed at the start side: the label, then the chevron.
    const Placement placement(this);
    const double labelWidth = QFontMetricsF(appFont(kAppTextSize)).horizontalAdvance(labelText());
    // In a widget narrower than its hint only the text gives way: of a 60-pixel inner width the
    // chevron keeps 25 and the gap 4, which leaves the text 31.
    const QRectF row = placement.atStart(inner, std::min(inner.width(), labelWidth + kGap + kIconSize));
    const QRectF icon = placement.atEnd(row, kIconSize);
    const QRectF text = placement.withoutEnd(row, kIconSize + kGap);
    painter.setFont(appFont(kAppTextSize));
    painter.setPen(color);
    painter.drawText(text, placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter), labelText());
    AppIcon::mdi(QStringLiteral("chevronLeft")).paint(painter, icon, kIconSize, color);
}

} // namespace dv
