#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// The program's named preferences over the one preferences store of the process.
// Cheap to make: every instance reads and writes the same shared store.
class AppPreferences {
public:
    static constexpr qint64 kDbVersion = 4;

    // The integer under the key, or -1 when the key is missing or holds another type.
    qint64 readInt(const QString &key) const;
    std::optional<qint64> readIntOrNull(const QString &key) const;
    std::optional<bool> readBool(const QString &key) const;
    // True when something is stored under the key, whatever its type.
    bool contains(const QString &key) const;

    void writeInt(const QString &key, qint64 value);
    void writeBool(const QString &key, bool value);

    qint64 dbVersion() const { return readInt(QStringLiteral("db_version")); }
    void writeDbVersion() { writeInt(QStringLiteral("db_version"), kDbVersion); }
    void writeAssetsVersion(qint64 version) { writeInt(QStringLiteral("assets_version"), version); }
    void writeFormVersion(qint64 version) { writeInt(QStringLiteral("form_version"), version); }
    void setWallpapersVersion(qint64 version) { writeInt(QStringLiteral("wallpapers_version"), version); }

    // The build of this program; stored as "app_build" after a complete version check.
    static constexpr qint64 kAppBuild = 224;
    qint64 appBuild() const { return readInt(QStringLiteral("app_build")); }
    qint64 assetsVersion() const { return readInt(QStringLiteral("assets_version")); }
    qint64 wallpapersVersion() const { return readInt(QStringLiteral("wallpapers_version")); }
    void setAppBuild() { writeInt(QStringLiteral("app_build"), kAppBuild); }
};

// Stores the dark-theme choice under "night_mode".
void saveNightMode(bool on);

} // namespace dv
