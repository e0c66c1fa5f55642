/*
 * Runs the desktop update from download to start against the local server, with a recording
 * function in place of the real program start. The archive is fetched to updateArchivePath(), its
 * SHA-256 is compared with the expected digest, and only then is the starter called. The tests
 * check both the outcome and what was recorded in started, since a refused update must not reach
 * the starter.
 */
#include "LocalServer.h"

#include "shell/splash/DesktopUpdater.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtWidgets/QWidget>

#include <boost/json/parse.hpp>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace dv;
namespace json = boost::json;

namespace {

class DesktopUpdaterTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // The archive's base64 text appears again in digest(); the two must be changed together or
        // no digest will match.
        ASSERT_TRUE(server.seed(json::parse(R"({"data":{"media":{"files":{"update.zip":{"base64":"UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="}}}}})")));
        // Removed before and after each test, so a leftover archive can't pass for a fresh
        // download.
        QFile::remove(updateArchivePath());
    }
    void TearDown() override
    {
        QFile::remove(updateArchivePath());
        LocalServerTest::TearDown();
    }
    // The starter notes the program and arguments and answers with starts, which lets a test play
    // an updater that fails to start. The context widget lives until waitFor() has returned, so it
    // outlasts the whole task.
    UpdateOutcome run(const QString &sha256, bool starts = true)
    {
        QWidget context;
        return QCoro::waitFor(downloadAndRunUpdate(server.baseUrl() + u"media/update.zip", sha256, &context,
                                                   [this, starts](const QString &program, const QStringList &arguments) {
                                                       started.emplace_back(program, arguments);
                                                       return starts;
                                                   }));
    }
    static QString digest()
    {
        const QByteArray bytes = QByteArray::fromBase64("UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==");
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    std::vector<std::pair<QString, QStringList>> started;
};

TEST_F(DesktopUpdaterTest, ADigestMismatchDeletesTheArchiveAndStartsNothing)
{
    // The last value is the first 60 of the digest's 64 hex characters: a matching beginning is
    // not enough.
    for (const QString &wrong : {QString(), QString(64, u'0'), digest().left(60)}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_EQ(run(wrong), UpdateOutcome::digestMismatch);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(QFile::exists(updateArchivePath()));
    }
}

TEST_F(DesktopUpdaterTest, AMatchingArchiveStartsTheUpdaterWithP1)
{
    // The digest is made in lower case and passed in upper case, so the comparison has to ignore
    // case.
    EXPECT_EQ(run(digest().toUpper()), UpdateOutcome::started);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, updaterProgramPath());
    EXPECT_TRUE(started[0].first.endsWith(u"/updater/dravonel_updater"));
    EXPECT_EQ(started[0].second, QStringList{QStringLiteral("p1")});
    EXPECT_TRUE(updateArchivePath().endsWith(u"/dravonel/latest_downloaded_app.zip"));
    EXPECT_TRUE(QFile::exists(updateArchivePath()));
}

TEST_F(DesktopUpdaterTest, AnUpdaterThatCannotStartLeavesTheProgramRunning)
{
    EXPECT_EQ(run(digest(), false), UpdateOutcome::updaterMissing);
    // The second run gets as far as the starter again, so a failed start does not block a later
    // attempt; that is why two starts are recorded.
    EXPECT_EQ(run(digest(), false), UpdateOutcome::updaterMissing);
    EXPECT_EQ(started.size(), 2u);
    // With no updater program beside the test, the real start fails too.
    EXPECT_FALSE(runUpdater());
}

TEST_F(DesktopUpdaterTest, AFailedDownloadStartsNothing)
{
    QWidget context;
    const auto outcome = QCoro::waitFor(downloadAndRunUpdate(server.baseUrl() + u"nothing/here.zip", digest(), &context,
                                                             [this](const QString &program, const QStringList &arguments) {
                                                                 started.emplace_back(program, arguments);
                                                                 return true;
                                                             }));
    EXPECT_EQ(outcome, UpdateOutcome::downloadFailed);
    EXPECT_TRUE(started.empty());
    // Address and digest are good here, so the null context alone decides the outcome.
    EXPECT_EQ(QCoro::waitFor(downloadAndRunUpdate(server.baseUrl() + u"media/update.zip", digest(), nullptr)),
              UpdateOutcome::noContext);
}

} // namespace
