/*
 * Lets the user choose a start and an end time on four wheels inside a dialog. A wheel holds a
 * list and a clamped index, and its mouse, scroll and key input all go through step. The body sets
 * its wheels from the picker's stored texts, and submit turns their indexes back into text for the
 * callback. The picker is shared by the dialog's body builder and the body, so it lives as long as
 * either holds it.
 */
#include "files/details/TimeRangePicker.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/ModalRoute.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "widgets/form/FormCardFrame.h"
#include "files/details/VisitHours.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// TimeWheel

TimeWheel::TimeWheel(QStringList items, int index, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_index(std::clamp(index, 0, std::max(0, int(m_items.size()) - 1)))
{
    // Strong focus lets a click or Tab give the wheel the arrow keys. The index is already
    // clamped; an empty list leaves it at 0, for which chosen() returns an empty text.
    setFixedHeight(kHeight);
    setMinimumWidth(60);
    setFocusPolicy(Qt::StrongFocus);
}

void TimeWheel::step(int steps)
{
    const int next = std::clamp(m_index + steps, 0, std::max(0, int(m_items.size()) - 1));
    // At either end the clamped index stays the same, so there is neither a repaint nor a signal:
    // listeners hear of real changes only.
    if (next == m_index)
        return;
    m_index = next;
    update();
    Q_EMIT changed(m_index);
}

void TimeWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the fixed height of 180 a row is 60 high and the lines lie at 60 and 120.
    // mouseReleaseEvent splits the wheel into the same thirds.
    const double row = height() / 3.0;
    painter.setPen(QPen(AppPalette::hint(), 1));
    painter.drawLine(QPointF(4, row), QPointF(width() - 4, row));
    painter.drawLine(QPointF(4, 2 * row), QPointF(width() - 4, 2 * row));
    QFont font(u"IranBakhFarsi"_s);
    for (int offset = -1; offset <= 1; ++offset) {
        const int i = m_index + offset;
        // At the first or last item the missing neighbour leaves its row blank.
        if (i < 0 || i >= m_items.size())
            continue;
        font.setPixelSize(offset == 0 ? 26 : 20);
        font.setBold(offset == 0);
        painter.setFont(font);
        painter.setPen(offset == 0 ? AppPalette::text() : AppPalette::hint());
        painter.drawText(QRectF(0, row * (offset + 1), width(), row), Qt::AlignCenter, m_items.at(i));
    }
}

void TimeWheel::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the delta is used, so one event moves one row however large it is. A
    // positive delta goes to the earlier item.
    const int delta = event->angleDelta().y();
    if (delta != 0)
        step(delta > 0 ? -1 : 1);
    // Accepted even at the ends, so that a scrolling parent doesn't move instead.
    event->accept();
}

void TimeWheel::mouseReleaseEvent(QMouseEvent *event)
{
    const double row = height() / 3.0;
    if (event->position().y() < row)
        step(-1);
    else if (event->position().y() > 2 * row)
        step(1);
}

void TimeWheel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        step(-1);
    else if (event->key() == Qt::Key_Down)
        step(1);
    else
        QWidget::keyPressEvent(event);
}

// TimeRangePicker

QStringList TimeRangePicker::hourItems(int firstHour, int lastHour)
{
    // Item i stands for firstHour + i, which submit relies on. A last hour below the first gives
    // an empty list.
    QStringList items;
    for (int hour = firstHour; hour <= lastHour; ++hour)
        items.append(hourLabel(hour));
    return items;
}

// The order must match the minute indexes that rangeTimeOf returns, where "30" is 2.
QStringList TimeRangePicker::minuteItems() { return {u"00"_s, u"15"_s, u"30"_s, u"45"_s}; }

AppDialog *TimeRangePicker::show(const std::shared_ptr<TimeRangePicker> &picker, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب بازه زمانی"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"clockOutline"_s), 22, PaletteSlot::accent};
    options.barrierDismissible = true;
    options.body = [picker](QWidget *parent, const Redraw &) -> QWidget * { return new TimeRangePickerBody(picker, parent); };
    return AppDialog::present(options, context);
}

// TimeRangePickerBody

TimeRangePickerBody::TimeRangePickerBody(std::shared_ptr<TimeRangePicker> picker, QWidget *parent)
    : QWidget(parent), m_picker(std::move(picker))
{
    const QStringList hours = TimeRangePicker::hourItems(m_picker->firstHour, m_picker->lastHour);
    const int first = m_picker->firstHour;
    const int last = m_picker->lastHour;
    const RangeTime from = rangeTimeOf(m_picker->from, first, last, m_picker->defaultFrom);
    const RangeTime to = rangeTimeOf(m_picker->to, first, last, m_picker->defaultTo);
    m_fromHour = new TimeWheel(hours, from.hourIndex, this);
    m_fromMinute = new TimeWheel(TimeRangePicker::minuteItems(), from.minuteIndex, this);
    m_toHour = new TimeWheel(hours, to.hourIndex, this);
    m_toMinute = new TimeWheel(TimeRangePicker::minuteItems(), to.minuteIndex, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    cards->addWidget(endCard(u"از ساعت"_s, m_fromHour, m_fromMinute), 1);
    cards->addWidget(endCard(u"تا ساعت"_s, m_toHour, m_toMinute), 1);
    column->addLayout(cards);
    column->addSpacing(10);
    m_submit = new AppButton({.height = 45, .label = u"ثبت"_s, .radii = CornerRadii::all(22.5)}, this);
    connect(m_submit, &TapArea::tapped, this, [this] { submit(); });
    column->addWidget(m_submit);
}

QWidget *TimeRangePickerBody::endCard(const QString &title, TimeWheel *hour, TimeWheel *minute)
{
    auto *card = new FormCardFrame(this, 10, 10);
    card->column()->addWidget(new AppText(title, {.size = 20, .align = Qt::AlignCenter}, card));
    // Hours then minutes from left to right, whatever the page's direction.
    auto *wheels = new QWidget(card);
    wheels->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(wheels);
    row->setContentsMargins(0, 0, 0, 0);
    hour->setParent(wheels);
    minute->setParent(wheels);
    row->addWidget(hour, 1);
    row->addWidget(new AppText(u" : "_s, {.size = 24, .bold = true, .align = Qt::AlignCenter}, wheels));
    row->addWidget(minute, 1);
    card->column()->addWidget(wheels);
    return card;
}

void TimeRangePickerBody::submit()
{
    // The local share keeps the picker and its callback alive should closing destroy this body.
    // The wheels are read before closing for the same reason: with firstHour 8, hour index 3 and
    // minute index 2 give "11:30".
    const auto picker = m_picker;
    const QString from = hourLabel(picker->firstHour + m_fromHour->index()) + u':' + m_fromMinute->chosen();
    const QString to = hourLabel(picker->firstHour + m_toHour->index()) + u':' + m_toMinute->chosen();
    ModalRoute::popAbove(this);
    if (picker->onChosen)
        picker->onChosen(from, to);
}

} // namespace dv
