#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// The tenant living in a rented-out property.
struct Tenant {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<qint64> rent;
    std::optional<qint64> mortgage;
    // Milliseconds since the epoch.
    std::optional<qint64> dueDate;
};

} // namespace dv
