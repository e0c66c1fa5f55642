#include "TestFolders.h"

#include "platform/KnownFolders.h"
#include "platform/Preferences.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace dv::test {

namespace {

std::unique_ptr<QTemporaryDir> &current()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

} // namespace

QString applicationSupportFolder()
{
    return KnownFolders::applicationSupport();
}

void enterFreshFolders()
{
    current() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dravonel-test-XXXXXX"));
    const QDir root(current()->path());
    using Kind = KnownFolders::Kind;
    KnownFolders::setOverride(Kind::applicationSupport, root.filePath(QStringLiteral("support")));
    KnownFolders::setOverride(Kind::documents, root.filePath(QStringLiteral("documents")));
    KnownFolders::setOverride(Kind::downloads, root.filePath(QStringLiteral("downloads")));
    KnownFolders::setOverride(Kind::temporary, root.filePath(QStringLiteral("tmp")));
    Preferences::instance().reload();
}

void leaveFolders()
{
    current().reset();
}

} // namespace dv::test
