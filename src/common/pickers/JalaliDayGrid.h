#pragma once

#include "common/pickers/JalaliCalendarModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

// Seven equal columns over the width, Saturday on the start side (rightmost right
// to left); rows a sixth of the height, at most 55.
struct JalaliDayGridLayout {
    QRectF area;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    double rowHeight = 55;

    static constexpr double kMaxRowHeight = 55;
    static JalaliDayGridLayout forArea(const QRectF &area, Qt::LayoutDirection direction);
    double columnWidth() const { return area.width() / 7; }
    QRectF cell(int row, int weekday) const;
};

// The band of narrow weekday names above the day grid.
class JalaliWeekdayHeader : public QWidget {
    Q_OBJECT
public:
    explicit JalaliWeekdayHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(7 * 40 + 16, int(JalaliDayGridLayout::kMaxRowHeight)); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One month of days. Days outside the calendar's range are disabled; a tap on an
// enabled day goes to the calendar's state.
class JalaliDayGrid : public QWidget {
    Q_OBJECT
public:
    JalaliDayGrid(JalaliCalendarPickerState *state, JalaliDate month, QWidget *parent = nullptr);

    JalaliDate month() const { return m_month; }
    // The cell of a day of this month, in widget coordinates.
    QRectF dayRect(int day) const;
    // The day under a point, when it is a day of this month.
    std::optional<JalaliDate> dayAt(QPointF point) const;
    // What assistive technology reads for a day cell.
    QString accessibilityLabel(const JalaliDate &day) const;
    double selectedScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    JalaliDayGridLayout gridLayout() const;
    void popSelection();

    QPointer<JalaliCalendarPickerState> m_state;
    JalaliDate m_month;
    std::optional<JalaliDate> m_popped;
    double m_scale = 1.0;
    QVariantAnimation m_pop;
};

} // namespace dv
