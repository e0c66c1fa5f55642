#pragma once

#include "common/pickers/JalaliMonths.h"
#include "common/state/AppEnums.h"

#include <QtCore/QObject>
#include <QtCore/QString>


namespace dv {

// How one day cell of the month grid looks, in order of precedence.
enum class JalaliDayStyle { selected, disabled, today, friday, plain };

JalaliDayStyle jalaliDayStyle(const JalaliDate &day, const JalaliDate &selected, const JalaliDate &today,
                              const JalaliDate &first, const JalaliDate &last);

// The cells of the year view: at least 18, the real years in the middle when there
// are fewer, three to a row.
struct JalaliYearGridModel {
    static constexpr int kMinimumCells = 18;
    static constexpr int kColumns = 3;
    static constexpr int kRowHeight = 52;

    int firstYear = 0;
    int lastYear = 0;

    int yearCount() const { return lastYear - firstYear + 1; }
    int cellCount() const;
    int leadingFillers() const;
    int rowCount() const { return (cellCount() + kColumns - 1) / kColumns; }
    int yearAt(int cell) const { return firstYear - leadingFillers() + cell; }
    bool isEnabled(int cell) const;
    // Where the grid opens, in pixels from the top.
    int initialScrollOffset(int highlightedYear) const;
};

// The behaviour of the Jalali calendar behind its widgets: the view, the displayed
// month and the selection, and what taps and the owner's calls do to them.
class JalaliCalendarPickerState : public QObject {
    Q_OBJECT
public:
    struct Options {
        JalaliDate initialDate;
        JalaliDate firstDate;
        JalaliDate lastDate;
        // Both the view shown first and the kind of calendar: day-capable or year-only.
        PDatePickerMode mode = PDatePickerMode::day;
    };

    explicit JalaliCalendarPickerState(Options options, QObject *parent = nullptr);

    const Options &options() const { return m_options; }
    bool isDayCapable() const { return m_options.mode == PDatePickerMode::day; }
    PDatePickerMode view() const { return m_view; }
    JalaliDate displayedMonth() const { return m_displayedMonth; }
    JalaliDate selectedDate() const { return m_selected; }
    JalaliYearGridModel yearGrid() const { return {m_options.firstDate.year, m_options.lastDate.year}; }

    // Month pages from the first date's month to the last date's month.
    int monthPageCount() const;
    int pageOfMonth(const JalaliDate &date) const;
    JalaliDate monthOfPage(int page) const;
    bool canGoBackFrom(const JalaliDate &month) const;
    bool canGoForwardFrom(const JalaliDate &month) const;
    bool isDayEnabled(const JalaliDate &day) const;

    // Shows the month of the date; a year-only calendar reports the new month.
    void setDisplayedMonth(const JalaliDate &date);
    // Makes a date the selection from outside (the button for today), clamped into
    // the range, and turns the month pager to it.
    void selectDate(const JalaliDate &date);

    // A tap on an enabled day cell.
    void tapDay(const JalaliDate &day);
    // A tap on an enabled year cell.
    void tapYear(int year);
    // A tap on the title of the mode header; a year-only calendar has none.
    void toggleView();
    // Said once, when the calendar is first shown.
    void announceInitialDate();

Q_SIGNALS:
    // The choice changed: a tapped day or year, selectDate(), or the month a
    // year-only calendar shows.
    void changed(const JalaliDate &date);
    void viewChanged();
    void displayedMonthChanged();
    void selectionChanged();
    // Turn the month pager to a page.
    void monthPageRequested(int page);
    // A text for assistive technology.
    void announcement(const QString &text);

private:
    void report(const JalaliDate &date);

    Options m_options;
    PDatePickerMode m_view;
    JalaliDate m_displayedMonth;
    JalaliDate m_selected;
    bool m_announced = false;
};

} // namespace dv
