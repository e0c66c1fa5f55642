/*
 * Draws a right-to-left row of five equal buttons, each an icon or a picture with an optional red
 * count, and reports their taps through one signal that names the button. A button's index in the
 * list must match the order of the Button enum, because both the tap signal and button() cast
 * between the two. New counts go through setCounts to the buttons concerned, which store them and
 * repaint; the badge's text and place are worked out afresh at each paint.
 */
#include "HomeTopBar.h"

#include "common/geometry/Placement.h"
#include "common/media/AppImage.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dv {

namespace {
constexpr double kBadgeHeight = 18;
constexpr double kBadgeRightInset = 42;
constexpr double kBadgeBottomInset = 23;
} // namespace

BadgeIconButton::BadgeIconButton(AppIcon icon, std::optional<int> count, QWidget *content, QWidget *parent)
    : TapArea(parent), m_icon(icon), m_count(count), m_content(content)
{
    // The button becomes the picture's parent and so owns it. With mouse events passed through, a
    // press on the picture still reaches the button.
    if (m_content) {
        m_content->setParent(this);
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void BadgeIconButton::setCount(std::optional<int> count)
{
    m_count = count;
    update();
}

QString BadgeIconButton::badgeText() const
{
    return showsBadge() ? QString::number(*m_count) : QString();
}

double BadgeIconButton::badgeWidth(const QString &text)
{
    // Grows by 10 for each digit but is never narrower than it is high: 7 gives 18, 42 gives 20
    // and 128 gives 30.
    return std::max(18.0, 10.0 * text.size());
}

QRectF BadgeIconButton::badgeRect() const
{
    if (!showsBadge())
        return {};
    // Centred in the area left once the insets are taken off its right and bottom.
    const QRectF area(0, 0, width() - kBadgeRightInset, height() - kBadgeBottomInset);
    // In an 80 by 55 button the area is 38 by 32 with its centre at (19, 16), so a one-digit badge
    // covers x 10 to 28 and y 7 to 25.
    const double w = badgeWidth(badgeText());
    return QRectF(area.center().x() - w / 2, area.center().y() - kBadgeHeight / 2, w, kBadgeHeight);
}

void BadgeIconButton::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    if (m_content) {
        const QSize size = m_content->sizeHint();
        m_content->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
}

void BadgeIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRect(rect());
    paintInk(painter, shape, AppPalette::color(PaletteSlot::topBarIcon));
    if (!m_icon.isNull())
        m_icon.paint(painter, rect(), 22, AppPalette::color(PaletteSlot::topBarIcon));
    if (!showsBadge())
        return;
    const QRectF badge = badgeRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE5, 0x39, 0x35));
    painter.drawRoundedRect(badge, 10, 10);
    painter.setPen(Qt::white);
    painter.setFont(appFont(12, false, u"Roboto"_s));
    painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, badgeText());
}

HomeTopBar::HomeTopBar(const QString &avatarUrl, Counts counts, QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    m_buttons = {
        new BadgeIconButton({}, std::nullopt, AppImage::avatar(avatarUrl, 42, 42), this),
        new BadgeIconButton(AppIcon::mdi(u"chatSleep"_s), counts.conversations, nullptr, this),
        new BadgeIconButton(AppIcon::mdi(u"update"_s), counts.rentDue, nullptr, this),
        new BadgeIconButton(AppIcon::mdi(u"handshake"_s), std::nullopt, nullptr, this),
        new BadgeIconButton(AppIcon::mdi(u"calendarText"_s), counts.reminders, nullptr, this),
    };
    for (int i = 0; i < m_buttons.size(); ++i)
        connect(m_buttons[i], &TapArea::tapped, this, [this, i] { Q_EMIT tapped(Button(i)); });
}

void HomeTopBar::setCounts(Counts counts)
{
    // The drawer and colleagues buttons carry no count. An absent count replaces the old one too,
    // which takes the badge away.
    button(Button::conversations)->setCount(counts.conversations);
    button(Button::rentDue)->setCount(counts.rentDue);
    button(Button::reminders)->setCount(counts.reminders);
}

void HomeTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Placement placement(this);
    const int count = int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        // Each end is computed exactly as the next start, so rounding leaves neither gap nor
        // overlap: a width of 402 splits at 80, 160, 241 and 321.
        const int start = width() * i / count;
        const int end = width() * (i + 1) / count;
        m_buttons[i]->setGeometry(placement.place(QRect(start, 0, end - start, height())));
    }
}

void HomeTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::color(PaletteSlot::header));
}

} // namespace dv
