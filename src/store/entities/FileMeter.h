#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// Four further measures of one property file (the detail group "meter").
struct FileMeter {
    qint64 id = 0;
    std::optional<double> crossing;
    std::optional<double> building;
    std::optional<double> corrective;
    std::optional<double> afterCorrective;
};

} // namespace dv
