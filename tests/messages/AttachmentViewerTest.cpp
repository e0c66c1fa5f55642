/*
 * Drives the attachment viewer and its tiles with made-up key and mouse events, on a test clock
 * that moves when a test advances it. The fixture puts fakes in place of the video player, the
 * desktop's screen saver and the share sheet, and the tests read what those recorded. Files are
 * written into the media cache before the step that needs them, so pictures, saves and shares work
 * from disk. The fakes are installed globally, so they are set before each test and taken out
 * after it, once the viewer is gone.
 */
#include "../common/media/FakeMediaPlayer.h"
#include "KitTestEnvironment.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/controls/TapArea.h"
#include "common/media/MediaSaver.h"
#include "common/media/ZoomableImage.h"
#include "common/media/AppImage.h"
#include "common/media/MediaCache.h"
#include "common/messages/AppToast.h"
#include "messages/attachments/AttachmentTile.h"
#include "messages/attachments/AttachmentVideo.h"
#include "messages/attachments/AttachmentViewer.h"
#include "platform/ScreenAwake.h"
#include "platform/Share.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace dv;
using namespace Qt::Literals::StringLiterals;
using dv::test::FakeMediaPlayer;
using dv::test::TestClock;

namespace {

// Addresses no request reaches: pictures come from the loader's disk cache, which the
// tests fill, and a video's length is never known, so a test opens its source by hand.
QString picture(const char *name) { return u"http://127.0.0.1:1/p/"_s + QString::fromUtf8(name); }
QString video(const char *name) { return u"http://127.0.0.1:1/v/"_s + QString::fromUtf8(name); }

// Equal arguments must give equal bytes: the save and share tests call this again to compare a
// copied file with its source.
QByteArray pngBytes(QColor colour = QColor(0x2E, 0x7D, 0x32), QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Replaces the file if it exists. The assertion returns from this helper alone, so the calling
// test goes on after a failed open. The bytes are flushed when the file object goes out of scope.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing copy shows up as a failed comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The desktop's screen saver as the test sees it: a cookie per request, answered when
// the test says so.
class FakeScreenSaver : public ScreenSaverInhibitor {
public:
    // The callback is queued first even when the answer is immediate, so both ways of answering go
    // through answer().
    void inhibit(const QString &, std::function<void(std::optional<quint32>)> done) override
    {
        ++asked;
        pending.push_back(std::move(done));
        if (answerAtOnce)
            answer();
    }
    void release(quint32 cookie) override { released.push_back(cookie); }
    void answer()
    {
        // The list is moved out before the callbacks run, so a callback that asks again joins a
        // new list instead of changing the one being walked.
        auto calls = std::move(pending);
        pending.clear();
        for (auto &done : calls)
            done(++lastCookie);
    }

    // By default the grant arrives inside inhibit() itself. Set to false, requests wait until the
    // test calls answer().
    bool answerAtOnce = true;
    int asked = 0;
    // Raised before each grant, so the first cookie is 41, the next 42. Tests compare released
    // cookies with these numbers to see which request was let go.
    quint32 lastCookie = 40;
    std::vector<std::function<void(std::optional<quint32>)>> pending;
    std::vector<quint32> released;
};

// The members are public because the lambdas in the test tables reach them through a reference to
// this base class, which protected access would not allow from a derived test.
class AttachmentViewerTest : public testing::Test {
public:
    void SetUp() override
    {
        // The size matters to the tests: (400, 300), used as the zoom point, is the middle of this
        // window.
        window.resize(800, 600);
        window.show();
        Share::setHandler([this](const std::vector<SharedFile> &files) {
            shared.push_back(files);
            return ShareResult::success;
        });
        ScreenSaverInhibitor::install(&screenSaver);
        AttachmentVideo::setPlayerFactory([this] {
            // Players share one record of calls, so the counts add up over all players of a test
            // and can still be read after a player is gone.
            auto player = std::make_unique<FakeMediaPlayer>(calls);
            players.push_back(player.get());
            return player;
        });
    }
    void TearDown() override
    {
        // The viewer goes first, while the fakes are still installed, because a playing video
        // gives its screen grant back on destruction. If the test has already deleted the viewer
        // the pointer is null and this does nothing.
        delete viewer;
        AttachmentVideo::setPlayerFactory({});
        ScreenSaverInhibitor::install(nullptr);
        Share::setHandler({});
    }

    AttachmentViewer *open(QStringList attachments, int index)
    {
        viewer = AttachmentViewer::open(&window, std::move(attachments), index);
        return viewer;
    }
    void press(int key) const
    {
        // Sent straight to the viewer, so the keys work even when the test window is not active
        // and has no focus.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer.data(), &down);
    }
    void tap(const QString &button)
    {
        // The assertion leaves this helper, not the test, but it does so before a missing button
        // would be dereferenced.
        ASSERT_TRUE(viewer->button(button)) << button.toStdString();
        viewer->button(button)->click();
    }
    // A drag across a widget of the viewer by dx, as the mouse makes it.
    static void drag(QWidget *on, int dx)
    {
        const QPointF from(on->width() / 2.0, on->height() / 2.0);
        const auto send = [on](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, on->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(on, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Four even moves instead of one jump: for dx 300 they lie 75, 150, 225 and 300 from the
        // start. The test clock stands still between them.
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + QPointF(dx * step / 4.0, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::NoButton);
    }
    static void click(QWidget *on)
    {
        QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(on->width() / 2, on->height() / 3));
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (const auto *entry : window.findChildren<ToastEntry *>())
            texts << entry->toast().text;
        return texts;
    }
    // Null when the current page is a picture, so callers check it first.
    AttachmentVideo *videoPage() const { return qobject_cast<AttachmentVideo *>(viewer->page(viewer->state().current())); }

    TestClock clock;
    QWidget window;
    // Becomes null when the viewer is deleted, by a test or by itself after closing. That makes
    // the delete in TearDown harmless and lets a test see that the viewer has gone.
    QPointer<AttachmentViewer> viewer;
    // Declared after the window and so destroyed before it. A viewer left for the window to delete
    // would outlive this fake.
    FakeScreenSaver screenSaver;
    std::shared_ptr<FakeMediaPlayer::Calls> calls = std::make_shared<FakeMediaPlayer::Calls>();
    std::vector<QPointer<FakeMediaPlayer>> players;
    std::vector<std::vector<SharedFile>> shared;
};

const QStringList kThree{picture("a.jpg"), picture("b.png"), picture("c.jpg")};

// The keys and the side buttons go round the list at both ends; one attachment has
// nowhere to go and no side buttons.
TEST_F(AttachmentViewerTest, PagesRoundTheListByKeysAndButtons)
{
    struct Case {
        const char *name;
        QStringList attachments;
        int start;
        std::function<void(AttachmentViewerTest &)> act;
        int expected;
    };
    // An index past the end is clamped to the last attachment: 7 becomes 2, and one step to the
    // right then wraps to 0.
    const Case cases[] = {
        {"left from the first", kThree, 0, [](auto &t) { t.press(Qt::Key_Left); }, 2},
        {"right from the last", kThree, 2, [](auto &t) { t.press(Qt::Key_Right); }, 0},
        {"right in the middle", kThree, 1, [](auto &t) { t.press(Qt::Key_Right); }, 2},
        {"previous from the first", kThree, 0, [](auto &t) { t.tap(u"previous"_s); }, 2},
        {"next from the last", kThree, 2, [](auto &t) { t.tap(u"next"_s); }, 0},
        {"one attachment, left", {picture("only.jpg")}, 0, [](auto &t) { t.press(Qt::Key_Left); }, 0},
        {"one attachment, right", {picture("only.jpg")}, 0, [](auto &t) { t.press(Qt::Key_Right); }, 0},
        {"an index past the end", kThree, 7, [](auto &t) { t.press(Qt::Key_Right); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.attachments, c.start);
        c.act(*this);
        // Stops 20 ms before the page turn ends; the 40 ms further down then take it 20 ms past
        // the end.
        clock.advance(AttachmentViewer::kPageMs - 20);
        // Still on the way: the current attachment changes once the page has settled.
        if (c.expected != std::clamp(c.start, 0, int(c.attachments.size()) - 1)) {
            EXPECT_NE(viewer->state().current(), c.expected);
        }
        clock.advance(40);
        EXPECT_EQ(viewer->state().current(), c.expected);
        // After wrapping, the position is again the plain index in the list, such as 0 after the
        // last page, not 3.
        EXPECT_DOUBLE_EQ(viewer->pagePosition(), c.expected);
        ASSERT_TRUE(viewer->page(c.expected));
        EXPECT_EQ(viewer->page(c.expected)->geometry(), viewer->rect());
        EXPECT_EQ(viewer->button(u"previous"_s) != nullptr, c.attachments.size() > 1);
        EXPECT_EQ(viewer->button(u"next"_s) != nullptr, c.attachments.size() > 1);
        // The next round opens a new viewer on the same window, so the old one has to be gone.
        delete viewer;
    }
}

TEST_F(AttachmentViewerTest, EscapeClosesTheViewer)
{
    open(kThree, 0);
    bool closed = false;
    QObject::connect(viewer, &AttachmentViewer::closed, [&] { closed = true; });
    press(Qt::Key_Escape);
    // No event loop has run since the key press, so the signal must come during the key handling
    // itself.
    EXPECT_TRUE(closed);
    TestClock::settle();
    // A deleteLater waits for control to return to an event loop, which does not happen inside a
    // test body, so the deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

// A zoomed picture pans under a drag instead of paging; back at its own size it pages again.
TEST_F(AttachmentViewerTest, AZoomedPictureLocksPaging)
{
    open(kThree, 0);
    auto *first = qobject_cast<ZoomableImage *>(viewer->page(0));
    ASSERT_TRUE(first);
    first->zoomBy(2, QPointF(400, 300));
    EXPECT_FALSE(viewer->state().canPage());
    // The same drag of 300 turns the page further down, once the zoom is gone. Here it must leave
    // both the current index and the position untouched.
    drag(first, 300);
    clock.advance(400);
    EXPECT_EQ(viewer->state().current(), 0);
    EXPECT_DOUBLE_EQ(viewer->pagePosition(), 0);

    // Half of the doubled size is the picture's own size again, which unlocks paging.
    first->zoomBy(0.5, QPointF(400, 300));
    EXPECT_TRUE(viewer->state().canPage());
    // Right to left: the next page lies to the left, so a drag to the right brings it.
    drag(first, 300);
    clock.advance(400);
    EXPECT_EQ(viewer->state().current(), 1);
    // A short drag springs back.
    drag(viewer->page(1), 40);
    // 40 of the 800 pixels of width is a twentieth of the page, too little to turn it.
    clock.advance(400);
    EXPECT_EQ(viewer->state().current(), 1);
}

TEST_F(AttachmentViewerTest, ButtonsHideThreeSecondsAfterTheStart)
{
    open(kThree, 0);
    EXPECT_TRUE(viewer->state().controlsVisible());
    EXPECT_DOUBLE_EQ(viewer->controlsOpacity(), 1);
    clock.advance(AttachmentViewerState::kHideMs - 20);
    EXPECT_TRUE(viewer->state().controlsVisible());
    clock.advance(40);
    EXPECT_FALSE(viewer->state().controlsVisible());
    // The hide time is now 20 ms past and half a fade more, so the opacity must lie strictly
    // between its ends.
    clock.advance(AttachmentViewer::kFadeMs / 2);
    EXPECT_GT(viewer->controlsOpacity(), 0);
    EXPECT_LT(viewer->controlsOpacity(), 1);
    clock.advance(AttachmentViewer::kFadeMs);
    EXPECT_DOUBLE_EQ(viewer->controlsOpacity(), 0);
    // Faded buttons are hidden as well, not merely transparent.
    EXPECT_FALSE(viewer->button(u"save"_s)->isVisible());

    // A tap on the pager brings them back, and they stay.
    click(viewer->page(0));
    EXPECT_TRUE(viewer->state().controlsVisible());
    // Twice the hide time would be enough for a restarted timer to show itself. After a tap on a
    // picture none runs, unlike after a tap on a video.
    clock.advance(2 * AttachmentViewerState::kHideMs);
    EXPECT_TRUE(viewer->state().controlsVisible());
    EXPECT_DOUBLE_EQ(viewer->controlsOpacity(), 1);
}

TEST_F(AttachmentViewerTest, ATapOnAVideoShowsTheButtonsForThreeSeconds)
{
    open({video("clip.mp4"), picture("a.jpg")}, 0);
    AttachmentVideo *page = videoPage();
    ASSERT_TRUE(page);
    // A video page is shorter than the viewer, leaving a strip free at the bottom, and its tap
    // area in turn leaves out the strip of playback controls.
    EXPECT_EQ(page->height(), viewer->height() - AttachmentViewer::kVideoBottom);
    EXPECT_EQ(page->tapArea()->height(), page->height() - AttachmentVideo::kControlsHeight);
    clock.advance(AttachmentViewerState::kHideMs + AttachmentViewer::kFadeMs);
    // The tap below proves something only if the buttons are really hidden by now.
    ASSERT_FALSE(viewer->state().controlsVisible());
    click(page->tapArea());
    EXPECT_TRUE(viewer->state().controlsVisible());
    clock.advance(AttachmentViewerState::kHideMs + 20);
    EXPECT_FALSE(viewer->state().controlsVisible());
}

TEST_F(AttachmentViewerTest, SavesTheShownPictureAfterAMomentWhileOpen)
{
    const QString address = picture("b.png");
    // Cached before the viewer opens, since the address itself can never be loaded.
    put(cachedImagePathOf(address), pngBytes());
    open(kThree, 1);
    tap(u"save"_s);
    const QString target = savedMediaFolder() + u'/' + imageCacheKey(address) + u".png";
    clock.advance(AttachmentViewerState::kSaveDelayMs - 20);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The remaining 20 ms of the delay pass on the test clock, while qWaitFor turns the real event
    // loop. Each poll therefore advances the clock by a frame, or the save would never come due.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        clock.advance(TestClock::kFrameMs);
        return QFileInfo::exists(target) && !toasts().isEmpty();
    }));
    EXPECT_EQ(contentOf(target), pngBytes());

    // Closed before the moment has passed: nothing is saved.
    QFile::remove(target);
    tap(u"save"_s);
    viewer->close();
    clock.advance(2 * AttachmentViewerState::kSaveDelayMs);
    TestClock::settle();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(AttachmentViewerTest, SharesAShownPngOnceCopiedAsImagePng)
{
    const QString address = picture("b.png");
    put(cachedImagePathOf(address), pngBytes());
    open(kThree, 1);
    tap(u"share"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.size() == 1; }));
    const QString target = sharedMediaFolder() + u'/' + imageCacheKey(address) + u".png";
    EXPECT_TRUE(sharedMediaFolder().endsWith(u"/dravonel"));
    ASSERT_EQ(shared[0].size(), 1u);
    EXPECT_EQ(shared[0][0].path, target);
    EXPECT_EQ(shared[0][0].mimeType, u"image/png");
    EXPECT_EQ(contentOf(target), pngBytes());

    // The second share finds the copy there and does not copy again.
    put(cachedImagePathOf(address), pngBytes(Qt::red));
    tap(u"share"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.size() == 2; }));
    EXPECT_EQ(shared[1][0].path, target);
    EXPECT_EQ(contentOf(target), pngBytes());
    EXPECT_EQ(QDir(sharedMediaFolder()).entryList(QDir::Files).size(), 1);
}

// A video being copied has only its partial file: neither save nor share hands it out.
TEST_F(AttachmentViewerTest, APartialVideoCopyIsNeitherSavedNorShared)
{
    const QString address = video("clip.mp4");
    put(partialPathOf(cachedVideoPathOf(address)), QByteArrayLiteral("the first half"));
    open({address}, 0);
    tap(u"save"_s);
    tap(u"share"_s);
    // Long enough for a save to have come due, so the empty folder is not just a save still
    // waiting.
    clock.advance(2 * AttachmentViewerState::kSaveDelayMs);
    TestClock::settle();
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(QDir(savedMediaFolder()).entryList(QDir::Files).isEmpty());
    // The refusal is silent: no toast tells of it.
    EXPECT_TRUE(toasts().isEmpty());

    // Complete, it is shared itself, as video/mp4.
    put(cachedVideoPathOf(address), QByteArrayLiteral("the whole video"));
    tap(u"share"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.size() == 1; }));
    // The path is that of the cache itself: a video is handed out where it lies, without the copy
    // a picture gets.
    EXPECT_EQ(shared[0][0].path, cachedVideoPathOf(address));
    EXPECT_EQ(shared[0][0].mimeType, u"video/mp4");
}

// The screen stays awake exactly while a video plays: not while it waits for its source,
// not once paused (by the user or by minimising the window, after which it stays paused),
// and not after the viewer has gone.
TEST_F(AttachmentViewerTest, KeepsTheScreenAwakeWhileAVideoPlays)
{
    open({video("clip.mp4"), picture("a.jpg")}, 0);
    AttachmentVideo *page = videoPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(screenSaver.asked, 0);
    EXPECT_TRUE(page->controls()->isHidden());

    page->state().openSource(page->state().address());
    EXPECT_EQ(calls->sources, QStringList{video("clip.mp4")});
    // Opening the source starts the video, and with it comes the first request, granted with
    // cookie 41.
    EXPECT_EQ(screenSaver.asked, 1);
    EXPECT_TRUE(page->keepsScreenAwake());
    EXPECT_FALSE(page->controls()->isHidden());

    page->playButton()->click();
    EXPECT_EQ(calls->pauses, 1);
    EXPECT_EQ(screenSaver.released, std::vector<quint32>{41});

    page->playButton()->click();
    EXPECT_EQ(screenSaver.asked, 2);
    window.showMinimized();
    // Lets the change of window state reach the viewer, which pauses the video in answer to it.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls->pauses, 2);
    EXPECT_EQ(screenSaver.released, (std::vector<quint32>{41, 42}));
    window.showNormal();
    QCoreApplication::processEvents();
    // The one play is the second click on the button. Had restoring the window resumed the video,
    // there would be two.
    EXPECT_EQ(calls->plays, 1);
    EXPECT_FALSE(page->keepsScreenAwake());

    page->playButton()->click();
    EXPECT_EQ(screenSaver.asked, 3);
    // Deleted while the third grant is in use: destruction alone has to give back cookie 43.
    delete viewer;
    EXPECT_EQ(screenSaver.released, (std::vector<quint32>{41, 42, 43}));
}

// Let go before the desktop answers, the grant is given straight back when it comes.
TEST_F(AttachmentViewerTest, AScreenGrantArrivingAfterTheReleaseIsGivenBack)
{
    screenSaver.answerAtOnce = false;
    ScreenAwake awake(u"test"_s);
    awake.hold(true);
    // Holding twice is one request, so a single release is enough to let go.
    awake.hold(true);
    EXPECT_EQ(screenSaver.asked, 1);
    awake.hold(false);
    // There is no cookie to give back yet. Once the answer brings 41, it has to be returned at
    // once, as nobody holds the screen any more.
    EXPECT_TRUE(screenSaver.released.empty());
    screenSaver.answer();
    EXPECT_EQ(screenSaver.released, std::vector<quint32>{41});
}

TEST_F(AttachmentViewerTest, ATileOpensTheViewerAtItsAttachment)
{
    // The capital letters in c.PNG check that the file ending is matched without regard to case.
    const QStringList attachments{picture("a.jpg"), video("clip.mp4"), picture("c.PNG")};
    const bool videos[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto *tile = new AttachmentTile(attachments, i, &window);
        tile->setGeometry(10, 10, 180, AttachmentTile::kHeight);
        tile->show();
        EXPECT_EQ(tile->isVideo(), videos[i]);
        EXPECT_EQ(tile->image() == nullptr, videos[i]);
        tile->click();
        ASSERT_TRUE(tile->viewer());
        viewer = tile->viewer();
        EXPECT_EQ(viewer->state().current(), i);
        EXPECT_EQ(viewer->state().attachments(), attachments);
        EXPECT_EQ(viewer->geometry(), window.rect());
        // A widget can have the focus only in an active window, so the check is waived where the
        // desktop has not activated the test window.
        EXPECT_TRUE(viewer->hasFocus() || !window.isActiveWindow());
        // The viewer goes before the tile that opened it, and both before the next round adds its
        // own to the window.
        delete viewer;
        delete tile;
    }
}

TEST_F(AttachmentViewerTest, Pictures)
{
    // Names of their own: no other test has sent these to the network.
    const QStringList attachments{picture("street.jpg"), video("tour.mp4"), picture("yard.png")};
    // Only the first picture is in the cache, so the waits below look at tile and page 0 alone;
    // the other picture has nothing to load from.
    put(cachedImagePathOf(attachments[0]), pngBytes(QColor(0x0D, 0x47, 0xA1), QSize(320, 200)));
    for (const bool dark : {false, true}) {
        dv::test::useAppearance(dark);
        QWidget grid;
        grid.resize(420, 150);
        for (int i = 0; i < 3; ++i) {
            auto *tile = new AttachmentTile(attachments, i, &grid);
            // The tiles start at 10, 145 and 280; the last ends at 410, inside the grid's width of
            // 420.
            tile->setGeometry(10 + i * 135, 10, 130, AttachmentTile::kHeight);
        }
        grid.show();
        // Loading needs both the event loop and the clock, so every poll also advances one frame.
        // An absent tile or image counts as not ready yet.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            clock.advance(TestClock::kFrameMs);
            const auto *first = grid.findChildren<AttachmentTile *>().value(0);
            return first && first->image() && first->image()->status() == AppImage::Status::loaded;
        }));
        dv::test::saveScreen(&grid, u"attachment_tiles"_s);

        open(attachments, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            clock.advance(TestClock::kFrameMs);
            auto *shown = qobject_cast<ZoomableImage *>(viewer->page(0));
            return shown && !shown->image().isNull();
        }));
        dv::test::saveScreen(viewer, u"attachment_viewer"_s);
        delete viewer;
    }
    // Back to the light appearance, so the tests that follow do not start in the dark one.
    dv::test::useAppearance(false);
}

} // namespace
