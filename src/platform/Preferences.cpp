#include "Preferences.h"

#include "KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <boost/json.hpp>

namespace dv {

namespace {

std::string key8(const QString &key) { return key.toStdString(); }

} // namespace

Preferences &Preferences::instance()
{
    static Preferences preferences;
    return preferences;
}

Preferences::Preferences() { reload(); }

void Preferences::reload()
{
    m_path = QDir(KnownFolders::applicationSupport()).filePath(QStringLiteral("preferences.json"));
    m_values.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    boost::system::error_code error;
    auto parsed = boost::json::parse(file.readAll().toStdString(), error);
    if (error || !parsed.is_object()) {
        // A damaged file would otherwise be overwritten without a trace.
        qWarning().noquote() << "preferences: unreadable file" << m_path << "- starting with defaults";
        QFile::rename(m_path, m_path + QStringLiteral(".damaged"));
        return;
    }
    m_values = std::move(parsed.as_object());
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    const auto *v = m_values.if_contains(key8(key));
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->as_bool();
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    const auto *v = m_values.if_contains(key8(key));
    if (!v)
        return std::nullopt;
    if (v->is_int64())
        return v->as_int64();
    if (v->is_uint64())
        return static_cast<qint64>(v->as_uint64());
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString &key) const
{
    const auto *v = m_values.if_contains(key8(key));
    if (!v || !v->is_double())
        return std::nullopt;
    return v->as_double();
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    const auto *v = m_values.if_contains(key8(key));
    if (!v || !v->is_string())
        return std::nullopt;
    const auto &s = v->as_string();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    const auto *v = m_values.if_contains(key8(key));
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList result;
    for (const auto &item : v->as_array()) {
        if (!item.is_string())
            return std::nullopt;
        const auto &s = item.as_string();
        result.append(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    }
    return result;
}

bool Preferences::contains(const QString &key) const { return m_values.contains(key8(key)); }

bool Preferences::setBool(const QString &key, bool value) { return store(key, value); }
bool Preferences::setInt(const QString &key, qint64 value) { return store(key, static_cast<std::int64_t>(value)); }
bool Preferences::setDouble(const QString &key, double value) { return store(key, value); }
bool Preferences::setString(const QString &key, const QString &value) { return store(key, boost::json::string(value.toStdString())); }

bool Preferences::setStringList(const QString &key, const QStringList &value)
{
    boost::json::array array;
    for (const auto &item : value)
        array.emplace_back(item.toStdString());
    return store(key, std::move(array));
}

bool Preferences::remove(const QString &key)
{
    m_values.erase(key8(key));
    return save();
}

bool Preferences::clear()
{
    m_values.clear();
    return save();
}

bool Preferences::store(const QString &key, boost::json::value value)
{
    m_values[key8(key)] = std::move(value);
    return save();
}

bool Preferences::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto text = boost::json::serialize(m_values);
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

} // namespace dv
