/*
 * Plays a real audio file through MpvPlayer and checks the signals and values it reports. The tone
 * is made on the spot by the external sox program, and the test is skipped when that yields no
 * file. One player goes through a failing source, a full play and a replay in that order, so the
 * signal spies carry their counts from step to step.
 */
#include "TestFolders.h"
#include "TestHelpers.h"

#include "common/media/MpvPlayer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace dv;

namespace {

using dv::test::kPatience;

// One second of a 440 Hz tone, made by sox.
QString makeTone(const QString &folder)
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        return {};
    const QString path = folder + u"/tone.wav";
    QProcess process;
    process.start(sox, {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                        QStringLiteral("1"), path, QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                        QStringLiteral("440")});
    // A sox that does not finish in time or reports an error gives the same empty path as a
    // missing one, and the test is skipped.
    if (!process.waitForFinished(kPatience) || process.exitCode() != 0)
        return {};
    return path;
}

TEST(MpvPlayerTest, PlaysAnAudioFileToItsEnd)
{
    const QString tone = makeTone(dv::test::applicationSupportFolder());
    if (tone.isEmpty())
        GTEST_SKIP() << "sox is needed to make the audio file";
    ASSERT_TRUE(QFileInfo::exists(tone));

    MpvPlayer player(MpvPlayer::Settings{false, QStringLiteral("null")});
    ASSERT_TRUE(player.isValid());
    EXPECT_EQ(player.createVideoSurface(nullptr), nullptr);
    QSignalSpy opened(&player, &MediaPlayer::opened);
    QSignalSpy ended(&player, &MediaPlayer::ended);
    QSignalSpy failed(&player, &MediaPlayer::failed);
    QSignalSpy positions(&player, &MediaPlayer::positionChanged);

    // A source that cannot be played is reported, and the player plays the next.
    player.open(dv::test::applicationSupportFolder() + u"/missing.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kPatience));
    // Emptied so that a failure seen from here on belongs to the tone.
    failed.clear();

    player.setVolume(40);
    player.open(tone);
    EXPECT_TRUE(player.isOpened());
    // Waiting for either signal lets a failure end the wait at once, and the next line then prints
    // its message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !failed.isEmpty(); }, kPatience));
    ASSERT_TRUE(failed.isEmpty()) << failed.front().front().toString().toStdString();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_NEAR(player.duration(), 1.0, 0.05);
    EXPECT_GT(player.position(), 0);
    EXPECT_FALSE(positions.isEmpty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.volume(), 40);

    // A play after the end starts again from the beginning.
    player.play();
    // The spy was not emptied after the first play, so the second end makes two. The count of
    // opened stays at one because the replay does not open the source again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2 || !failed.isEmpty(); }, kPatience));
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
