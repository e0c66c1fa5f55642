#include "AppPreferences.h"

#include "Preferences.h"

namespace dv {

qint64 AppPreferences::readInt(const QString &key) const
{
    return readIntOrNull(key).value_or(-1);
}

std::optional<qint64> AppPreferences::readIntOrNull(const QString &key) const
{
    return Preferences::instance().getInt(key);
}

std::optional<bool> AppPreferences::readBool(const QString &key) const
{
    return Preferences::instance().getBool(key);
}

bool AppPreferences::contains(const QString &key) const
{
    return Preferences::instance().contains(key);
}

void AppPreferences::writeInt(const QString &key, qint64 value)
{
    if (!Preferences::instance().setInt(key, value))
        qWarning().noquote() << "preferences: could not save" << key;
}

void AppPreferences::writeBool(const QString &key, bool value)
{
    if (!Preferences::instance().setBool(key, value))
        qWarning().noquote() << "preferences: could not save" << key;
}

void saveNightMode(bool on)
{
    AppPreferences().writeBool(QStringLiteral("night_mode"), on);
}

} // namespace dv
