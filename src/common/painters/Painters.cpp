/*
 * Draws the ring, dial, pulse, dash and triangle shapes straight onto a QPainter from plain
 * values, keeping no state between calls. PainterView hands each paint() the box size without its
 * overflow margin, and calls shouldRepaint() on the new value with the old one as argument. Each
 * paint() that changes the painter's state restores it before returning. The geometry helpers,
 * such as startCap(), pointAt(), ringRadius() and dashes(), hold the arithmetic apart from the
 * drawing.
 */
#include "Painters.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dv {

namespace {

constexpr double kPi = std::numbers::pi;

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

// A sweep gradient turning clockwise from angle 0 (Qt's conical gradient turns
// the other way, so the stops are mirrored).
QBrush sweepBrush(const QRectF &rect, const QGradientStops &stops)
{
    QConicalGradient gradient(rect.center(), 0);
    QGradientStops mirrored;
    // Walking backwards keeps the mirrored positions ascending: stops at 0 and 0.75 become 0.25
    // and 1. The transparent stop then goes just below 0.25, which gives a hard edge instead of a
    // fade.
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        mirrored.append({1.0 - it->first, it->second});
    // Beyond the last stop the gradient is transparent, not repeated.
    if (!mirrored.isEmpty() && mirrored.front().first > 0)
        mirrored.prepend({std::nextafter(mirrored.front().first, 0.0), Qt::transparent});
    gradient.setStops(mirrored);
    return QBrush(gradient);
}

// Qt measures arc angles counter-clockwise in degrees; ours turn clockwise in radians.
void arcTo(QPainterPath &path, const QRectF &rect, double start, double sweep)
{
    // Moving to the start of the arc first keeps arcTo() from joining it to the origin with a
    // straight line.
    path.arcMoveTo(rect, -degrees(start));
    path.arcTo(rect, -degrees(start), -degrees(sweep));
}

} // namespace

void GradientRingPainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double radius = size.width() / 2;
    if (plain) {
        painter.setPen(QPen(plainColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
        return;
    }
    // The stroke is centred on the box's edge, so half of it falls outside: a ringWidth of 15
    // reaches 7.5 beyond the box, room that the view's overflow margin has to provide.
    painter.setPen(QPen(trackColor, ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);

    const QRectF box(QPointF(0, 0), size);
    const QBrush brush = sweepBrush(box, gradient);
    // The value only chooses between arc and cap; the arc's length comes from sweepAngle alone.
    // NaN fails every comparison, so it needs its own test to reach the arc.
    if (value > 2 || std::isnan(value)) {
        QPainterPath arc;
        arcTo(arc, box, startAngle, sweepAngle);
        painter.setPen(QPen(brush, arcWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawPath(startCap(size));
    }
    painter.restore();
}

QPainterPath GradientRingPainter::startCap(const QSizeF &size) const
{
    // Written as a negation so that NaN also gives an empty path.
    if (!(value < 2))
        return {};
    const double radius = size.width() / 2;
    const QPointF p(size.width() / 2 + radius * std::cos(startAngle), size.height() / 2 + radius * std::sin(startAngle));
    QPainterPath a;
    const QRectF square(p.x() - 1, p.y() - 1, 2, 2);
    a.moveTo(p);
    // From the left point clockwise over the top to the right one: the upper half of a disc of
    // radius 1 around the arc's start.
    a.arcTo(square, -180, -180);
    a.closeSubpath();

    // The second half shape narrows to nothing at value 1, then widens again on the lower side. At
    // 0 it equals the first half and the two cancel out; at 0.5 it is 1 wide and cuts into the
    // upper half; at 1.5 it is 1 wide again and adds to the half disc from below. The cap thus
    // grows from nothing towards a full disc.
    const double e = value < 1 ? 2 - 2 * value : 2 * value - 2;
    const double startDegrees = value < 1 ? 180 : 0;
    QPainterPath b;
    // Around value 1 the ellipse has no width, so b stays empty and the plain upper half remains.
    if (e > 1e-9) {
        const QRectF ellipse(p.x() - e / 2, p.y() - 1, e, 2);
        b.moveTo(p);
        b.arcTo(ellipse, -startDegrees, -180);
        b.closeSubpath();
    }
    // Exclusive or of the two halves.
    return a.subtracted(b).united(b.subtracted(a));
}

// Only the value is compared: a change of colours, widths or angles alone does not ask for a
// repaint. NaN on either side always does.
bool GradientRingPainter::shouldRepaint(const GradientRingPainter &old) const
{
    return old.value != value || std::isnan(old.value) || std::isnan(value);
}

// The minus before the sine makes these angles grow counter-clockwise, with π/2 at the top. In a
// 256 × 256 box the label radius is 128 - 28 = 100, so π/2 gives (128, 28), and a selector disc of
// radius 24 stays 4 inside the dial's edge.
QPointF TimeDialPainter::pointAt(const QSizeF &size, double angle)
{
    const double radius = std::min(size.width(), size.height()) / 2;
    const double labelRadius = radius - 28;
    const QPointF centre(size.width() / 2, size.height() / 2);
    return centre + QPointF(std::cos(angle) * labelRadius, -std::sin(angle) * labelRadius);
}

bool TimeDialPainter::selectorBetweenLabels(double theta, qsizetype labelCount)
{
    if (labelCount <= 0)
        return false;
    const double step = 2 * kPi / static_cast<double>(labelCount);
    // fmod() keeps the sign of theta, so a negative remainder is moved up by one step. With 12
    // labels a step is about 0.524: theta 0.3 lies between two labels, while 0.05 and 0.5 count as
    // on a label.
    double rest = std::fmod(theta, step);
    if (rest < 0)
        rest += step;
    return rest > 0.1 && rest < 0.45;
}

// The order of drawing matters: the disc covers the primary labels, and the selected labels are
// then drawn again inside the disc only. A label half under the disc therefore shows each style on
// its own side of the edge.
void TimeDialPainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double radius = std::min(size.width(), size.height()) / 2;
    const QPointF centre(size.width() / 2, size.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor);
    painter.drawEllipse(centre, radius, radius);

    const auto drawLabels = [&](const DialLabels &labels) {
        if (!labels || labels->isEmpty())
            return;
        const auto n = labels->size();
        for (qsizetype i = 0; i < n; ++i) {
            const auto &label = labels->at(i);
            // Label 0 stands at the top and the others follow clockwise: of 12, label 3 gets angle
            // 0, at the right.
            const double angle = kPi / 2 - static_cast<double>(i) * 2 * kPi / static_cast<double>(n);
            const QPointF at = pointAt(size, angle);
            painter.setFont(label.font);
            painter.setPen(label.color);
            const QFontMetricsF metrics(label.font);
            const QSizeF box(metrics.horizontalAdvance(label.text) + 2, metrics.height());
            painter.drawText(QRectF(at - QPointF(box.width() / 2, box.height() / 2), box), Qt::AlignCenter,
                             label.text);
        }
    };
    drawLabels(primaryLabels);

    const QPointF selector = pointAt(size, theta);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectorColor);
    painter.drawEllipse(centre, 4, 4);
    painter.drawEllipse(selector, 24, 24);
    painter.setPen(QPen(selectorColor, 2));
    painter.drawLine(centre, selector);
    // Without labels the count is 0, for which selectorBetweenLabels() says no and the dot is left
    // out.
    const auto count = primaryLabels ? primaryLabels->size() : 0;
    if (selectorBetweenLabels(theta, count)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColor);
        painter.drawEllipse(selector, 2, 2);
    }
    // The inner save keeps the clip to the selected labels; its circle matches the disc's radius
    // of 24.
    painter.save();
    QPainterPath clip;
    clip.addEllipse(QRectF(selector.x() - 24, selector.y() - 24, 48, 48));
    painter.setClipPath(clip);
    drawLabels(selectedLabels);
    painter.restore();
    painter.restore();
}

bool TimeDialPainter::shouldRepaint(const TimeDialPainter &old) const
{
    // The label lists are compared by pointer, not by content: a new list with equal labels
    // repaints. The background and dot colours are not compared.
    return old.primaryLabels != primaryLabels || old.selectedLabels != selectedLabels ||
           old.selectorColor != selectorColor || old.theta != theta;
}

double PlayingPulsePainter::ringRadius(double width, int ring, double t)
{
    const double r0 = width / 2;
    const double s = std::sin(2 * kPi * t);
    // One breath lasts while t grows by 1. For a width of 40 the radius stays within 20 to 30:
    // ring 2 at t = 0.25 would be 20 + 8 + 5 = 33 and is held at 30, ring 0 at t = 0.75 would be
    // 15 and is held at 20.
    return std::clamp(r0 + 4 * ring + 5 * s, r0, r0 + 10);
}

void PlayingPulsePainter::paint(QPainter &painter, const QSizeF &size) const
{
    if (!playing)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faded = color;
    // This replaces the colour's own alpha; it does not multiply it.
    faded.setAlphaF(0.3);
    painter.setPen(QPen(faded, 2));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(size.width() / 2, size.height() / 2);
    for (int j = 0; j < 3; ++j) {
        const double r = ringRadius(size.width(), j, t);
        painter.drawEllipse(centre, r, r);
    }
    painter.restore();
}

bool PlayingPulsePainter::shouldRepaint(const PlayingPulsePainter &old) const
{
    return old.t != t || old.playing != playing || old.color != color;
}

QList<QLineF> DashedLinePainter::dashes(double width)
{
    QList<QLineF> lines;
    // The last dash is not cut: a width of 20 gives dashes at 0, 9 and 18, the last ending at 23.
    // A width of 0 gives none.
    for (double x = 0; x < width; x += 9)
        lines.append(QLineF(x, 0, x + 5, 0));
    return lines;
}

void DashedLinePainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setPen(QPen(color, 1));
    // Half a unit down, the line of width 1 fills the top row instead of straddling the edge.
    for (const auto &line : dashes(size.width()))
        painter.drawLine(line.translated(0, 0.5));
    painter.restore();
}

void PointerTrianglePainter::paint(QPainter &painter, const QSizeF &size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(0, size.height());
    triangle.lineTo(size.width() / 2, 0);
    triangle.lineTo(size.width(), size.height());
    triangle.closeSubpath();
    painter.fillPath(triangle, color());
    painter.restore();
}

} // namespace dv
