#include "platform/FileOpener.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace dv;
using namespace Qt::Literals::StringLiterals;

TEST(FileOpener, OpensOnlyAnExistingLocalFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString workbook = folder.filePath(u"contacts_1403-07-05_9_7.xlsx"_s);
    QFile file(workbook);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    std::vector<QUrl> launched;
    FileOpener::setLauncher([&](const QUrl &url) {
        launched.push_back(url);
        return true;
    });
    struct Case {
        QString path;
        bool opened;
    };
    const Case cases[] = {
        {workbook, true},
        {folder.path() + u"/./contacts_1403-07-05_9_7.xlsx"_s, true},
        {folder.path(), false},                                  // a folder
        {folder.filePath(u"missing.xlsx"_s), false},
        {u"contacts.xlsx"_s, false},                             // not absolute
        {u"file://"_s + workbook, false},                        // an address, not a path
        {u"https://example.com/a.xlsx"_s, false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        launched.clear();
        EXPECT_EQ(FileOpener::open(c.path), c.opened);
        ASSERT_EQ(launched.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(launched.front(), QUrl::fromLocalFile(workbook));
            EXPECT_EQ(launched.front().scheme(), u"file"_s);
        }
    }
    FileOpener::setLauncher({});
}
