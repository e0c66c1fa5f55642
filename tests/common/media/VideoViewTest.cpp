/*
 * Runs VideoView, and once its VideoPlayerState alone, against the local server with a fake
 * player, to check which source is opened and when playback moves from the stream to the cached
 * copy. The fakes write to one shared record of calls, which the tests read, while the tests send
 * the player's answers by hand. The server's request log shows the other side: which HEADs and
 * downloads were made.
 */
#include "FakeMediaPlayer.h"
#include "MediaTestSupport.h"
#include "TestHelpers.h"

#include "common/media/MediaCache.h"
#include "common/media/VideoView.h"
#include "common/text/AppText.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace dv;
using dv::test::FakeMediaPlayer;
using dv::test::fileContent;
using dv::test::mediaBytes;
using dv::test::writeFile;

namespace {

using dv::test::kPatience;
constexpr qint64 kSize = 400000;

class VideoViewTest : public dv::test::MediaServerTest {
protected:
    const QString name = QStringLiteral("clip.mp4");

    std::unique_ptr<VideoView> makeView()
    {
        // The view gets the player from this factory, which hands over ownership and keeps only a
        // plain pointer to the latest fake. That pointer is valid no longer than the player
        // itself.
        auto view = std::make_unique<VideoView>(mediaAddress(name), nullptr, [this] {
            auto fake = std::make_unique<FakeMediaPlayer>(calls);
            player = fake.get();
            return fake;
        });
        view->resize(320, 240);
        view->show();
        return view;
    }
    QString cachedPath() const { return VideoPlayerState::cacheFolder() + u'/' + name; }
    // Counts every source opened since the test began, across all views, because the record is
    // shared.
    bool openedCount(int count) const { return calls->sources.size() >= count; }
    std::vector<QString> methods() const
    {
        std::vector<QString> list;
        for (const auto &request : mediaRequests())
            list.push_back(QString::fromStdString(std::string(request.at("method").as_string())));
        return list;
    }

    // Shared with the fakes so that it outlives them: the stops are read after the view and its
    // player are gone.
    std::shared_ptr<FakeMediaPlayer::Calls> calls = std::make_shared<FakeMediaPlayer::Calls>();
    FakeMediaPlayer *player = nullptr;
};

TEST_F(VideoViewTest, WaitsWithItsPercentageUntilASourceIsOpen)
{
    // The delay holds the answer back long enough to see the waiting box at 0% first.
    setFile(name, {{"size", kSize}, {"delayMs", 300}});
    const auto view = makeView();
    EXPECT_FALSE(view->state().shown());
    EXPECT_FALSE(view->waitingBox()->isHidden());
    EXPECT_EQ(view->percentText()->text(), u"0%");
    EXPECT_EQ(view->waitingBox()->size(), QSize(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(1); }, kPatience));
    EXPECT_TRUE(view->state().ready());
    EXPECT_TRUE(view->waitingBox()->isHidden());
    EXPECT_EQ(view->videoSurface()->geometry(), view->rect());
}

TEST_F(VideoViewTest, ACompleteCopyIsPlayedAfterOnlyAHead)
{
    setFile(name, {{"size", kSize}});
    // The copy has the length the server reports, so the HEAD alone settles it and no download
    // follows.
    writeFile(cachedPath(), mediaBytes(name, kSize));
    const auto view = makeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(1); }, kPatience));
    EXPECT_EQ(calls->sources, QStringList{cachedPath()});
    EXPECT_EQ(methods(), std::vector<QString>{QStringLiteral("HEAD")});
}

// Interrupted at 40 %: the stream plays at once, the copy goes on from where it
// stopped, and playback moves to the copy at the position reached, once the
// copy has started to play.
TEST_F(VideoViewTest, ResumesTheCopyAndSwitchesToItAtThePositionReached)
{
    setFile(name, {{"size", kSize}, {"delayMs", 300}});
    // Multiplying first keeps the integer division exact: 400000 * 4 / 10 is 160000 bytes, so the
    // download must ask for "bytes=160000-".
    writeFile(partialPathOf(cachedPath()), mediaBytes(name, kSize * 4 / 10));
    const auto view = makeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(1); }, kPatience));
    EXPECT_EQ(calls->sources.front(), mediaAddress(name));
    // The position the switch has to carry over to the copy.
    player->reportPosition(42);

    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(2); }, kPatience));
    EXPECT_EQ(calls->sources.back(), cachedPath());
    // Comparing the whole content shows that the downloaded rest was joined to the first 160000
    // bytes at the right place.
    EXPECT_EQ(fileContent(cachedPath()), mediaBytes(name, kSize));
    const auto requests = mediaRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(header(requests.back(), "range"), u"bytes=" + QString::number(kSize * 4 / 10) + u'-');
    EXPECT_DOUBLE_EQ(view->state().percent(), 100);

    // The player's answers reach the waiting switch on the next turn of the event loop.
    player->reportOpened();
    QCoreApplication::processEvents();
    // Position 0 does not yet count as playing; the 0.25 reported below does, and only then may
    // the seek to 42 come.
    player->reportPosition(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls->seeks.empty()) << "not before the copy plays";
    player->reportPosition(0.25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls->seeks.empty(); }, kPatience));
    EXPECT_EQ(calls->seeks, std::vector<double>{42});
    // Asking for the seek is not enough: the switch is complete once the player reports that it
    // has arrived.
    EXPECT_FALSE(view->state().playsCachedCopy());
    player->reportSeeked(42);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->state().playsCachedCopy(); }, kPatience));
}

// Without a length nothing tells a complete copy from a stale one: the stream
// goes on and nothing waits for the copy.
TEST_F(VideoViewTest, WithoutALengthTheStreamGoesOn)
{
    setFile(name, {{"size", kSize}, {"noLength", true}});
    writeFile(cachedPath(), QByteArrayLiteral("stale"));
    const auto view = makeView();
    // Both HEADs must be in the log before the next wait, or it could end before the copy's own
    // request was made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(1) && methods().size() == 2; }, kPatience));
    // The copy has ended on its HEAD's answer: a download it started would still be open.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return noMediaRequestOpen() && !MediaDownloadJob::runningFor(cachedPath()); }, kPatience));
    EXPECT_EQ(calls->sources, QStringList{mediaAddress(name)});
    EXPECT_EQ(methods(), (std::vector<QString>{QStringLiteral("HEAD"), QStringLiteral("HEAD")}));
    EXPECT_FALSE(view->state().playsCachedCopy());
}

TEST_F(VideoViewTest, WithoutAnAnswerNothingIsOpened)
{
    // Stopped before the state exists, so its request finds no server. No player may be left
    // behind, and nothing may have been opened.
    server.stop();
    VideoPlayerState state(mediaAddress(name), [this] { return std::make_unique<FakeMediaPlayer>(calls); });
    QCoro::waitFor(state.prepareVideo());
    EXPECT_FALSE(state.shown());
    EXPECT_FALSE(state.hasPlayer());
    EXPECT_TRUE(calls->sources.isEmpty());
}

TEST_F(VideoViewTest, RemovalStopsOnlyAPlayerThatWasOpened)
{
    setFile(name, {{"size", kSize}, {"delayMs", 300}});
    {
        // The view goes at the end of this block, well within the 300 ms delay, so no source has
        // been opened and there is nothing to stop.
        const auto view = makeView();
    }
    EXPECT_EQ(calls->stops, 0);
    // The answer to the HEAD still arrives; the removed view must ignore it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mediaRequests().empty(); }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return noMediaRequestOpen(); }, kPatience)) << "the answer has been taken in";
    EXPECT_TRUE(calls->sources.isEmpty());

    {
        const auto view = makeView();
        // The first view opened nothing, so a count of one can only come from this view.
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedCount(1); }, kPatience));
    }
    EXPECT_EQ(calls->stops, 1);
}

} // namespace
