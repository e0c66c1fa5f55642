/*
 * Draws the kit's small tap buttons, all of them built on TapArea and painting themselves in
 * layers: the coloured surface where there is one, then the ink, then the icon, tick or label. The
 * setters store the new value and ask for a repaint or start an animation. The two animated
 * buttons keep their present value in a member, which each step updates and painting reads.
 */
#include "Buttons.h"

#include "common/theme/ThemeChange.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace dv {

namespace {
// Rounds up, so that a fractional size such as 24.5 gets 25 whole pixels and is not cut.
int ceilInt(double v)
{
    return static_cast<int>(std::ceil(v));
}
} // namespace

// AppIconButton

AppIconButton::AppIconButton(Options options, QWidget *parent) : TapArea(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed once from the options. The setters below change only colours and the icon, so a
    // repaint is enough for them.
    setFixedSize(sizeHint());
}

void AppIconButton::setIconColor(const ThemeColor &color)
{
    m_options.iconColor = color;
    update();
}

void AppIconButton::setBackground(const ThemeColor &color)
{
    m_options.background = color;
    update();
}

void AppIconButton::setIcon(const AppIcon &icon)
{
    m_options.icon = icon;
    update();
}

QSize AppIconButton::sizeHint() const
{
    const auto &m = m_options.margin;
    // Without a set width or height the button is as wide or high as a circle of its radius:
    // radius 20 with margins of 4 gives 48.
    return QSize(ceilInt(m_options.width.value_or(2 * m_options.radius)) + m.left() + m.right(),
                 ceilInt(m_options.height.value_or(2 * m_options.radius)) + m.top() + m.bottom());
}

void AppIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin));
    // With the default size this radius makes a circle; a larger set width or height makes a
    // rounded box.
    const auto radii = CornerRadii::all(m_options.radius);
    paintSurface(painter, box, radii, m_options.background.resolve(), m_options.elevation);
    paintInk(painter, roundedPath(box, radii), m_options.iconColor.resolve());
    m_options.icon.paint(painter, box, m_options.iconSize, m_options.iconColor.resolve());
}

// AppButton

AppButton::AppButton(Options options, QWidget *parent) : TapArea(parent), m_options(std::move(options))
{
    setTapFeedback(m_options.tapFeedback);
    setAttribute(Qt::WA_TranslucentBackground);
    AppTextOptions text;
    text.size = m_options.labelSize;
    text.maxLines = 2;
    text.overflow = TextOverflow::ellipsis;
    text.align = Qt::AlignCenter;
    m_label = new AppText(m_options.label, text, this);
    // The label lies over the button and would otherwise take the presses meant for it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(ceilInt(m_options.height) + m_options.margin.top() + m_options.margin.bottom());
    // Without a set width the button takes the width its layout offers.
    if (m_options.width)
        setFixedWidth(ceilInt(*m_options.width) + m_options.margin.left() + m_options.margin.right());
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_options.label);
    restyle();
}

bool AppButton::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return TapArea::event(event);
}

void AppButton::setLabel(const QString &label)
{
    m_options.label = label;
    m_label->setText(label);
    setAccessibleName(label);
}

void AppButton::setButtonEnabled(bool enabled)
{
    m_options.enabled = enabled;
    restyle();
}

QColor AppButton::shownBackground() const
{
    return m_options.enabled ? m_options.background.resolve() : AppPalette::fieldBackground();
}

QColor AppButton::shownLabelColor() const
{
    return m_options.enabled ? m_options.labelColor.resolve() : AppPalette::textSecondary();
}

void AppButton::restyle()
{
    setEnabled(m_options.enabled);
    // The same choice as in shownLabelColor(), which colours the ink, but passed on as a theme
    // colour instead of a resolved one. The two must stay in step.
    m_label->setColor(m_options.enabled ? m_options.labelColor : ThemeColor(PaletteSlot::textSecondary));
    update();
}

QSize AppButton::sizeHint() const
{
    const auto &m = m_options.margin;
    // A label 60 wide asks for 84; resizeEvent() takes 16 of that as side gaps and leaves the
    // label 68.
    const int width = m_options.width ? ceilInt(*m_options.width) : m_label->sizeHint().width() + 24;
    return QSize(width + m.left() + m.right(), ceilInt(m_options.height) + m.top() + m.bottom());
}

QSize AppButton::minimumSizeHint() const
{
    const auto &m = m_options.margin;
    // Less than the label may want, so a layout can squeeze the button; the label then wraps to
    // two lines and ends in an ellipsis.
    const int width = m_options.width ? ceilInt(*m_options.width) : 40;
    return QSize(width + m.left() + m.right(), ceilInt(m_options.height) + m.top() + m.bottom());
}

void AppButton::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    // No layout manages the label, so it gets its place here, with a gap of 8 on either side.
    m_label->setGeometry(rect().marginsRemoved(m_options.margin).adjusted(8, 0, -8, 0));
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(m_options.margin));
    // A disabled button lies flat, whatever its elevation.
    paintSurface(painter, box, m_options.radii, shownBackground(), m_options.enabled ? m_options.elevation : 0);
    paintInk(painter, roundedPath(box, m_options.radii), shownLabelColor());
}

// PopInIconButton

PopInIconButton::PopInIconButton(bool shown, ThemeColor color, AppIcon icon, QWidget *parent)
    : TapArea(parent), m_shown(shown), m_color(std::move(color)), m_icon(icon), m_width(shown ? 25 : 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(25);
    // The first state is taken without animation; only later changes grow or shrink the button.
    setFixedWidth(static_cast<int>(m_width));
    setEnabled(shown);
    m_grow.setDuration(150);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_width = value.toDouble();
        // The widget takes whole pixels while m_width keeps the fraction for painting: at 12.3 the
        // widget is 13 wide and the shape 12.3.
        setFixedWidth(ceilInt(m_width));
        update();
    });
}

void PopInIconButton::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Switched before the animation runs, so a button on its way out takes no more taps while it
    // shrinks.
    setEnabled(shown);
    m_grow.stop();
    // A change of mind at width 10 goes on from 10 instead of jumping to 0 or 25.
    m_grow.setStartValue(m_width);
    m_grow.setEndValue(shown ? 25.0 : 0.0);
    m_grow.start();
}

QSize PopInIconButton::sizeHint() const
{
    return QSize(ceilInt(m_width), 25);
}

void PopInIconButton::paintEvent(QPaintEvent *)
{
    if (m_width <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_width, 25);
    const auto radii = CornerRadii::all(12.5);
    painter.fillPath(roundedPath(box, radii), m_color.resolve());
    // On hiding, the icon goes at once and only the coloured shape shrinks. While growing, the
    // clip keeps the icon of 18 inside a box that is still narrower.
    if (m_shown) {
        paintInk(painter, roundedPath(box, radii), Qt::white);
        painter.setClipRect(box);
        m_icon.paint(painter, box, 18, Qt::white);
    }
}

// ColorDotButton

ColorDotButton::ColorDotButton(Options options, QWidget *parent)
    : TapArea(parent), m_options(std::move(options)), m_tick(m_options.selected ? 1 : 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    m_fade.setDuration(350);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_tick = value.toDouble();
        update();
    });
}

void ColorDotButton::setSelected(bool selected)
{
    if (selected == m_options.selected)
        return;
    m_options.selected = selected;
    m_fade.stop();
    // Starts from the tick's present opacity, so a quick second change does not make it flash.
    m_fade.setStartValue(m_tick);
    m_fade.setEndValue(selected ? 1.0 : 0.0);
    m_fade.start();
}

QColor ColorDotButton::fillColor() const
{
    // A colour function given in the options comes before a fixed colour, and blue is used when
    // neither is set.
    if (m_options.colorOfValue)
        return m_options.colorOfValue(m_options.value);
    if (m_options.color)
        return m_options.color->resolve();
    return QColor(0x21, 0x96, 0xF3);
}

double ColorDotButton::fillDiameter() const
{
    // The ring takes its width on both sides: a diameter of 30 with a ring of 3 leaves 24 for the
    // fill.
    return m_options.ringWidth > 0 ? m_options.diameter - 2 * m_options.ringWidth : m_options.diameter;
}

QSize ColorDotButton::sizeHint() const
{
    const int side = ceilInt(m_options.diameter);
    return QSize(side, side);
}

void ColorDotButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(m_options.diameter / 2, m_options.diameter / 2);
    const double outer = m_options.diameter / 2;
    const QColor ringTone = m_options.ringColor ? m_options.ringColor->resolve() : AppPalette::background();
    painter.setPen(Qt::NoPen);
    if (m_options.ringWidth > 0) {
        // The ring is a full disc of the outer size; the smaller fill drawn over it leaves only
        // the rim visible.
        painter.setBrush(ringTone);
        painter.drawEllipse(centre, outer, outer);
    }
    const double inner = fillDiameter() / 2;
    painter.setBrush(fillColor());
    painter.drawEllipse(centre, inner, inner);
    QPainterPath circle;
    circle.addEllipse(centre, outer, outer);
    paintInk(painter, circle, Qt::white);
    if (m_tick > 0) {
        painter.setOpacity(m_tick);
        const QColor tickTone = m_options.ringColor ? m_options.ringColor->resolve() : QColor(Qt::white);
        // The tick size from the options counts only for a dot with a ring; a plain dot uses 22.
        const double size = m_options.ringWidth > 0 ? m_options.tickSize : 22;
        AppIcon::mdi(QStringLiteral("check")).paint(painter, QRectF(rect()), size, tickTone);
    }
}

// QuickActionButton

QuickActionButton::QuickActionButton(QWidget *parent) : TapArea(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(60, 60);
}

void QuickActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath square;
    square.addRect(QRectF(rect()));
    // No surface is painted, only the ink and the icon, so what lies behind the button shows
    // through.
    paintInk(painter, square, Qt::white);
    AppIcon::mdi(QStringLiteral("plus")).paint(painter, QRectF(rect()), 20, AppPalette::headerIcon());
}

} // namespace dv
