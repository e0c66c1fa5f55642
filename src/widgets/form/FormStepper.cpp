/*
 * Shows a labelled number with two round buttons that count it up and down. The buttons are child
 * widgets laid over a bar that paintEvent draws, and barRect gives the one rectangle that both the
 * placement and the painting use. Taps go through increment or decrement, which store, repaint and
 * emit, while setValue emits nothing, so an owner can write a value back from its changed handler
 * without a loop.
 */
#include "widgets/form/FormStepper.h"

#include "common/controls/Buttons.h"
#include "common/geometry/Placement.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr double kBarWidth = 200;
constexpr double kBarHeight = 45;
constexpr int kButton = 40;
const QColor kBarColor(0x0D, 0x47, 0xA1);

AppIconButton::Options buttonOptions(const char *icon)
{
    AppIconButton::Options options;
    options.radius = kButton / 2.0;
    options.background = QColor(Qt::transparent);
    options.icon = AppIcon::mdi(QString::fromLatin1(icon));
    options.iconSize = 20;
    options.iconColor = QColor(Qt::white);
    return options;
}
} // namespace

FormStepper::FormStepper(FormInput input, QString label, qint64 start, QWidget *parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_label(std::move(label))
    , m_value(start)
    , m_plus(new AppIconButton(buttonOptions("plus"), this))
    , m_minus(new AppIconButton(buttonOptions("minus"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 45 for the bar and 10 more make 55, which leaves 5 above and 5 below it.
    setFixedHeight(int(kBarHeight) + 10);
    m_plus->setAccessibleName(u"+"_s);
    m_minus->setAccessibleName(u"-"_s);
    connect(m_plus, &TapArea::tapped, this, &FormStepper::increment);
    connect(m_minus, &TapArea::tapped, this, &FormStepper::decrement);
}

void FormStepper::setValue(qint64 value)
{
    // Stored as given, with no lower bound: the stop at 0 belongs to decrement alone.
    m_value = value;
    update();
}

void FormStepper::increment()
{
    ++m_value;
    update();
    Q_EMIT changed(m_value);
}

void FormStepper::decrement()
{
    // At 0 the tap ends here, without a repaint or a signal.
    if (m_value <= 0)
        return;
    --m_value;
    update();
    Q_EMIT changed(m_value);
}

QSize FormStepper::sizeHint() const { return QSize(400, int(kBarHeight) + 10); }

QRectF FormStepper::barRect() const
{
    const QRectF line(0, (height() - kBarHeight) / 2, width(), kBarHeight);
    return Placement(this).atEnd(line, kBarWidth);
}

void FormStepper::resizeEvent(QResizeEvent *)
{
    // In reading order: plus at the bar's start, minus at its end.
    const Placement placement(layoutDirection(), barRect());
    const QRectF bar = barRect();
    // Insets of 3 at the sides and (45 - 40) / 2 = 2.5 above and below leave a strip exactly as
    // high as a button.
    const QRectF inner = bar.adjusted(3, (kBarHeight - kButton) / 2, -3, -(kBarHeight - kButton) / 2);
    m_plus->setGeometry(placement.atStart(inner, kButton).toRect());
    m_minus->setGeometry(placement.atEnd(inner, kButton).toRect());
}

void FormStepper::changeEvent(QEvent *event)
{
    // A new reading direction swaps the buttons without changing the widget's size, so no resize
    // event would move them. The null argument works because resizeEvent never reads it.
    if (event->type() == QEvent::LayoutDirectionChange)
        resizeEvent(nullptr);
    QWidget::changeEvent(event);
}

void FormStepper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Placement placement(this);
    const QRectF bar = barRect();
    // The label gives up the bar's 200 and a gap of 10, so a long one does not run under the bar.
    const QRectF labelBox = placement.withoutEnd(QRectF(rect()), kBarWidth + 10);
    painter.setFont(appFont(18));
    painter.setPen(AppPalette::text());
    painter.drawText(labelBox, int(placement.textAlignment(Qt::AlignLeading | Qt::AlignVCenter)), m_label);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kBarColor);
    // 22.5 is half of the bar's height, which makes its ends half circles.
    painter.drawRoundedRect(bar, 22.5, 22.5);
    // In the bar of 200 this box covers 60 to 140, clear of the buttons, which take 3 to 43 and
    // 157 to 197.
    const QRectF number(bar.center().x() - 40, bar.top() + 5, 80, bar.height() - 10);
    painter.setBrush(QColor(0xE3, 0xF2, 0xFD));
    painter.drawRoundedRect(number, 10, 10);
    painter.setFont(appFont(24));
    painter.setPen(QColor(0x0D, 0x47, 0xA1));
    painter.drawText(number, Qt::AlignCenter, QString::number(m_value));
}

} // namespace dv
