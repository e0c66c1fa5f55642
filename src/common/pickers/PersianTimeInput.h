#pragma once

#include "common/pickers/PersianTimePickerModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

class QLabel;

namespace dv {

class AppText;
class DayPeriodControlBox;
class PersianDayPeriodControl;

// One of the two small fields of typed entry: two characters, centred.
class PersianHourMinuteField : public QLineEdit {
    Q_OBJECT
public:
    PersianHourMinuteField(PersianTimePickerState *state, TimePickerMode unit, QWidget *parent = nullptr);

    bool isInError() const { return m_error; }
    void setInError(bool error);
    // The text of the selected time in this field's unit.
    QString unitText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restyle();

    QPointer<PersianTimePickerState> m_state;
    TimePickerMode m_unit;
    bool m_error = false;
};

// Typed entry: the hour and minute fields with their labels, and the period control
// of a 12-hour clock. A valid value replaces its part of the time.
class PersianTimeInput : public QWidget {
    Q_OBJECT
public:
    explicit PersianTimeInput(PersianTimePickerState *state, QWidget *parent = nullptr);

    PersianHourMinuteField *hourField() const { return m_hour; }
    PersianHourMinuteField *minuteField() const { return m_minute; }
    PersianDayPeriodControl *periodControl() const { return m_period; }
    bool showsError() const;
    QString errorText() const;

    // Applies each field's value when it is valid and marks the invalid ones.
    void save();
    bool saveHour();
    bool saveMinute();

    QSize sizeHint() const override { return QSize(328, 190); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool twentyFourHour() const;
    void updateError();

    QPointer<PersianTimePickerState> m_state;
    PersianHourMinuteField *m_hour;
    PersianHourMinuteField *m_minute;
    AppText *m_hourLabel;
    AppText *m_minuteLabel;
    AppText *m_error;
    PersianDayPeriodControl *m_period = nullptr;
    DayPeriodControlBox *m_periodBox = nullptr;
};

} // namespace dv
