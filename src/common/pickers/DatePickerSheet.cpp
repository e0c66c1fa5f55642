/*
 * Runs one date choice in a dialog and hands the result back as milliseconds. show() first settles
 * m_selection, then presents the dialog, whose body comes from buildBody(). Each change in the
 * calendar overwrites m_selection, and the confirm button closes the dialog with it. Only that
 * value, arriving through the dialog's finished signal, becomes selected(). The widgets are held
 * in QPointers, so the accessors give null before they are built and after they are gone.
 */
#include "common/pickers/DatePickerSheet.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/pickers/JalaliCalendarPicker.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {
constexpr double kWidth = 550;
} // namespace

const JalaliDate DatePickerSheet::kFirstDate{1370, 8, 1};
const JalaliDate DatePickerSheet::kLastDate{1408, 12, 1};

DatePickerSheet::DatePickerSheet(Options options) : m_options(std::move(options)) {}

AppDialog *DatePickerSheet::dialog() const
{
    return m_dialog;
}

JalaliCalendarPicker *DatePickerSheet::calendar() const
{
    return m_calendar;
}

AppButton *DatePickerSheet::todayButton() const
{
    return m_today;
}

AppButton *DatePickerSheet::confirmButton() const
{
    return m_confirm;
}

// Without an initial value this reads the clock on each call, so the answer can change at
// midnight.
JalaliDate DatePickerSheet::calendarInitialDate() const
{
    const qint64 moment = m_options.initialValue.value_or(QDateTime::currentMSecsSinceEpoch());
    // A typed-in value outside the calendar's years shows the nearest end of it.
    return clampJalaliDate(jalaliDateOfMillis(moment), kFirstDate, kLastDate);
}

// Create the sheet with new: from here on the dialog is its parent and deletes it. Connect to
// selected() before the dialog can be confirmed.
void DatePickerSheet::show(QWidget *context)
{
    // Confirming without a tap gives what the calendar shows selected: the initial
    // value when one was given (its nearest end when it lies outside the years),
    // otherwise the moment of showing.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_options.initialValue) {
        const JalaliDate given = jalaliDateOfMillis(*m_options.initialValue);
        // A value inside the range keeps its time of day if nothing is tapped. A value on
        // 1408/12/15 is clamped to 1408/12/1, no longer equals the given day, and becomes the
        // local midnight of that last day.
        m_selection = given == calendarInitialDate() ? *m_options.initialValue
                                                     : jalaliLocalMidnightMillis(calendarInitialDate());
    } else {
        m_selection = now;
    }

    AppDialogOptions dialog;
    dialog.width = kWidth;
    dialog.title = m_options.title;
    dialog.icon = HeaderIcon{AppIcon::mdi(QStringLiteral("calendar")), 22, PaletteSlot::accent};
    dialog.showClose = true;
    dialog.showSearch = false;
    dialog.barrierDismissible = true;
    dialog.body = [this](QWidget *parent, const Redraw &) { return buildBody(parent); };
    m_dialog = AppDialog::present(dialog, context);
    // The sheet lives as long as its dialog.
    setParent(m_dialog);
    connect(m_dialog, &AppDialog::finished, this, [this](const QVariant &result) {
        // Only the confirm button closes with a value; the close button and a tap
        // outside deliver nothing.
        if (result.isValid())
            Q_EMIT selected(result.toLongLong());
    });
}

// Builds the column from top to bottom: today button, calendar, confirm button. In year mode the
// first is left out and m_today stays null.
QWidget *DatePickerSheet::buildBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);

    if (m_options.mode == PDatePickerMode::day) {
        AppButton::Options today;
        today.width = 200;
        today.height = 50;
        today.label = QStringLiteral("امروز");
        m_today = new AppButton(today, body);
        connect(m_today, &TapArea::tapped, this, [this] {
            // selectDate() clamps today into the range, turns the pager to its month and reports
            // the date even when it was already selected.
            if (m_calendar)
                m_calendar->state()->selectDate(jalaliToday());
        });
        column->addWidget(m_today, 0, Qt::AlignHCenter);
        column->addSpacing(5);
    }

    JalaliCalendarPickerState::Options calendar;
    // The calendar state takes its initial date as given, without clamping, so it has to lie
    // within the range already.
    calendar.initialDate = calendarInitialDate();
    calendar.firstDate = kFirstDate;
    calendar.lastDate = kLastDate;
    calendar.mode = m_options.mode;
    m_calendar = new JalaliCalendarPicker(calendar, body);
    // From the first reported change on, the time of day of the initial value is lost and the
    // selection is a local midnight.
    connect(m_calendar, &JalaliCalendarPicker::changed, this,
            [this](const JalaliDate &date) { m_selection = jalaliLocalMidnightMillis(date); });
    m_calendar->setFixedSize(int(kWidth), 370);
    column->addWidget(m_calendar, 0, Qt::AlignHCenter);

    column->addSpacing(10);
    AppButton::Options confirm;
    confirm.width = kWidth;
    confirm.height = 55;
    confirm.label = QStringLiteral("انتخاب");
    m_confirm = new AppButton(confirm, body);
    connect(m_confirm, &TapArea::tapped, this, [this] {
        // The variant is valid even for a selection of 0, the start of 1970, so the finished
        // handler still tells it from a dismissal. The explicit type matches toLongLong() there.
        if (m_dialog)
            m_dialog->close(QVariant::fromValue<qint64>(m_selection));
    });
    column->addWidget(m_confirm, 0, Qt::AlignHCenter);
    return body;
}

} // namespace dv
