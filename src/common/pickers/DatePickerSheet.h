#pragma once

#include "common/pickers/JalaliMonths.h"
#include "common/state/AppEnums.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace dv {

class AppButton;
class AppDialog;
class JalaliCalendarPicker;

// What a screen asks the date picker sheet for.
struct DatePickerSheetOptions {
    QString title = QStringLiteral("انتخاب تاریخ");
    // Milliseconds since 1970-01-01 UTC; none means now.
    std::optional<qint64> initialValue;
    PDatePickerMode mode = PDatePickerMode::day;
};

// The one way a screen asks for a date or a year: the Jalali calendar of 1370/08/01
// to 1408/12/01 in the dialog shell, a button for today in day mode and the confirm
// button "انتخاب". The chosen day comes back, only on confirming, as the milliseconds
// of its local midnight, through selected(). Each use makes a sheet, connects to it
// and shows it once; the sheet then lives as long as its dialog.
class DatePickerSheet : public QObject {
    Q_OBJECT
public:
    static const JalaliDate kFirstDate;
    static const JalaliDate kLastDate;

    using Options = DatePickerSheetOptions;

    explicit DatePickerSheet(Options options = Options());

    // Shows the sheet over the context's window and returns at once; the result
    // arrives through selected(), after the dialog has gone.
    void show(QWidget *context);

    qint64 selection() const { return m_selection; }
    JalaliDate calendarInitialDate() const;
    AppDialog *dialog() const;
    JalaliCalendarPicker *calendar() const;
    // None in year mode.
    AppButton *todayButton() const;
    AppButton *confirmButton() const;

Q_SIGNALS:
    void selected(qint64 millis);

private:
    QWidget *buildBody(QWidget *parent);

    Options m_options;
    qint64 m_selection = 0;
    QPointer<AppDialog> m_dialog;
    QPointer<JalaliCalendarPicker> m_calendar;
    QPointer<AppButton> m_today;
    QPointer<AppButton> m_confirm;
};

} // namespace dv
