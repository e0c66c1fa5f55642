#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <sqlite3.h>

#include <optional>
#include <type_traits>

// Optional values in and out of SQLite statements: an absent value is NULL.

inline void bindText(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (!text) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray bytes = text->toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

template <class T>
void bindOptional(sqlite3_stmt *statement, int index, const std::optional<T> &value)
{
    if (!value)
        sqlite3_bind_null(statement, index);
    else if constexpr (std::is_floating_point_v<T>)
        sqlite3_bind_double(statement, index, *value);
    else
        sqlite3_bind_int64(statement, index, qint64(*value));
}

inline std::optional<QString> columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

inline std::optional<qint64> columnInteger(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

inline std::optional<double> columnReal(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}
