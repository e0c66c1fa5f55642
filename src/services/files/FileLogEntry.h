#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// One change of a file as the server records it; desc is the entry's text as HTML.
struct FileLogEntry {
    QString id;
    QString fileRef;
    QString userRef;
    qint64 type = 0;
    qint64 platform = 0;
    std::optional<QString> desc;

    // Absent texts read as ""; the numbers are truncated; none when the record is not
    // a map of those types.
    static std::optional<FileLogEntry> fromJson(const boost::json::value &record);
    boost::json::object toJson() const;
    bool operator==(const FileLogEntry &) const = default;
};

} // namespace dv
