/*
 * Works out a deposit and a rent between two price pairs from the position of a draggable thumb,
 * and draws the panel around it. The slider turns pointer events into press(), drag() and letGo()
 * of the panel; the panel passes them to the conversion, which holds the offset, the drag and the
 * amounts, and then refreshes texts and slider. The travel is known once the slider has been
 * resized, as its resizeEvent() calls layout(). held() goes out with true when a press hits the
 * thumb and with false when that drag ends.
 */
#include "widgets/details/RentDepositConverter.h"

#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/ColorCodes.h"
#include "widgets/details/DetailPairRow.h"
#include "services/files/FileViewModel.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

// Halves away from zero.
double rnd(double value) { return std::round(value); }

// From a toward b by the fraction of their distance.
qint64 toward(qint64 a, qint64 b, double fraction)
{
    // The step is rounded, not the result, so halves go toward b from either side: from 100 to 201
    // by 0.5 the step 50.5 becomes 51 and gives 151, and from 201 to 100 it gives 150.
    const auto step = qint64(rnd(double(std::llabs(b - a)) * fraction));
    return a < b ? a + step : a - step;
}

} // namespace

// Also decides the layout of the details body: where this holds, the price inputs leave the pair
// rows. An archived offer with code 10 fails the test and keeps them there.
bool RentDepositConversion::appliesTo(const FileViewModel &file)
{
    const File &f = file.file();
    return f.tradeType == 2 && file.toggleValue(QStringLiteral("722"), QStringLiteral("condition")) && f.price1
           && f.price2 && f.price3 && f.price4;
}

// A missing price counts as 0. The shown amounts copy m_price1 and m_price2, which works because
// those members are declared, and so initialised, before them.
RentDepositConversion::RentDepositConversion(std::optional<qint64> price1, std::optional<qint64> price2,
                                             std::optional<qint64> price3, std::optional<qint64> price4)
    : m_price1(price1.value_or(0))
    , m_price2(price2.value_or(0))
    , m_price3(price3.value_or(0))
    , m_price4(price4.value_or(0))
    , m_deposit(m_price1)
    , m_rent(m_price2)
{
}

RentDepositConversion::RentDepositConversion(const FileViewModel &file)
    : RentDepositConversion(file.file().price1, file.file().price2, file.file().price3, file.file().price4)
{
}

void RentDepositConversion::layout(double width)
{
    // 150 is the thumb's 120 plus the side space of 15 on both sides. A panel of 450 gives a
    // travel of 300; one narrower than 150 gives 0 and not a negative range, which std::clamp
    // needs.
    m_maximum = std::max(0.0, width - 150);
    m_offset = std::clamp(m_offset, 0.0, m_maximum);
}

bool RentDepositConversion::press(double x, double y)
{
    if (x < m_offset || x > m_offset + kThumbWidth || y < 0 || y > kThumbHeight)
        return false;
    m_dragging = true;
    // Remembers where thumb and pointer were, so that move() shifts the thumb by the pointer's
    // path and it does not jump to the pointer.
    m_dragOffset = m_offset;
    m_dragX = x;
    return true;
}

void RentDepositConversion::move(double x)
{
    if (!m_dragging)
        return;
    // Measured from the start of the drag, not from the last move: pressed at 30 with offset 0, a
    // pointer at 130 gives 100. A pointer that overshoots an end and comes back finds the thumb
    // under the same spot again.
    m_offset = std::clamp(m_dragOffset + (x - m_dragX), 0.0, m_maximum);
    showAt(percentAt(m_offset, m_maximum));
}

qint64 RentDepositConversion::percentAt(double offset, double maximum)
{
    // Adding and taking off 60 cancels out; what remains is rounding to whole pixels. With a
    // maximum of 300, an offset of 149.6 counts as 150 and gives 50 percent.
    const double span = rnd(maximum + 60) - 60;
    // A panel too narrow for the thumb to travel has no scale: the first pair stays.
    if (span <= 0)
        return 100;
    return qint64(rnd(100 * (rnd(offset + 60) - 60) / span));
}

void RentDepositConversion::showAt(qint64 percent)
{
    // The share of the way from the first pair to the second, so it runs against the percentage:
    // 100 gives 0 and 25 gives 0.75. With a first price of 500 and a third of 100, 25 percent
    // shows 500 - 300 = 200.
    const double fraction = double(std::min<qint64>(100 - percent, 100)) / 100;
    m_deposit = toward(m_price1, m_price3, fraction);
    m_rent = toward(m_price2, m_price4, fraction);
}

} // namespace dv

// ---- the panel

namespace dv {

// The slider row: a line across the track and the thumb at its offset from the left
// end, whatever the text direction, as the amounts run from the second pair at the
// left to the first at the right.
class ConverterSlider : public QWidget {
public:
    explicit ConverterSlider(RentDepositConverter &panel) : QWidget(&panel), m_panel(panel)
    {
        setFixedHeight(RentDepositConverter::kSliderHeight);
    }

    QRectF thumbRect() const
    {
        const double top = (height() - RentDepositConversion::kThumbHeight) / 2;
        return QRectF(m_panel.m_conversion.offset(), top, RentDepositConversion::kThumbWidth,
                      RentDepositConversion::kThumbHeight);
    }
    double thumbTop() const { return (height() - RentDepositConversion::kThumbHeight) / 2; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The conversion expects the width of the whole panel, so the side margins that the box
        // takes off are added back.
        m_panel.m_conversion.layout(width() + 2 * RentDepositConverter::kSideSpace);
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto &colors = m_panel.m_colors;
        painter.setPen(QPen(colors.track, 3, Qt::SolidLine, Qt::RoundCap));
        // The ends are drawn in by 2 because the round caps of a pen 3 wide reach 1.5 beyond them.
        painter.drawLine(QPointF(2, height() / 2.0), QPointF(width() - 2, height() / 2.0));
        const QRectF thumb = thumbRect();
        // With a thumb 40 high this is 20, half the height, which makes both ends full half
        // circles.
        const double radius = std::min(22.5, thumb.height() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_panel.m_conversion.isDragging() ? colors.held : colors.track);
        painter.drawRoundedRect(thumb, radius, radius);
        painter.setPen(Qt::white);
        painter.setFont(appFont(14));
        painter.drawText(thumb, Qt::AlignCenter, QStringLiteral("<-- بکشـید -->"));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The conversion measures y from the thumb's top edge. In a row of 60 the thumb starts at
        // 10, so a press at y 15 arrives as 5.
        if (event->button() == Qt::LeftButton)
            m_panel.press(event->position() - QPointF(0, thumbTop()));
    }
    // No shift by the thumb's top here, as a drag uses x alone.
    void mouseMoveEvent(QMouseEvent *event) override { m_panel.drag(event->position()); }
    void mouseReleaseEvent(QMouseEvent *) override { m_panel.letGo(); }
    bool event(QEvent *event) override
    {
        // A grab taken away (a window over it, a touch cancelled) ends the drag too.
        if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel)
            m_panel.letGo();
        return QWidget::event(event);
    }

private:
    RentDepositConverter &m_panel;
};

RentDepositConverter::Colors RentDepositConverter::colorsFor(bool dark, const QString &shade200)
{
    if (dark)
        return {QColor(0x60, 0x7D, 0x8B), QColor(0x0D, 0x47, 0xA1)};
    // The first fallback is #90caf9 times 0.7, rounded per channel: 144 * 0.7 = 100.8, and 101 is
    // 0x65.
    return {colorFromHexScaled(shade200, 0.7).value_or(QColor(0x65, 0x8D, 0xAE)),
            colorFromHexScaled(shade200, 0.4).value_or(QColor(0x3A, 0x50, 0x64))};
}

RentDepositConverter::RentDepositConverter(const FileViewModel &file, const QString &locationText, Colors colors,
                                           QColor rowColor, QColor headerColor, QWidget *parent)
    : QWidget(parent), m_conversion(file), m_colors(colors)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The two values start empty; showAmounts() fills them at the end of the constructor.
    m_amounts = new DetailPairRow({QStringLiteral("مبلغ رهن"), {}, QStringLiteral("مبلغ اجاره"), {}}, headerColor,
                                  rowColor, this);
    column->addWidget(m_amounts);
    auto *box = new FilledBox(rowColor, 0, this);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(kSideSpace, 6, kSideSpace, 0);
    inner->setSpacing(0);
    inner->addWidget(new AppText(QStringLiteral("تبدیل رهن و اجاره"), {.size = 18, .bold = true,
                                                                        .align = Qt::AlignCenter}, box));
    m_slider = new ConverterSlider(*this);
    // The slider is created as a child of the panel, whose conversion it reads, and then moved
    // into the box that insets it by the side space.
    m_slider->setParent(box);
    inner->addWidget(m_slider);
    column->addWidget(box);
    if (!locationText.isEmpty()) {
        m_location = new FileLocationBox(locationText, rowColor, this);
        column->addWidget(m_location);
    }
    showAmounts();
}

void RentDepositConverter::press(QPointF at)
{
    if (!m_conversion.press(at.x(), at.y()))
        return;
    m_slider->update();
    Q_EMIT held(true);
}

void RentDepositConverter::drag(QPointF at)
{
    if (!m_conversion.isDragging())
        return;
    m_conversion.move(at.x());
    showAmounts();
    m_slider->update();
}

// A release and a lost mouse grab can both arrive for one drag. The test lets the first of them
// end it, so held(false) goes out once per drag.
void RentDepositConverter::letGo()
{
    if (!m_conversion.isDragging())
        return;
    m_conversion.release();
    m_slider->update();
    Q_EMIT held(false);
}

void RentDepositConverter::showAmounts()
{
    m_amounts->setValues(groupThousands({}, m_conversion.deposit()), groupThousands({}, m_conversion.rent()));
}

} // namespace dv
