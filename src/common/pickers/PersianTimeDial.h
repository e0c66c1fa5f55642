#pragma once

#include "common/painters/Painters.h"
#include "common/pickers/PersianTimePickerModel.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

// The clock dial of the time picker: twelve labels, a hand that is dragged or
// tapped. A tap snaps minutes to fives; with the hours set, the dial moves on to
// the minutes.
class PersianTimeDial : public QWidget {
    Q_OBJECT
public:
    explicit PersianTimeDial(PersianTimePickerState *state, QWidget *parent = nullptr);

    double handAngle() const { return m_angle; }
    bool isDragging() const { return m_dragging; }
    // Where the hand points for a time, in widget coordinates.
    QPointF pointForTime(const TimeOfDay &time, TimePickerMode mode) const;
    double radius() const;

    QSize sizeHint() const override { return QSize(256, 256); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF centre() const;
    void followPointer(QPointF position);
    void tapAt(QPointF position);
    void animateTo(double target);
    DialLabels labels(const QColor &color) const;

    QPointer<PersianTimePickerState> m_state;
    double m_angle = 0;
    bool m_dragging = false;
    std::optional<QPointF> m_pressAt;
    QVariantAnimation m_hand;
};

} // namespace dv
