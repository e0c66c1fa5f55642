#pragma once

#include <QtCore/QEasingCurve>

namespace dv {

// A cubic Bézier easing curve through (0, 0), (x1, y1), (x2, y2), (1, 1), as the
// interface's motions are described.
inline QEasingCurve cubicCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

inline QEasingCurve easeInOutCurve()
{
    return cubicCurve(0.42, 0, 0.58, 1);
}
inline QEasingCurve easeOutCurve()
{
    return cubicCurve(0, 0, 0.58, 1);
}
inline QEasingCurve easeInCurve()
{
    return cubicCurve(0.42, 0, 1, 1);
}

} // namespace dv
