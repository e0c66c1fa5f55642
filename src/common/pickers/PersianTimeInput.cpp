/*
 * Lets the user type the hour and minute in two fields, with a period control beside them on a
 * 12-hour clock. Each field is checked when its editing finishes: a valid value is merged into the
 * selected time, and an invalid one leaves that time alone and marks the field. One error line
 * stands in for both captions while either field is marked. The fields are filled once at the
 * start; later time changes reach only their placeholders, so typed text is not overwritten.
 * Layout is done by hand in resizeEvent, and paintEvent draws the separator into the gap left
 * there.
 */
#include "common/pickers/PersianTimeInput.h"
#include "common/theme/ThemeChange.h"

#include "common/painters/DayPeriodControlBox.h"
#include "common/pickers/PersianTimePickerHeader.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

namespace {

constexpr int kFieldHeight = 80;
const QColor kErrorColor(0xB0, 0x00, 0x20); // the theme's error colour

QColor textAt(double opacity)
{
    QColor c = AppPalette::text();
    c.setAlphaF(opacity);
    return c;
}

} // namespace

PersianHourMinuteField::PersianHourMinuteField(PersianTimePickerState *state, TimePickerMode unit, QWidget *parent)
    : QLineEdit(parent), m_state(state), m_unit(unit)
{
    // Two characters are enough for any hour or minute. The length does not limit the value, so
    // the range is checked when saving.
    setMaxLength(2);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setFixedHeight(kFieldHeight);
    setInputMethodHints(Qt::ImhDigitsOnly);
    setFont(appFont(PersianTimePickerHeader::kDisplayMedium));
    setLayoutDirection(Qt::LeftToRight);
    setText(unitText()); // once, when first shown
    // Refreshes the placeholder with the new time; the text in the field stays as typed.
    connect(state, &PersianTimePickerState::timeChanged, this, &PersianHourMinuteField::restyle);
    restyle();
}

bool PersianHourMinuteField::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QLineEdit::event(event);
}

QString PersianHourMinuteField::unitText() const
{
    if (!m_state)
        return QString();
    return m_unit == TimePickerMode::hour ? hourText(m_state->selectedTime(), m_state->format())
                                          : minuteText(m_state->selectedTime());
}

void PersianHourMinuteField::setInError(bool error)
{
    // An unchanged flag needs no repaint.
    if (error == m_error)
        return;
    m_error = error;
    update();
}

void PersianHourMinuteField::restyle()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, textAt(1.0));
    p.setColor(QPalette::PlaceholderText, textAt(0.36));
    // A clear base lets the rounded background drawn in paintEvent show through the line edit.
    p.setColor(QPalette::Base, QColor(0, 0, 0, 0));
    setPalette(p);
    // While not focused the hint shows the current value.
    setPlaceholderText(hasFocus() ? QString() : unitText());
    update();
}

void PersianHourMinuteField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // With the focus gained the placeholder is emptied, and focusOutEvent brings it back with the
    // current value.
    restyle();
}

void PersianHourMinuteField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    restyle();
}

void PersianHourMinuteField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, since a widget can have
        // only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The 1 pixel inset keeps the whole 2 pixel border inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        if (!hasFocus())
            painter.fillPath(shape, textAt(0.12));
        // The error border wins over the focus border, so a marked field stays marked while it is
        // being corrected.
        if (m_error)
            painter.strokePath(shape, QPen(kErrorColor, 2));
        else if (hasFocus())
            painter.strokePath(shape, QPen(MaterialSwatch::blue.primary(), 2));
    }
    QLineEdit::paintEvent(event);
}

PersianTimeInput::PersianTimeInput(PersianTimePickerState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    m_hour = new PersianHourMinuteField(state, TimePickerMode::hour, this);
    m_minute = new PersianHourMinuteField(state, TimePickerMode::minute, this);
    AppTextOptions caption;
    caption.size = 12;
    caption.maxLines = 1;
    caption.overflow = TextOverflow::ellipsis;
    caption.color = PaletteSlot::textSecondary;
    caption.align = Qt::AlignLeft | Qt::AlignTop;
    m_hourLabel = new AppText(QStringLiteral("ساعت"), caption, this);
    m_minuteLabel = new AppText(QStringLiteral("دقیقه"), caption, this);
    AppTextOptions error;
    error.size = 14;
    error.color = kErrorColor;
    m_error = new AppText(QStringLiteral("زمان معتبر نیست."), error, this);
    m_error->hide();
    // Decided once, when the widget is built. On a 24-hour clock there is no period box, and
    // resizeEvent then gives its room to the fields.
    if (!state->usesTwentyFourHourDial()) {
        m_period = new PersianDayPeriodControl(state, Qt::Vertical);
        m_periodBox = new DayPeriodControlBox(m_period, Qt::Vertical, this);
    }
    // Fires on Return and when the field loses the focus, so a value is checked as the user leaves
    // it.
    connect(m_hour, &QLineEdit::editingFinished, this, [this] { saveHour(); });
    connect(m_minute, &QLineEdit::editingFinished, this, [this] { saveMinute(); });
    // A valid two-digit hour moves on to the minute.
    connect(m_hour, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited reports only the user's own edits, so filling the field from code never moves
        // the focus. A single digit such as 9 waits, as does an invalid 45. Moving the focus ends
        // editing in the hour field, which saves it.
        if (text.size() == 2 && parseTypedHour(text, twentyFourHour(), m_state->selectedTime()))
            m_minute->setFocus();
    });
}

bool PersianTimeInput::twentyFourHour() const
{
    // The 24-hour rule holds whenever the clock shown is a 24-hour one, not only
    // when the platform forces it: a Persian clock shows 15, so 15 must be typeable.
    return m_state && (m_state->options().alwaysUse24HourFormat || m_state->usesTwentyFourHourDial());
}

bool PersianTimeInput::saveHour()
{
    if (!m_state)
        return false;
    // The selected time supplies the period on a 12-hour clock: 3 typed after noon becomes 15.
    const auto hour = parseTypedHour(m_hour->text(), twentyFourHour(), m_state->selectedTime());
    // The mark is set or cleared before the early return, so a corrected value also removes an
    // earlier error.
    m_hour->setInError(!hour);
    updateError();
    if (!hour)
        return false;
    // Starts from the current selection so that the minute is kept.
    TimeOfDay time = m_state->selectedTime();
    time.hour = *hour;
    m_state->changeTime(time);
    return true;
}

bool PersianTimeInput::saveMinute()
{
    if (!m_state)
        return false;
    // No period or format is involved here; any integer from 0 to 59 is accepted.
    const auto minute = parseTypedMinute(m_minute->text());
    m_minute->setInError(!minute);
    updateError();
    if (!minute)
        return false;
    TimeOfDay time = m_state->selectedTime();
    time.minute = *minute;
    m_state->changeTime(time);
    return true;
}

void PersianTimeInput::save()
{
    // Both calls run whatever the first returns, so two bad fields are both marked and one good
    // field is still stored.
    saveHour();
    saveMinute();
}

bool PersianTimeInput::showsError() const
{
    // Asks whether the line would show if this widget were shown, so the answer also holds while
    // the widget itself is hidden.
    return m_error->isVisibleTo(this);
}

QString PersianTimeInput::errorText() const
{
    return m_error->text();
}

void PersianTimeInput::updateError()
{
    // The line depends on both fields, so correcting one leaves it up while the other is still
    // wrong. It takes the captions' place below the fields, which is why they are hidden.
    const bool error = m_hour->isInError() || m_minute->isInError();
    m_error->setVisible(error);
    m_hourLabel->setVisible(!error);
    m_minuteLabel->setVisible(!error);
}

void PersianTimeInput::resizeEvent(QResizeEvent *)
{
    const QFontMetricsF metrics(appFont(PersianTimePickerHeader::kDisplayMedium));
    // The gap is the separator's width rounded up, with 12 pixels to spare.
    const int separator = int(std::ceil(metrics.horizontalAdvance(timeSeparator(m_state->format())))) + 12;
    const int side = PersianTimePickerHeader::kSideSpace;
    // The height adds up to 116: 8 above the fields, 80 for them, 8 below and 20 for the captions.
    QRect row(side, PersianTimePickerHeader::kTopSpace + 16, width() - 2 * side, kFieldHeight + 8 + 8 + 20);
    if (m_periodBox) {
        const QSize box = m_periodBox->sizeHint();
        const bool first = periodComesFirst(m_state->format());
        // QRect::right() is one less than left plus width, hence the + 1 to bring the box flush
        // with the right edge.
        m_periodBox->setGeometry(first ? row.left() : row.right() + 1 - box.width(), row.top(), box.width(),
                                 box.height());
        // The row gives up the box's width and a gap of 12 on the side where the box stands.
        if (first)
            row.setLeft(row.left() + box.width() + 12);
        else
            row.setRight(row.right() - box.width() - 12);
    }
    // Left to right: the hour, the separator, the minute.
    const int column = (row.width() - separator) / 2;
    const int fieldTop = row.top() + 8;
    m_hour->setGeometry(row.left(), fieldTop, column, kFieldHeight);
    // The minute is placed from the right edge, so an odd pixel goes into the gap. A row of 300
    // from x 0 with a separator of 30 gives columns of 135, the hour from 0 and the minute from
    // 165.
    m_minute->setGeometry(row.right() + 1 - column, fieldTop, column, kFieldHeight);
    m_hourLabel->setGeometry(row.left(), fieldTop + kFieldHeight + 8, column, 20);
    m_minuteLabel->setGeometry(row.right() + 1 - column, fieldTop + kFieldHeight + 8, column, 20);
    m_error->setGeometry(side, fieldTop + kFieldHeight + 8, width() - 2 * side, 22);
}

void PersianTimeInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(appFont(PersianTimePickerHeader::kDisplayMedium));
    painter.setPen(AppPalette::textSecondary());
    const QRect hour = m_hour->geometry();
    const QRect minute = m_minute->geometry();
    // The rectangle spans exactly the gap between the fields: with the hour ending at 134 and the
    // minute starting at 165 it is 30 wide. It starts 8 lower than the fields at the same height,
    // so the separator sits 8 below their centre.
    painter.drawText(QRect(hour.right() + 1, hour.top() + 8, minute.left() - hour.right() - 1, kFieldHeight),
                     Qt::AlignCenter, timeSeparator(m_state->format()));
}

} // namespace dv
