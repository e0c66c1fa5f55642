/*
 * Holds the rules of the calendar apart from its widgets: how a day looks, how the year grid is
 * laid out, and how view, displayed month and selection change. Taps and outside calls change the
 * state's fields, and signals then tell the widgets what to refresh. Choices reach the owner
 * through report(). The displayed month and the selection are separate: browsing months or years
 * leaves m_selected as it is.
 */
#include "common/pickers/JalaliCalendarModel.h"

#include <algorithm>

namespace dv {

// The first match wins: a selected day outside the range still looks selected, and a Friday that
// is today looks like today.
JalaliDayStyle jalaliDayStyle(const JalaliDate &day, const JalaliDate &selected, const JalaliDate &today,
                              const JalaliDate &first, const JalaliDate &last)
{
    if (day == selected)
        return JalaliDayStyle::selected;
    if (day < first || day > last)
        return JalaliDayStyle::disabled;
    if (day == today)
        return JalaliDayStyle::today;
    if (jalaliWeekdayIndex(day) == 6)
        return JalaliDayStyle::friday;
    return JalaliDayStyle::plain;
}

int JalaliYearGridModel::cellCount() const
{
    return std::max(yearCount(), kMinimumCells);
}

// Five years from 1400 to 1404 give (18 - 5) / 2 = 6 fillers before them and 7 after. yearAt(0) is
// then 1394, and only cells 6 to 10 are enabled.
int JalaliYearGridModel::leadingFillers() const
{
    return yearCount() < kMinimumCells ? (kMinimumCells - yearCount()) / 2 : 0;
}

bool JalaliYearGridModel::isEnabled(int cell) const
{
    const int year = yearAt(cell);
    return year >= firstYear && year <= lastYear;
}

// Leaves two rows above the highlighted one. With 1370 first, 1404 gives (34 / 3 - 2) * 52 = 468,
// while 1374 gives -52 and so 0. The lower end of the grid is not limited here.
int JalaliYearGridModel::initialScrollOffset(int highlightedYear) const
{
    if (yearCount() < kMinimumCells)
        return 0;
    // Integer division truncating toward zero, then never above the top.
    return std::max(0, ((highlightedYear - firstYear) / kColumns - 2) * kRowHeight);
}

// The options are moved first, so the other members must read m_options, not the emptied
// parameter. This relies on m_options being declared before them.
JalaliCalendarPickerState::JalaliCalendarPickerState(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_view(m_options.mode),
      m_displayedMonth(jalaliMonthDate(m_options.initialDate)),
      m_selected(m_options.initialDate)
{
}

int JalaliCalendarPickerState::monthPageCount() const
{
    // Both end months count: 1370/8 to 1408/12 are 460 months apart and make 461 pages, numbered
    // from 0.
    return jalaliMonthsBetween(m_options.firstDate, m_options.lastDate) + 1;
}

int JalaliCalendarPickerState::pageOfMonth(const JalaliDate &date) const
{
    return jalaliMonthsBetween(m_options.firstDate, date);
}

JalaliDate JalaliCalendarPickerState::monthOfPage(int page) const
{
    return addJalaliMonths(jalaliMonthDate(m_options.firstDate), page);
}

bool JalaliCalendarPickerState::canGoBackFrom(const JalaliDate &month) const
{
    // Compares whole months, so the day within the month plays no part.
    return jalaliMonthDate(month) > jalaliMonthDate(m_options.firstDate);
}

bool JalaliCalendarPickerState::canGoForwardFrom(const JalaliDate &month) const
{
    return jalaliMonthDate(month) < jalaliMonthDate(m_options.lastDate);
}

bool JalaliCalendarPickerState::isDayEnabled(const JalaliDate &day) const
{
    return day >= m_options.firstDate && day <= m_options.lastDate;
}

void JalaliCalendarPickerState::setDisplayedMonth(const JalaliDate &date)
{
    // Returning early for the same month keeps a pager that reports back its own page from setting
    // off the signals again.
    if (date.year == m_displayedMonth.year && date.month == m_displayedMonth.month)
        return;
    m_displayedMonth = jalaliMonthDate(date);
    Q_EMIT displayedMonthChanged();
    if (!isDayCapable())
        report(m_displayedMonth);
}

// Handlers of the month signals still see the old selection, which changes just before
// selectionChanged. The page is requested even if the month stays the same. A year-only calendar
// may report twice, first the month and then the date, so the last report counts.
void JalaliCalendarPickerState::selectDate(const JalaliDate &date)
{
    const JalaliDate clamped = clampJalaliDate(date, m_options.firstDate, m_options.lastDate);
    setDisplayedMonth(clamped);
    Q_EMIT monthPageRequested(pageOfMonth(clamped));
    m_selected = clamped;
    Q_EMIT selectionChanged();
    report(clamped);
}

void JalaliCalendarPickerState::tapDay(const JalaliDate &day)
{
    if (!isDayEnabled(day))
        return;
    m_selected = day;
    Q_EMIT selectionChanged();
    report(day);
}

void JalaliCalendarPickerState::tapYear(int year)
{
    if (year < m_options.firstDate.year || year > m_options.lastDate.year)
        return;
    const JalaliDate date =
        clampJalaliDate({year, m_displayedMonth.month, 1}, m_options.firstDate, m_options.lastDate);
    // The month first, so that the day view opens on it.
    setDisplayedMonth(date);
    if (isDayCapable() && m_view != PDatePickerMode::day) {
        m_view = PDatePickerMode::day;
        Q_EMIT viewChanged();
    }
}

void JalaliCalendarPickerState::toggleView()
{
    if (!isDayCapable())
        return;
    m_view = m_view == PDatePickerMode::day ? PDatePickerMode::year : PDatePickerMode::day;
    Q_EMIT viewChanged();
    // The view has already switched, so the text fits the new one: the selected month's title for
    // days, or the selected year's last two digits for years, 1404 being said as 04.
    if (m_view == PDatePickerMode::day)
        Q_EMIT announcement(jalaliMonthYearTitle(m_selected));
    else
        Q_EMIT announcement(QStringLiteral("%1").arg(m_selected.year % 100, 2, 10, QLatin1Char('0')));
}

void JalaliCalendarPickerState::announceInitialDate()
{
    if (m_announced)
        return;
    // Set before the signal, so that a handler calling back in cannot cause a second announcement.
    m_announced = true;
    Q_EMIT announcement(jalaliAnnouncedDate(m_selected));
}

void JalaliCalendarPickerState::report(const JalaliDate &date)
{
    Q_EMIT changed(date);
}

} // namespace dv
