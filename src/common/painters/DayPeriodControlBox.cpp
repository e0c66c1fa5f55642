/*
 * Wraps one control in a box whose minimum size and hints follow the orientation. A change of
 * orientation and each resize both end in place(), which sets the control's geometry by hand,
 * without a layout.
 */
#include "DayPeriodControlBox.h"

#include <QtGui/QResizeEvent>

namespace dv {

DayPeriodControlBox::DayPeriodControlBox(QWidget *control, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_control(control), m_orientation(orientation)
{
    // The box becomes the control's parent and so deletes it with itself.
    m_control->setParent(this);
    setOrientation(orientation);
}

void DayPeriodControlBox::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    setMinimumSize(minimumBoxSize());
    updateGeometry();
    place();
}

QSize DayPeriodControlBox::minimumBoxSize() const
{
    return m_orientation == Qt::Vertical ? QSize(52, 96) : QSize(0, 48);
}

QSize DayPeriodControlBox::sizeHint() const
{
    if (m_orientation == Qt::Vertical)
        return QSize(52, 96);
    // A widget without a layout or hint of its own reports a width of -1, which is raised to 0
    // here.
    return QSize(std::max(m_control->sizeHint().width(), 0), 48);
}

QSize DayPeriodControlBox::minimumSizeHint() const
{
    return minimumBoxSize();
}

void DayPeriodControlBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// The control keeps its own size and stands centred in the larger box.
void DayPeriodControlBox::place()
{
    // In landscape the width always comes out as the full box width: with a box of 200 and a hint
    // of 120, max gives 200 and min keeps 200.
    const QSize control = m_orientation == Qt::Vertical
        ? QSize(52, 80)
        : QSize(std::min(width(), std::max(m_control->sizeHint().width(), width())), 40);
    m_control->setGeometry(QRect(QPoint((width() - control.width()) / 2, (height() - control.height()) / 2), control));
}

} // namespace dv
