/*
 * Draws and lays out the hour and minute boxes, the separator between them and the two day-period
 * halves. The boxes and halves keep no copy of the time or mode: a tap calls the shared
 * PersianTimePickerState, and its modeChanged or timeChanged signal then restyles or repaints
 * them. Each one stores only the background it shows now, so that a 200 ms fade can start from it.
 * The header paints just the separator, in the gap that its resizeEvent() leaves between the
 * boxes.
 */
#include "common/geometry/Placement.h"
#include "common/pickers/PersianTimePickerHeader.h"
#include "common/theme/ThemeChange.h"

#include "common/painters/DayPeriodControlBox.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

namespace {

constexpr double kBoxText = 18;
constexpr int kRowHeight = 96;
constexpr int kPeriodGap = 12;

QColor unitBackground(bool current)
{
    return current ? AppPalette::tint() : AppPalette::fieldBackground();
}

} // namespace

PersianTimeSelectorButton::PersianTimeSelectorButton(PersianTimePickerState *state, TimePickerMode unit,
                                                     QWidget *parent)
    : TapArea(parent), m_state(state), m_unit(unit)
{
    // Only the state is changed here. Its modeChanged signal reaches both boxes, so the old one
    // fades out while the new one fades in.
    connect(this, &TapArea::tapped, this, [this] {
        if (m_state && m_state->mode() != m_unit)
            m_state->changeMode(m_unit);
    });
    m_fade.setDuration(200);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_background = v.value<QColor>();
        update();
    });
    connect(state, &PersianTimePickerState::modeChanged, this, [this] { restyle(true); });
    connect(state, &PersianTimePickerState::timeChanged, this, qOverload<>(&QWidget::update));
    restyle(false);
}

// The stored background comes from the old palette, so a theme change picks it again, without a
// fade.
bool PersianTimeSelectorButton::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle(false);
    return TapArea::event(event);
}

bool PersianTimeSelectorButton::isCurrentUnit() const
{
    return m_state && m_state->mode() == m_unit;
}

// Reads the state on each call, so the update() tied to timeChanged is enough to show a new time.
// The text is empty once the state is gone.
QString PersianTimeSelectorButton::text() const
{
    if (!m_state)
        return QString();
    return m_unit == TimePickerMode::hour ? hourText(m_state->selectedTime(), m_state->format())
                                          : minuteText(m_state->selectedTime());
}

// Fades from the colour shown now, which may be halfway through an earlier fade, so quick switches
// don't flash. The first call, from the constructor, finds no valid colour yet and sets the target
// directly.
void PersianTimeSelectorButton::restyle(bool animated)
{
    const QColor target = unitBackground(isCurrentUnit());
    m_fade.stop();
    if (animated && m_background.isValid()) {
        m_fade.setStartValue(m_background);
        m_fade.setEndValue(target);
        m_fade.start();
    } else {
        m_background = target;
        update();
    }
}

void PersianTimeSelectorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    // Background first, then the ink in the same rounded shape, then the text, which stays
    // readable on top.
    painter.fillPath(shape, m_background);
    paintInk(painter, shape);
    painter.setFont(appFont(kBoxText));
    painter.setPen(AppPalette::textSecondary());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// One half of the period control. It is nested so that it can reach the control's private m_state,
// and outside code sees it only as a TapArea.
class PersianDayPeriodControl::Half : public TapArea {
public:
    Half(PersianDayPeriodControl *control, bool afterNoon) : TapArea(control), m_control(control), m_afterNoon(afterNoon)
    {
        setText(afterNoon ? QStringLiteral("ب.ظ") : QStringLiteral("ق.ظ"));
        // A tap on the half already selected is dropped by selectPeriod().
        connect(this, &TapArea::tapped, this, [this] {
            if (m_control->m_state)
                m_control->m_state->selectPeriod(m_afterNoon);
        });
        m_fade.setDuration(200);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_background = v.value<QColor>();
            update();
        });
        // Needs the control's m_state to be set already, which its initialiser list does before
        // the halves are built. The signal also comes for a change within the same period; the
        // fade then runs between equal colours and shows nothing.
        connect(control->m_state, &PersianTimePickerState::timeChanged, this, [this] { restyle(true); });
        restyle(false);
    }

    // With the state gone neither half counts as selected.
    bool isSelectedHalf() const
    {
        return m_control->m_state && m_control->m_state->selectedTime().isAfterNoon() == m_afterNoon;
    }

protected:
    bool event(QEvent *event) override
    {
        if (isThemeChange(event))
            restyle(false);
        return TapArea::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), m_background);
        paintInk(painter, [this] {
            QPainterPath p;
            p.addRect(QRectF(rect()));
            return p;
        }());
        painter.setFont(appFont(kBoxText));
        painter.setPen(AppPalette::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    void restyle(bool animated)
    {
        const QColor target = isSelectedHalf() ? AppPalette::tint() : QColor(0, 0, 0, 0);
        m_fade.stop();
        if (animated && m_background.isValid()) {
            m_fade.setStartValue(m_background);
            m_fade.setEndValue(target);
            m_fade.start();
        } else {
            m_background = target;
            update();
        }
    }

    PersianDayPeriodControl *m_control;
    bool m_afterNoon;
    QColor m_background;
    QVariantAnimation m_fade;
};

PersianDayPeriodControl::PersianDayPeriodControl(PersianTimePickerState *state, Qt::Orientation orientation,
                                                 QWidget *parent)
    : QWidget(parent), m_state(state), m_orientation(orientation)
{
    // The order is fixed: morningHalf() returns index 0 and afternoonHalf() index 1.
    m_halves[0] = new Half(this, false);
    m_halves[1] = new Half(this, true);
}

QSize PersianDayPeriodControl::sizeHint() const
{
    return m_orientation == Qt::Vertical ? QSize(52, 80) : QSize(104, 40);
}

void PersianDayPeriodControl::resizeEvent(QResizeEvent *)
{
    // Before noon on top (or first from the left), after noon below.
    if (m_orientation == Qt::Vertical) {
        // The second half takes the rest, so an odd size leaves no gap: a height of 81 gives 40
        // and 41.
        const int half = height() / 2;
        m_halves[0]->setGeometry(0, 0, width(), half);
        m_halves[1]->setGeometry(0, half, width(), height() - half);
    } else {
        const int half = width() / 2;
        const Placement placement(this);
        m_halves[0]->setGeometry(placement.place(QRect(0, 0, half, height())));
        m_halves[1]->setGeometry(placement.place(QRect(half, 0, width() - half, height())));
    }
}

PersianTimePickerHeader::PersianTimePickerHeader(PersianTimePickerState *state, Qt::Orientation orientation,
                                                 QWidget *parent)
    : QWidget(parent), m_state(state), m_orientation(orientation)
{
    m_hour = new PersianTimeSelectorButton(state, TimePickerMode::hour, this);
    m_minute = new PersianTimeSelectorButton(state, TimePickerMode::minute, this);
    // Decided once, at construction. On a 24-hour clock m_period and m_periodBox stay null, so
    // users of periodControl() must check it.
    if (!state->usesTwentyFourHourDial()) {
        // Portrait stacks the halves in a column, landscape puts them side by side.
        const Qt::Orientation periodLayout = orientation == Qt::Vertical ? Qt::Vertical : Qt::Horizontal;
        m_period = new PersianDayPeriodControl(state, periodLayout);
        m_periodBox = new DayPeriodControlBox(m_period, periodLayout, this);
    }
}

QString PersianTimePickerHeader::separatorText() const
{
    return m_state ? timeSeparator(m_state->format()) : QStringLiteral(":");
}

QRectF PersianTimePickerHeader::separatorRect() const
{
    // QRect::right() is the last pixel inside, hence the +1 and -1. An hour box over 24 to 119 and
    // a minute box from 144 give a separator at 120, 24 wide.
    const QRect hour = m_hour->geometry();
    const QRect minute = m_minute->geometry();
    return QRectF(hour.right() + 1, hour.top(), minute.left() - hour.right() - 1, hour.height());
}

// Takes the period control's share from the row first, then splits what is left. In portrait at
// width 328 the row covers 24 to 303; a period box 52 wide on the right starts at 252, so the row
// ends at 239 and is 216 wide. A separator of 24 then leaves 96 for each box.
void PersianTimePickerHeader::resizeEvent(QResizeEvent *)
{
    const QFontMetricsF metrics(appFont(kDisplayMedium));
    const int separator = int(std::ceil(metrics.horizontalAdvance(separatorText()))) + 12;
    const int top = kTopSpace;
    QRect row(kSideSpace, top, width() - 2 * kSideSpace, kRowHeight);
    QRect period;
    if (m_periodBox) {
        const QSize box = m_periodBox->sizeHint();
        if (m_orientation == Qt::Horizontal) {
            // Landscape stacks the period control under the hour-minute row.
            period = QRect(kSideSpace, row.bottom() + 1 + kPeriodGap, row.width(), box.height());
        } else {
            const bool first = periodComesFirst(m_state->format());
            period = QRect(first ? row.left() : row.right() - box.width() + 1, top + (kRowHeight - box.height()) / 2,
                           box.width(), box.height());
            if (first)
                row.setLeft(period.right() + 1 + kPeriodGap);
            else
                row.setRight(period.left() - 1 - kPeriodGap);
        }
        m_periodBox->setGeometry(period);
    }
    // Left to right whatever the page's direction: hours, separator, minutes.
    const int boxWidth = (row.width() - separator) / 2;
    // Centres the 80 high boxes in the 96 high row, 8 below its top.
    const int boxTop = row.top() + (kRowHeight - 80) / 2;
    m_hour->setGeometry(row.left(), boxTop, boxWidth, 80);
    // Placed from the row's right edge, so a pixel lost in the division widens the separator's gap
    // and not the outer margin.
    m_minute->setGeometry(row.right() + 1 - boxWidth, boxTop, boxWidth, 80);
}

void PersianTimePickerHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(appFont(kDisplayMedium));
    painter.setPen(AppPalette::textSecondary());
    painter.drawText(separatorRect(), Qt::AlignCenter, separatorText());
}

} // namespace dv
