#pragma once

#include "common/controls/TapArea.h"
#include "common/pickers/PersianTimePickerModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class DayPeriodControlBox;

// A box of the time header that shows the hour or the minute and makes its unit
// the one the dial sets.
class PersianTimeSelectorButton : public TapArea {
    Q_OBJECT
public:
    PersianTimeSelectorButton(PersianTimePickerState *state, TimePickerMode unit, QWidget *parent = nullptr);

    QString text() const;
    bool isCurrentUnit() const;
    QColor shownBackground() const { return m_background; }
    QSize sizeHint() const override { return QSize(96, 80); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle(bool animated);

    QPointer<PersianTimePickerState> m_state;
    TimePickerMode m_unit;
    QColor m_background;
    QVariantAnimation m_fade;
};

// The morning and afternoon halves, "ق.ظ" and "ب.ظ", of a 12-hour clock.
class PersianDayPeriodControl : public QWidget {
    Q_OBJECT
public:
    PersianDayPeriodControl(PersianTimePickerState *state, Qt::Orientation orientation, QWidget *parent = nullptr);

    TapArea *morningHalf() const { return m_halves[0]; }
    TapArea *afternoonHalf() const { return m_halves[1]; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Half;
    QPointer<PersianTimePickerState> m_state;
    Qt::Orientation m_orientation;
    TapArea *m_halves[2];
};

// The header over the dial: the hour and the minute boxes with the separator,
// always laid out left to right, and the period control of a 12-hour clock.
class PersianTimePickerHeader : public QWidget {
    Q_OBJECT
public:
    PersianTimePickerHeader(PersianTimePickerState *state, Qt::Orientation orientation, QWidget *parent = nullptr);

    // The size of the time's digits and the margins around them; the typed input shares them.
    static constexpr double kDisplayMedium = 45; // the theme's medium display style
    static constexpr int kTopSpace = 16;
    static constexpr int kSideSpace = 24;

    PersianTimeSelectorButton *hourControl() const { return m_hour; }
    PersianTimeSelectorButton *minuteControl() const { return m_minute; }
    PersianDayPeriodControl *periodControl() const { return m_period; }
    QString separatorText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF separatorRect() const;

    QPointer<PersianTimePickerState> m_state;
    Qt::Orientation m_orientation;
    PersianTimeSelectorButton *m_hour;
    PersianTimeSelectorButton *m_minute;
    PersianDayPeriodControl *m_period = nullptr;
    DayPeriodControlBox *m_periodBox = nullptr;
};

} // namespace dv
