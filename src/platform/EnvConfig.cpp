#include "EnvConfig.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace dv {

EnvConfig &EnvConfig::instance()
{
    static EnvConfig config;
    return config;
}

bool EnvConfig::loadFile(const QString &path)
{
    m_values.clear();
    m_problems.clear();
    m_origin = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_problems.append({0, QStringLiteral("the file cannot be read: %1").arg(file.errorString())});
        return false;
    }
    loadText(QString::fromUtf8(file.readAll()), path);
    if (m_values.isEmpty()) {
        m_problems.append({0, QStringLiteral("the file holds no key=value line")});
        return false;
    }
    return true;
}

void EnvConfig::loadText(const QString &text, const QString &origin)
{
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    m_values.clear();
    m_problems.clear();
    m_origin = origin;
    const auto lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (equals < 0 || !keyPattern.match(key).hasMatch()) {
            m_problems.append({static_cast<int>(i + 1), QStringLiteral("expected key=value")});
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        m_values.insert(key, value);
    }
}

QString EnvConfig::value(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

QStringList EnvConfig::problemTexts() const
{
    QStringList texts;
    for (const auto &problem : m_problems) {
        if (problem.line > 0)
            texts.append(QStringLiteral("%1:%2: %3").arg(m_origin).arg(problem.line).arg(problem.message));
        else
            texts.append(QStringLiteral("%1: %2").arg(m_origin, problem.message));
    }
    return texts;
}

} // namespace dv
