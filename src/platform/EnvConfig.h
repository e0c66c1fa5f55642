#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dv {

// The ".env" configuration asset: key=value lines. Blank lines and lines starting
// with '#' are ignored; a line without a key and '=' is reported and skipped.
class EnvConfig {
public:
    struct Problem {
        int line = 0;
        QString message;
    };

    static EnvConfig &instance();

    // Clears what was loaded before. Returns false when the file is missing or
    // holds no pair; problems() then says why, and the defaults stay in force.
    bool loadFile(const QString &path);
    void loadText(const QString &text, const QString &origin);

    QString value(const QString &key, const QString &fallback = {}) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    void set(const QString &key, const QString &value) { m_values.insert(key, value); }

    const QList<Problem> &problems() const { return m_problems; }
    // Each problem as one line naming the file and the line number.
    QStringList problemTexts() const;
    QString origin() const { return m_origin; }

private:
    QHash<QString, QString> m_values;
    QList<Problem> m_problems;
    QString m_origin;
};

// Keys of the configuration.
inline constexpr const char16_t *kEnvApiBaseUrl = u"API_BASE_URL";
inline constexpr const char16_t *kDefaultApiBaseUrl = u"http://127.0.0.1:3000/";
// The host of the server's media files (the default profile picture among them).
inline constexpr const char16_t *kEnvMediaBaseUrl = u"MEDIA_BASE_URL";
inline constexpr const char16_t *kDefaultMediaBaseUrl = u"http://127.0.0.1:3000/media/";

} // namespace dv
