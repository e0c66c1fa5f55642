#pragma once

#include "objectdb/QueryProperty.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

// The numeric details of one property file (the detail group "info").
struct FileInfo {
    qint64 id = 0;
    std::optional<double> percentageFromArea;
    std::optional<qint64> floor;
    std::optional<qint64> totalFloors;
    std::optional<qint64> unit;
    std::optional<qint64> totalUnits;
    std::optional<qint64> buildYear;
    std::optional<double> floorSpace;
    std::optional<double> frontOfStore;
    std::optional<double> balcony;
    std::optional<double> warehouse;
    std::optional<qint64> numberOfOwners;
    std::optional<double> manufacturerShare;
    std::optional<qint64> grantAmount;
    std::optional<qint64> amountOfInterest;
    std::optional<qint64> deliveryPeriod;
    std::optional<qint64> numberOfPersons;
    std::optional<qint64> numberOfParking;
};

// Query property handles.
struct FileInfo_ {
    static constexpr IntegerProperty<FileInfo> floor{3};
    static constexpr IntegerProperty<FileInfo> unit{5};
    static constexpr IntegerProperty<FileInfo> buildYear{7};
    static constexpr DoubleProperty<FileInfo> floorSpace{8};
    static constexpr IntegerProperty<FileInfo> numberOfParking{18};
};

} // namespace dv
