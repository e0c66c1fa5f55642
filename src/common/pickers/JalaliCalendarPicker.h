#pragma once

#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QScrollArea;

namespace dv {

class CalendarModeHeader;
class JalaliMonthPager;
class JalaliYearGrid;

// The calendar in which a day or a year of the Jalali calendar is picked. A
// day-capable calendar shows a pager of months and, by its header, a grid of years;
// a year-only calendar shows the years and reports a tapped year at once. Every
// change of the choice is reported by changed() (the state's, passed on).
class JalaliCalendarPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentHeight = 385;

    explicit JalaliCalendarPicker(JalaliCalendarPickerState::Options options, QWidget *parent = nullptr);

    // The owner's handle on the calendar (the sheet's button for today uses it).
    JalaliCalendarPickerState *state() const { return m_state; }
    CalendarModeHeader *modeHeader() const { return m_header; }
    // The view shown: the month pager in the day view, the year grid in the year view.
    JalaliMonthPager *monthPager() const;
    JalaliYearGrid *yearGrid() const;

    QSize sizeHint() const override { return QSize(360, kContentHeight); }

Q_SIGNALS:
    void changed(const JalaliDate &date);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showView();
    void placeChildren();

    JalaliCalendarPickerState *m_state;
    QScrollArea *m_scroll;
    QWidget *m_content;
    CalendarModeHeader *m_header = nullptr;
    QPointer<JalaliMonthPager> m_pager;
    QPointer<JalaliYearGrid> m_years;
};

} // namespace dv
