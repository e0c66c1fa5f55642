/*
 * Drives the full-window media viewer through opening, hiding its tool bar, keys, mouse movement,
 * video addresses and downloads, and tests the two-finger detector by itself. The fixture opens
 * the viewer from a small bubble in a 1280 by 800 window and advances a test clock for animations
 * and delays, with real waits where work runs outside that clock. Parts of the viewer are found by
 * object name below its layer, so open() has to run before they are looked up. A video factory
 * records addresses in place of playing them.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"
#include "TestFolders.h"
#include "TestHelpers.h"

#include "common/controls/TapArea.h"
#include "common/media/MediaGalleryViewer.h"
#include "common/media/MediaSaver.h"
#include "common/media/ZoomableImage.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPointingDevice>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dv {
namespace {

using dv::test::u8;

// A picture address that never answers: the viewer's image loader just fails.
const char *const kPicture = "http://127.0.0.1:9/photo.jpg";

TEST(MediaGalleryViewer, TheMediaGrowsFromTheBubblesRectangleToTheWindow)
{
    // The margins are what remains around the bubble: 1280 - 100 - 150 = 1030 at the right and 800
    // - 200 - 150 = 450 at the bottom.
    EXPECT_EQ(MediaGalleryViewerState::closedMargins(QPointF(100, 200), QSizeF(150, 150), QSizeF(1280, 800)),
              QMargins(100, 200, 1030, 450));
    EXPECT_EQ(MediaGalleryViewerState::openedMargins(), QMargins(0, 0, 0, 50));
    const QEasingCurve curve = MediaGalleryViewerState::growCurve();
    EXPECT_EQ(curve.type(), QEasingCurve::BezierSpline);
    // The growth starts slowly: after a fifth of the time less than a tenth of the way is done.
    EXPECT_LT(curve.valueForProgress(0.2), 0.1);
}

class MediaViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is static and captures this fixture, so TearDown replaces it with an empty
        // one. It returns a plain widget, and no video is ever loaded.
        MediaGalleryViewerState::setVideoFactory([this](const QString &address, QWidget *parent) {
            videos.append(address);
            return new QWidget(parent);
        });
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // The window owns the bubble. A test may still delete it early, since Qt then takes it out
        // of its parent's children.
        bubble = new QWidget(window.get());
        bubble->setGeometry(100, 200, 150, 150);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        viewer = std::make_unique<MediaGalleryViewerState>();
        QObject::connect(viewer.get(), &MediaGalleryViewerState::closed, [this] { ++closes; });
    }
    void TearDown() override
    {
        // The viewer's layer is a child of the window, so the viewer goes while that window still
        // exists.
        viewer.reset();
        window.reset();
        MediaGalleryViewerState::setVideoFactory({});
    }
    void open(const QString &address = u(kPicture))
    {
        // The position and size repeat the bubble's geometry, from which the growth starts.
        QCoro::waitFor(viewer->open(bubble, {address}, QPointF(100, 200), nullptr, QSizeF(1280, 800), QSizeF(150, 150)));
    }
    QWidget *part(const char *name) const { return viewer->layer()->findChild<QWidget *>(u(name)); }
    // Open means three things at once: the viewer says so, the media box fills the window except
    // the bottom 50 pixels (800 - 50 = 750), and the fade has stopped. Checking only one of them
    // could catch the viewer halfway.
    bool waitUntilOpen()
    {
        return clock.advanceUntil([&] {
            return viewer->isOpened() && part("mediaBox")->geometry() == QRect(0, 0, 1280, 750)
                   && viewer->fade()->state() == QAbstractAnimation::Stopped;
        }, 1000);
    }

    // Declared first, so the clock exists before the window and the viewer and is destroyed after
    // them.
    test::TestClock clock;
    std::unique_ptr<QWidget> window;
    QWidget *bubble = nullptr;
    std::unique_ptr<MediaGalleryViewerState> viewer;
    int closes = 0;
    QStringList videos;
};

TEST_F(MediaViewerTest, OpeningStartsAtTheBubbleAndFillsTheWindowAboveTheBottomBar)
{
    open();
    ASSERT_NE(viewer->layer(), nullptr);
    EXPECT_EQ(viewer->layer()->parentWidget(), window.get());
    EXPECT_EQ(viewer->layer()->geometry(), window->rect());
    // No time has passed on the clock yet, so the box still lies on the bubble and the corners are
    // square; the radius of 5 is checked once the opening is done.
    EXPECT_FALSE(viewer->isOpened());
    EXPECT_EQ(part("mediaBox")->geometry(), QRect(100, 200, 150, 150));
    EXPECT_EQ(viewer->layer()->layoutDirection(), Qt::RightToLeft);
    ASSERT_NE(viewer->layer()->findChild<ZoomableImage *>(), nullptr);
    EXPECT_EQ(viewer->layer()->findChild<ZoomableImage *>()->cornerRadius(), 0);
    ASSERT_TRUE(waitUntilOpen());
    EXPECT_TRUE(viewer->layer()->hasFocus());
    EXPECT_EQ(viewer->layer()->findChild<ZoomableImage *>()->cornerRadius(), 5);
    EXPECT_TRUE(part("toolBar")->isVisible());
    // Both buttons are centred vertically with integer division, (800 - 45) / 2 = 377, and keep 20
    // pixels from their side: 1280 - 20 - 45 = 1215 for the right one.
    EXPECT_EQ(part("previous")->geometry(), QRect(20, (800 - 45) / 2, 45, 45));
    EXPECT_EQ(part("next")->geometry(), QRect(1280 - 20 - 45, (800 - 45) / 2, 45, 45));
    // From the right: download, then share; back at the left.
    EXPECT_GT(part("download")->geometry().left(), part("share")->geometry().left());
    EXPECT_LT(part("back")->geometry().left(), part("share")->geometry().left());

    // A second opening uses the same layer and starts again from the bubble.
    QWidget *layer = viewer->layer();
    viewer->close();
    EXPECT_EQ(closes, 1);
    // closed is reported at once, but the layer stays visible until the fade has run. The pointer
    // is kept to compare it after the second opening.
    ASSERT_TRUE(clock.advanceUntil([&] { return !layer->isVisible(); }, MediaGalleryViewerState::kFadeMs));
    open();
    EXPECT_EQ(viewer->layer(), layer);
    EXPECT_FALSE(viewer->isOpened());
    EXPECT_EQ(part("mediaBox")->geometry(), QRect(100, 200, 150, 150));
    EXPECT_TRUE(waitUntilOpen());
}

TEST_F(MediaViewerTest, EscapeShowsTheHiddenToolBarThenCloses)
{
    // Set before opening, so that the first hiding already uses the short delay.
    viewer->setHideDelay(30);
    open();
    ASSERT_TRUE(waitUntilOpen());
    // No movement: the tool bar and the side buttons go.
    ASSERT_TRUE(clock.advanceUntil([&] { return viewer->isEnlarged(); }, 30));
    EXPECT_FALSE(part("toolBar")->isVisible());
    EXPECT_FALSE(part("previous")->isVisible());
    // A released key does nothing; a pressed Escape brings the tool bar back.
    QTest::keyRelease(viewer->layer(), Qt::Key_Escape);
    EXPECT_TRUE(viewer->isEnlarged());
    // A long delay from here on keeps the tool bar from hiding itself again between the key
    // presses.
    viewer->setHideDelay(60000);
    QTest::keyPress(viewer->layer(), Qt::Key_Escape);
    EXPECT_FALSE(viewer->isEnlarged());
    EXPECT_TRUE(part("toolBar")->isVisible());
    QTest::keyClick(viewer->layer(), Qt::Key_Left);
    QTest::keyClick(viewer->layer(), Qt::Key_A);
    EXPECT_EQ(closes, 0);
    // With the tool bar visible the same key closes the viewer; the earlier press only brought the
    // bar back.
    QTest::keyPress(viewer->layer(), Qt::Key_Escape);
    ASSERT_TRUE(clock.advanceUntil([&] { return closes == 1; }, MediaGalleryViewerState::kFadeMs));
    EXPECT_FALSE(viewer->isShown());
    EXPECT_FALSE(viewer->hideTimer().isActive());
}

TEST_F(MediaViewerTest, MovementOrATapBringsTheToolBarBack)
{
    open();
    ASSERT_TRUE(waitUntilOpen());
    viewer->toggleEnlarged();
    ASSERT_TRUE(viewer->isEnlarged());
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 400), QPointF(400, 400), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewer->layer(), &move);
    EXPECT_FALSE(viewer->isEnlarged());
    EXPECT_TRUE(viewer->hideTimer().isActive());
    EXPECT_EQ(viewer->hideTimer().interval(), 3000);
    // At y = 780 the click lies below the media box, which ends at 750, and so lands in the bottom
    // strip and not on the picture.
    QTest::mouseClick(viewer->layer(), Qt::LeftButton, {}, QPoint(640, 780));
    EXPECT_TRUE(viewer->isEnlarged());
}

TEST_F(MediaViewerTest, MovementWithTheToolBarShownOnlyKeepsItLonger)
{
    open();
    ASSERT_TRUE(waitUntilOpen());
    ASSERT_FALSE(viewer->isEnlarged());
    int redraws = 0;
    QObject::connect(viewer.get(), &MediaGalleryViewerState::redrawn, [&] { ++redraws; });
    // With the timer stopped by hand, finding it active afterwards proves that the movement
    // restarted it. No redraw may come with that.
    viewer->hideTimer().stop();
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 400), QPointF(400, 400), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewer->layer(), &move);
    EXPECT_FALSE(viewer->isEnlarged());
    EXPECT_TRUE(viewer->hideTimer().isActive());
    EXPECT_EQ(redraws, 0);
}

TEST_F(MediaViewerTest, VideoAddressesGoToTheVideoView)
{
    open(u8("https://cdn.example/v/clip.mp4"));
    EXPECT_EQ(videos, QStringList{u8("https://cdn.example/v/clip.mp4")});
    EXPECT_EQ(viewer->layer()->findChild<ZoomableImage *>(), nullptr);
}

// Places a small picture at the cache path of the address, so that a download has something to
// copy although the address never answers. The format is given explicitly, so the extension of
// that path does not decide it.
QString cachePicture(const QString &address)
{
    const QString path = cachedImagePathOf(address);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

TEST_F(MediaViewerTest, DownloadSavesOnlyWhileTheOpenerIsThere)
{
    cachePicture(u(kPicture));
    open();
    const QDir saved(savedMediaFolder());
    static_cast<TapArea *>(part("download"))->click();
    clock.advance(MediaGalleryViewerState::kDownloadDelayMs);
    // The copy itself runs on a worker: a real wait, as long as it takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.entryList(QDir::Files).isEmpty(); }, 15000));

    // Emptying the folder makes sure that a file found later could only come from the second
    // click.
    QDir(savedMediaFolder()).removeRecursively();
    static_cast<TapArea *>(part("download"))->click();
    // The opener disappears after the click but before the delay is over, so its existence has to
    // be checked when the delay ends. The extra 300 gives a wrong copy time to show up.
    delete bubble;
    clock.advance(MediaGalleryViewerState::kDownloadDelayMs + 300);
    EXPECT_TRUE(QDir(savedMediaFolder()).entryList(QDir::Files).isEmpty());
}

TEST(TwoFingerDetector, EverySecondAndFurtherFingerStartsAndAnyLiftEnds)
{
    // Around the viewer's picture, which takes touches itself.
    ZoomableImage picture({});
    picture.resize(300, 300);
    int starts = 0;
    int ends = 0;
    auto *detector = new TwoFingerDetector(&picture);
    QObject::connect(detector, &TwoFingerDetector::started, [&] { ++starts; });
    QObject::connect(detector, &TwoFingerDetector::ended, [&] { ++ends; });
    picture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
    auto *device = QTest::createTouchDevice();
    // Each statement sends one touch event, because the temporary sequence is committed when it is
    // destroyed. One finger alone starts nothing.
    QTest::touchEvent(&picture, device).press(1, QPoint(10, 10));
    EXPECT_EQ(starts, 0);
    QTest::touchEvent(&picture, device).stationary(1).press(2, QPoint(50, 50));
    QTest::touchEvent(&picture, device).stationary(1).stationary(2).press(3, QPoint(90, 90));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(detector->fingersDown(), 3);
    // Lifting one of three fingers ends the gesture and sets the count to 0, although two fingers
    // still rest on the picture. The next press therefore counts as 1 and gives no third start.
    QTest::touchEvent(&picture, device).stationary(1).stationary(3).release(2, QPoint(50, 50));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(detector->fingersDown(), 0);
    // A fourth finger counts from one again.
    QTest::touchEvent(&picture, device).stationary(1).stationary(3).press(4, QPoint(120, 120));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(detector->fingersDown(), 1);
}

} // namespace
} // namespace dv
