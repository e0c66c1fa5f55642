#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The key-value preferences store: one per process, kept as a JSON file in the
// application support folder so that every value keeps its type.
class Preferences {
public:
    static Preferences &instance();

    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    bool boolOr(const QString &key, bool fallback) const { return getBool(key).value_or(fallback); }
    qint64 intOr(const QString &key, qint64 fallback) const { return getInt(key).value_or(fallback); }
    QString stringOr(const QString &key, const QString &fallback) const { return getString(key).value_or(fallback); }

    // True when a value of any type is stored under the key.
    bool contains(const QString &key) const;

    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Reads the file again from the current application support folder.
    void reload();
    QString filePath() const { return m_path; }

private:
    Preferences();
    bool store(const QString &key, boost::json::value value);
    bool save() const;

    QString m_path;
    boost::json::object m_values;
};

} // namespace dv
