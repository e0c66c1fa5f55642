#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class QPainter;

namespace dv {

// A card's two colours from its stored colour text, in the current theme.
struct CardColors {
    QColor background;
    QColor foreground;  // titles, icons and date pills
    static CardColors of(const std::optional<QString> &stored);
};

// The date pills of the cards: 30 high, radius 5, in the foreground colour, with an
// optional icon and the text, left to right, in the background colour.
inline constexpr double kPillHeight = 30;
double pillWidth(const QString &text, const AppIcon &icon = {});
// Draws the pill with its end (left, right to left) at the box's left edge.
void paintPill(QPainter &painter, const QRectF &box, const QString &text, const CardColors &colors,
               const AppIcon &icon = {});

// The card's text of a moment: the Jalali date, two spaces and the time; "" for none.
QString cardDateText(std::optional<qint64> millis);

// The elevated card with corners of radius 5.
void paintCardSurface(QPainter &painter, const QRectF &rect, const QColor &fill);

// The delete question's animation, when the assets hold it.
std::optional<QString> deleteAnimationFile();

} // namespace dv
