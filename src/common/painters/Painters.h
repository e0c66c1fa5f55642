#pragma once

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGradient>
#include <QtGui/QPainterPath>

#include <memory>

class QPainter;

namespace dv {

// The canvas painters of the kit. Each is an immutable value of its inputs with
// paint() and the rule that says whether a new value must repaint. Angles are
// radians, 0 pointing right, positive turning clockwise on screen.

// The ring of a circular download progress: a dark track with a gradient arc
// that grows from the start angle, or a plain circle.
struct GradientRingPainter {
    double ringWidth = 15;
    double arcWidth = 2;
    double startAngle = 0;
    double sweepAngle = 0;
    double value = 0;
    // A sweep gradient around the centre from angle 0 to 2π, transparent beyond its last stop.
    QGradientStops gradient;
    QColor trackColor = QColor(0x16, 0x26, 0x2D);
    QColor plainColor;
    bool plain = false;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const GradientRingPainter &old) const;
    // The start cap drawn while the value is at most 2 (exposed for tests).
    QPainterPath startCap(const QSizeF &size) const;
};

// One label of the time dial, already styled.
struct DialLabel {
    QString text;
    QFont font;
    QColor color;
};
using DialLabels = std::shared_ptr<const QList<DialLabel>>;

// The dial of the time picker: labels on a circle, the selector disc and hand,
// and the labels under the disc drawn in their selected style.
struct TimeDialPainter {
    DialLabels primaryLabels;
    DialLabels selectedLabels;
    QColor backgroundColor = Qt::transparent;
    QColor selectorColor = QColor(0x15, 0x65, 0xC0);
    QColor dotColor;
    double theta = 0;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const TimeDialPainter &old) const;
    // The centre of a label (or of the selector) at an angle.
    static QPointF pointAt(const QSizeF &size, double angle);
    // Whether the selector lies between two of n labels, and so shows its inner dot.
    static bool selectorBetweenLabels(double theta, qsizetype labelCount);
};

// Three rings that breathe around a playing voice message.
struct PlayingPulsePainter {
    double t = 0;
    bool playing = false;
    QColor color;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const PlayingPulsePainter &old) const;
    static double ringRadius(double width, int ring, double t);
};

// Dashes 5 long with gaps of 4 along the top edge.
struct DashedLinePainter {
    QColor color;
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const DashedLinePainter &old) const { return old.color != color; }
    static QList<QLineF> dashes(double width);
};

// The small upward triangle over a dark tooltip bubble.
struct PointerTrianglePainter {
    static QColor color() { return QColor::fromRgba(0xDD000000); }
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const PointerTrianglePainter &) const { return false; }
};

} // namespace dv
