#include "common/frames/AppBackButton.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace dv {

namespace {
constexpr double kIconSize = 25;
constexpr double kPad = 8;
constexpr double kGap = 4;
} // namespace

AppBackButton::AppBackButton(std::function<void()> onTap, ThemeColor color, bool label, QWidget *parent)
    : TapArea(parent), m_color(std::move(color)), m_label(label)
{
    setOnTap(std::move(onTap));
    setToolTip(labelText());
    connect(&PaletteNotifier::instance(), &PaletteNotifier::changed, this, qOverload<>(&QWidget::update));
}

QString AppBackButton::labelText() const
{
    return m_label ? QStringLiteral("بازگشت") : QString();
}

QSize AppBackButton::sizeHint() const
{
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
    // The label first on the start side, then the chevron.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon = rtl ? QRectF(inner.left(), inner.top(), kIconSize, inner.height())
                            : QRectF(inner.right() - kIconSize, inner.top(), kIconSize, inner.height());
    const QRectF text = rtl ? inner.adjusted(kIconSize + kGap, 0, 0, 0) : inner.adjusted(0, 0, -(kIconSize + kGap), 0);
    painter.setFont(appFont(kAppTextSize));
    painter.setPen(color);
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), labelText());
    AppIcon::mdi(QStringLiteral("chevronLeft")).paint(painter, icon, kIconSize, color);
}

} // namespace dv
