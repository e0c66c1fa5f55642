#pragma once

#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class AppIconButton;
class JalaliDayGrid;

// The day view: the month navigation row, the weekday band and one page of days
// per month of the calendar's range. Pages turn by the buttons, by a horizontal
// drag, or when the calendar selects a date from outside.
class JalaliMonthPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNavigationHeight = 65;

    explicit JalaliMonthPager(JalaliCalendarPickerState *state, QWidget *parent = nullptr);

    JalaliDate currentMonth() const { return m_current; }
    JalaliDate previousMonth() const { return addJalaliMonths(m_current, -1); }
    JalaliDate nextMonth() const { return addJalaliMonths(m_current, 1); }
    int currentPage() const { return m_page; }

    // Turns to a page: 200 ms with an ease curve from the buttons, at constant speed
    // for a date chosen from outside; at once when not animated.
    void goToPage(int page, bool buttonCurve = true, bool animated = true);
    void goToPreviousMonth();
    void goToNextMonth();

    AppIconButton *previousButton() const { return m_previous; }
    AppIconButton *nextButton() const { return m_next; }
    JalaliDayGrid *currentGrid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect pageArea() const;
    void pageBecameCurrent(int page);
    void updateButtons();
    void placeGrids(double offset);
    bool dragStep(QMouseEvent *event);

    QPointer<JalaliCalendarPickerState> m_state;
    JalaliDate m_current;
    int m_page = 0;
    AppIconButton *m_previous = nullptr;
    AppIconButton *m_next = nullptr;
    QWidget *m_weekdays = nullptr;
    JalaliDayGrid *m_grid = nullptr;
    JalaliDayGrid *m_leaving = nullptr;
    int m_direction = 0;
    QVariantAnimation m_turn;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace dv
