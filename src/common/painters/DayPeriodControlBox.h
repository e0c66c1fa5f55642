#pragma once

#include <QtWidgets/QWidget>

namespace dv {

// Holds the time picker's morning/afternoon control and gives it its minimum
// touch size: a 52 × 80 column in portrait (at least 52 × 96), a 40-high row in
// landscape (at least 0 × 48).
class DayPeriodControlBox : public QWidget {
    Q_OBJECT
public:
    DayPeriodControlBox(QWidget *control, Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    QSize minimumBoxSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_control;
    Qt::Orientation m_orientation;
};

} // namespace dv
