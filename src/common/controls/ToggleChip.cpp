/*
 * Draws a rounded chip whose colours and icon follow the flag of a shared entry, and flips that
 * flag on a tap. The flip comes before the pulse starts, so it is the new look that swells.
 * Painting reads the entry afresh, so a flag changed from outside shows at the next repaint. The
 * entry must not be null: the constructor already reads its title for the size and the accessible
 * name.
 */
#include "ToggleChip.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {
// The chip is drawn inside a margin that leaves room for its pulse.
constexpr double kPulseRoom = TapPulse::kRoom;
} // namespace

ToggleChip::ToggleChip(std::shared_ptr<ToggleEntry> entry, QWidget *parent) : TapArea(parent), m_entry(std::move(entry))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTapFeedback(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setAccessibleName(m_entry->title.value_or(QString()));
    connect(this, &TapArea::tapped, this, [this] { flip(); });
}

void ToggleChip::flip()
{
    m_entry->flag = !m_entry->flag;
    update();
    m_pulse.start();
}

QColor ToggleChip::cardColor() const
{
    return m_entry->flag ? AppPalette::errorBackground() : AppPalette::choiceBackground();
}

AppIcon ToggleChip::chipIcon() const
{
    return AppIcon::mdi(m_entry->flag ? QStringLiteral("close") : QStringLiteral("check"));
}

QColor ToggleChip::iconColor() const
{
    return m_entry->flag ? QColor(0xF4, 0x43, 0x36) : QColor(0x21, 0x96, 0xF3);
}

QColor ToggleChip::titleColor() const
{
    return m_entry->flag ? QColor(0, 0, 0) : AppPalette::textSecondary();
}

QSize ToggleChip::sizeHint() const
{
    // At rest the chip is 37 high; times 1.2 that is 44.4, rounded up to 45.
    return QSize(std::max(150, minimumSizeHint().width()), static_cast<int>(std::ceil((35 + 2) * kPulseRoom)));
}

QSize ToggleChip::minimumSizeHint() const
{
    const double title = QFontMetricsF(appFont(16)).horizontalAdvance(m_entry->title.value_or(QString()));
    // The icon button, the title's margins and a little air, with room for the pulse.
    const double rest = 1 + 36 + 16 + title + 8;
    // A title 100 wide needs 161 at rest, which makes 193.2 with the pulse, rounded up to 194.
    return QSize(static_cast<int>(std::ceil(rest * kPulseRoom)), static_cast<int>(std::ceil((35 + 2) * kPulseRoom)));
}

void ToggleChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF rest(width() / kPulseRoom, 37);
    const QPointF centre = QRectF(rect()).center();
    // With the origin at the widget's centre, the scale grows the chip evenly to all sides. The
    // card at rest takes the widget's width divided by 1.2, so at the full scale of 1.2 it just
    // fills that width.
    painter.translate(centre);
    const double scale = m_pulse.scale();
    painter.scale(scale, scale);
    const QRectF card(-rest.width() / 2, -rest.height() / 2, rest.width(), rest.height());
    paintSurface(painter, card, CornerRadii::all(22.5), cardColor(), 0.2);
    // Right to left: the icon button at the start, the title in the rest.
    const QRectF button(card.right() - 1 - 36, card.center().y() - 18, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::background());
    painter.drawEllipse(button);
    chipIcon().paint(painter, button, 14, iconColor());
    // This box ends 7 before the button; a title wider than the box is cut with an ellipsis.
    const QRectF titleBox(card.left() + 8, card.top(), card.width() - 36 - 16, card.height());
    const QFont font = appFont(16);
    painter.setFont(font);
    painter.setPen(titleColor());
    const QString title = QFontMetricsF(font).elidedText(m_entry->title.value_or(QString()), Qt::ElideRight,
                                                         titleBox.width());
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(titleBox, Qt::AlignCenter, title);
}

} // namespace dv
