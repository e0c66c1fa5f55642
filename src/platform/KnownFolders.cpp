#include "KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <array>

namespace dv {

namespace {

std::array<QString, 4> &overrides()
{
    static std::array<QString, 4> values;
    return values;
}

QStandardPaths::StandardLocation locationOf(KnownFolders::Kind kind)
{
    switch (kind) {
    case KnownFolders::Kind::applicationSupport: return QStandardPaths::AppDataLocation;
    case KnownFolders::Kind::documents: return QStandardPaths::DocumentsLocation;
    case KnownFolders::Kind::downloads: return QStandardPaths::DownloadLocation;
    case KnownFolders::Kind::temporary: return QStandardPaths::TempLocation;
    }
    return QStandardPaths::TempLocation;
}

} // namespace

QString KnownFolders::path(Kind kind)
{
    QString result = overrides()[static_cast<size_t>(kind)];
    if (result.isEmpty())
        result = QStandardPaths::writableLocation(locationOf(kind));
    // Callers write into these folders right away; make sure they exist.
    QDir().mkpath(result);
    return result;
}

void KnownFolders::setOverride(Kind kind, const QString &path)
{
    overrides()[static_cast<size_t>(kind)] = path;
}

void KnownFolders::clearOverrides()
{
    for (auto &value : overrides())
        value.clear();
}

} // namespace dv
