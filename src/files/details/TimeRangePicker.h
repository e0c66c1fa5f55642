#pragma once

#include "common/dialogs/AppDialog.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace dv {

class AppButton;

// A wheel of choices showing three rows; the middle one, between two thin lines, is
// chosen. The mouse wheel, the arrow keys and a tap on an outer row move it by one.
class TimeWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;

    TimeWheel(QStringList items, int index, QWidget *parent = nullptr);
    const QStringList &items() const { return m_items; }
    int index() const { return m_index; }
    QString chosen() const { return m_items.value(m_index); }
    // Moves the choice by steps, stopping at either end.
    void step(int steps);
    QSize sizeHint() const override { return QSize(60, kHeight); }

Q_SIGNALS:
    void changed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_items;
    int m_index;
};

// The choice of a time range, start and end, each an hour from firstHour to lastHour
// and a quarter of it. The end may lie before the start.
struct TimeRangePicker {
    QString from;
    QString to;
    int firstHour = 0;
    int lastHour = 23;
    // Where a wheel opens for a stored text without ":".
    QString defaultFrom;
    QString defaultTo;
    // Both times as "HH:MM".
    std::function<void(const QString &from, const QString &to)> onChosen;

    static QStringList hourItems(int firstHour, int lastHour);
    static QStringList minuteItems();
    static AppDialog *show(const std::shared_ptr<TimeRangePicker> &picker, QWidget *context);
};

// The picker's content: a card of two wheels for each end, then "ثبت".
class TimeRangePickerBody : public QWidget {
    Q_OBJECT
public:
    TimeRangePickerBody(std::shared_ptr<TimeRangePicker> picker, QWidget *parent = nullptr);
    TimeWheel *fromHour() const { return m_fromHour; }
    TimeWheel *fromMinute() const { return m_fromMinute; }
    TimeWheel *toHour() const { return m_toHour; }
    TimeWheel *toMinute() const { return m_toMinute; }
    AppButton *submitButton() const { return m_submit; }

private:
    QWidget *endCard(const QString &title, TimeWheel *hour, TimeWheel *minute);
    void submit();

    std::shared_ptr<TimeRangePicker> m_picker;
    TimeWheel *m_fromHour;
    TimeWheel *m_fromMinute;
    TimeWheel *m_toHour;
    TimeWheel *m_toMinute;
    AppButton *m_submit;
};

} // namespace dv
