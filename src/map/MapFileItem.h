#pragma once

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace dv {

// What one file marker of the map shows, and its card.
struct MapFileItem {
    qint64 fileId = 0;
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    // Empty without a customer, or when the user may not see who owns the file.
    QString ownerName;
    // price1 and price2 with thousands separators; empty when missing or negative.
    QString firstAmount;
    QString secondAmount;
    QPointF position; // x latitude, y longitude
    QColor colour;

    bool operator==(const MapFileItem &) const = default;
    // A rent offer or a rent request: the card shows deposit and rent.
    bool isRent() const { return tradeType == 2 || tradeType == 6; }
};

// Shade 500 of the trade's colour: sale purple, rent deep orange, partnership cyan,
// pre-sale yellow, anything else red.
QColor markerColourOfTrade(qint64 tradeType);

} // namespace dv
