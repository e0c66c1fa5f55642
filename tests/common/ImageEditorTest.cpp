/*
 * Follows a picture through the editor, from the file that is read to the JPEG handed to whoever
 * opened it. In ImageEditorBloc a started event reads the file and publishes a state with a new
 * editor key, a confirmed event carrying that key starts a render, and the finished render goes to
 * the opener's callback. The page tests click real tools over real workers and files; where the
 * order of events matters, HeldWork replaces both workers and the test finishes each one by hand.
 * The callback travels through the shared pendingRouteResult() slot, which has to be filled before
 * an editor is made, because making one empties it.
 */
#include "TestFolders.h"
#include "TestPictures.h"

#include "common/controls/TapArea.h"
#include "common/media/ImageCropEditor.h"
#include "common/media/ImageEdit.h"
#include "common/media/ImageEditorBloc.h"
#include "common/media/ImageEditorPage.h"
#include "common/routing/PendingRouteResult.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPromise>
#include <QtGui/QImageReader>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dv {
namespace {

using test::encoded;
using test::jpegTurnedByExif;
using test::quadrantColours;
using test::quadrants;

// Opening for writing truncates, so tests can reuse a name. The file is closed when the QFile goes
// out of scope, so the bytes are on disk before the caller uses the path.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(test::applicationSupportFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The sampling factors of each component in the JPEG's frame header (0x11: full colour).
std::vector<int> samplingFactors(const QByteArray &jpeg)
{
    // Starts behind the two-byte start marker and looks for a baseline (0xC0) or progressive
    // (0xC2) frame header. From the 0xFF, the component count is at offset 9 and three bytes per
    // component follow, the middle one holding the sampling: offsets 11, 14 and 17. With no header
    // found the list is empty and the comparison in the test fails.
    for (qsizetype i = 2; i + 10 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            std::vector<int> factors;
            const int components = static_cast<unsigned char>(jpeg[i + 9]);
            for (int c = 0; c < components; ++c)
                factors.push_back(static_cast<unsigned char>(jpeg[i + 11 + 3 * c]));
            return factors;
        }
    }
    return {};
}

// The editor's reading and rendering held back by the test: every call hands out a
// future that the test finishes when it chooses, or, with atOnce, one already done
// (a worker that wins the race against the interface thread).
class HeldWork {
public:
    // One requested render: the edit as the worker received it, and the promise the test will
    // finish. QPromise cannot be copied, so it is held through a shared pointer.
    struct Render {
        ImageEditDescription edit;
        std::shared_ptr<QPromise<std::optional<QByteArray>>> promise;
    };
    // Has to be set before the confirmation that starts the render; it does nothing for renders
    // already handed out.
    bool renderAtOnce = false;

    // Gives the bloc its reader and its renderer. Both callbacks capture this object, so it must
    // outlive the bloc; the tests declare it first for that reason.
    ImageEditorWork work()
    {
        return {
            [this](const QString &path) {
                auto promise = std::make_shared<QPromise<std::optional<PickedPicture>>>();
                // Started but not finished: whoever holds the future sees work that is still going
                // on.
                promise->start();
                m_reads.push_back({path, promise});
                return promise->future();
            },
            [this](const QByteArray &source, const ImageEditDescription &edit) {
                auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
                promise->start();
                renders.push_back({edit, promise});
                // The promise is finished before the bloc has even been given the future, so the
                // bloc meets one that is already done. The result is simply the source bytes.
                if (renderAtOnce)
                    finish(*promise, std::optional<QByteArray>(source));
                return promise->future();
            },
        };
    }

    size_t reads() const { return m_reads.size(); }
    // Finishes the oldest read with the picture, or as a file that could not be read.
    void finishRead(const std::optional<QImage> &picture)
    {
        // Reads are answered in the order they were asked for. at() throws if the test answers
        // more reads than were made.
        auto promise = m_reads.at(m_nextRead++).second;
        if (picture)
            finish(*promise, std::optional<PickedPicture>(PickedPicture{encoded(*picture, "png"), *picture}));
        else
            finish(*promise, std::optional<PickedPicture>());
    }
    // Renders are finished by index, so a test may choose the order. The bytes are a fixed word
    // and no real picture, enough to follow them to the callback.
    void finishRender(size_t index) { finish(*renders.at(index).promise, std::optional<QByteArray>("jpeg")); }

    std::vector<Render> renders;

private:
    // The result is added before finish(), since a finished promise takes no more results. Running
    // the posted events here lets a test check the bloc right after finishing a step, without
    // waiting.
    template <class T>
    static void finish(QPromise<T> &promise, T value)
    {
        promise.addResult(std::move(value));
        promise.finish();
        // The holder hears of it through the event loop; let it run now.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }
    std::vector<std::pair<QString, std::shared_ptr<QPromise<std::optional<PickedPicture>>>>> m_reads;
    // Index of the oldest read not yet answered.
    size_t m_nextRead = 0;
};

class ImageEditorTest : public ::testing::Test {
protected:
    // Fills the slot before the test body, and so before an editor can be made there.
    void SetUp() override { listen(); }
    // The opener's callback in the result slot, for the next editor made.
    void listen()
    {
        // Every call is recorded, even one with an invalid value, so the tests can tell "closed
        // with nothing" from "never called".
        pendingRouteResult() = [this](const QVariant &value) { results.push_back(value); };
    }
    // The callback captures the fixture; one that no editor took must not be left for a later
    // test.
    void TearDown() override { pendingRouteResult().reset(); }

    // Opens a page over the real workers and returns it once its editor exists. The checks are
    // EXPECT because gtest's ASSERT cannot be used in a function that returns a value; callers
    // that depend on the editor test it again.
    std::unique_ptr<ImageEditorPage> openPage(const QString &path)
    {
        auto page = std::make_unique<ImageEditorPage>(path);
        page->resize(600, 700);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // The file is read on a worker; the editor comes with the state that carries it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->editor() != nullptr; }, 10000));
        return page;
    }
    // Takes the key from the current state, so the confirmation refers to the picture the bloc
    // holds now. Before a read that key is 0.
    static ImageEditorConfirmed confirmation(const ImageEditorBloc &bloc, ImageEditDescription edit = {})
    {
        return ImageEditorConfirmed{bloc.state().editorKey, edit};
    }
    // Waits for at least this many results, so a test that allows exactly one also has to check
    // the size.
    bool waitForResult(size_t count = 1)
    {
        return QTest::qWaitFor([&] { return results.size() >= count; }, 10000);
    }
    // Names the format, so bytes that are not a JPEG give a null image and fail the size checks.
    QImage resultImage(size_t index = 0) const
    {
        return QImage::fromData(results.at(index).toByteArray(), "JPEG");
    }

    std::vector<QVariant> results;
};

TEST_F(ImageEditorTest, ConfirmingUntouchedGivesTheWholePictureAsFullColourJpeg)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    ASSERT_NE(page->editor(), nullptr);
    // The frame starts on the whole picture, which counts as no crop.
    EXPECT_FALSE(page->editor()->editDescription().needCrop);
    QTest::mouseClick(page->confirmAction(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(results.size(), 1u);
    const QByteArray jpeg = results[0].toByteArray();
    // QBuffer takes a non-const array; the cast is harmless because the buffer is opened for
    // reading only.
    QBuffer buffer(const_cast<QByteArray *>(&jpeg));
    buffer.open(QIODevice::ReadOnly);
    // No format is given, so the reader works it out from the bytes themselves.
    EXPECT_EQ(QImageReader(&buffer).format(), QByteArray("jpeg"));
    const QImage image = resultImage();
    EXPECT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(quadrantColours(image), QStringLiteral("RGBY"));
    // Three components, each sampled 1 × 1: the colour is stored at full resolution, not halved.
    EXPECT_EQ(samplingFactors(jpeg), (std::vector<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(page->bloc().state().status, ImageCropperStatus::select);
    EXPECT_FALSE(page->bloc().state().busy);
}

// However confirmations, the read and the render interleave, one opening gives at
// most one result; each step below is run by the test, none by a clock.
TEST_F(ImageEditorTest, ConfirmingTwiceGivesOneResult)
{
    // confirm uses the current editor key and confirmStale one that was never given out;
    // renderAtOnce only changes how later renders behave; close destroys the bloc.
    enum Step { confirm, confirmStale, read, render, renderAtOnce, close };
    // A script of steps with the number of renders it may start and of results it may give.
    struct Case {
        const char *name;
        std::vector<Step> steps;
        size_t renders;
        size_t results;
    };
    // In the first row the read brings the picture, the first confirm starts render 0, the second
    // is dropped because the bloc is busy, and finishing render 0 gives the one result. In the
    // last row the render finishes after its bloc is gone, so it was started but nothing is
    // delivered.
    const Case cases[] = {
        {"twice while rendering", {read, confirm, confirm, render}, 1, 1},
        {"twice, the render done before the wait", {read, renderAtOnce, confirm, confirm}, 1, 1},
        {"again after the result", {read, confirm, render, confirm}, 1, 1},
        {"before the picture, then twice", {confirm, read, confirm, confirm, render}, 1, 1},
        {"only before the picture", {confirm, confirm, read}, 0, 0},
        {"an edit of no picture this holder knows", {read, confirmStale}, 0, 0},
        {"the page left while rendering", {read, confirm, close, render}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // The bloc of the previous case took the callback with it, so the slot is filled again
        // before the next one is made.
        listen();
        HeldWork held;
        // Held by pointer so that a step can destroy it in mid-render. No step that uses the bloc
        // may follow close.
        auto bloc = std::make_unique<ImageEditorBloc>(held.work());
        bloc->add(ImageEditorStarted{QStringLiteral("/picked.png")});
        ASSERT_EQ(held.reads(), 1u);
        for (const Step step : c.steps) {
            switch (step) {
            case confirm: bloc->add(confirmation(*bloc)); break;
            // One above the current key matches no picture, so not even a render may start.
            case confirmStale: bloc->add(ImageEditorConfirmed{bloc->state().editorKey + 1, {}}); break;
            case read: held.finishRead(quadrants(40, 40)); break;
            // Render 0 is enough, as no case expects a second one.
            case render: held.finishRender(0); break;
            case renderAtOnce: held.renderAtOnce = true; break;
            case close: bloc.reset(); break;
            }
        }
        EXPECT_EQ(held.renders.size(), c.renders);
        EXPECT_EQ(results.size(), c.results);
        // After close there is no state left to look at.
        if (bloc && c.results == 1) {
            EXPECT_EQ(bloc->state().status, ImageCropperStatus::select);
            EXPECT_FALSE(bloc->state().busy);
        }
    }
}

TEST_F(ImageEditorTest, TheStateSaysBusyWhileTheEditCarriedByTheConfirmationRenders)
{
    HeldWork held;
    ImageEditorBloc bloc(held.work());
    std::vector<ImageEditorState> published;
    QObject::connect(&bloc, &BlocBase::changed, [&] { published.push_back(bloc.state()); });
    bloc.add(ImageEditorStarted{QStringLiteral("/picked.png")});
    held.finishRead(quadrants(40, 20));
    // Starting publishes nothing by itself; the first state comes with the picture and the first
    // key, 1.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].editorKey, 1);
    EXPECT_EQ(published[0].picture.size(), QSize(40, 20));
    EXPECT_FALSE(published[0].busy);

    const ImageEditDescription edit{QRectF(0, 0, 20, 20), true, true, 90};
    bloc.add(confirmation(bloc, edit));
    ASSERT_EQ(held.renders.size(), 1u);
    // The edit reaches the worker exactly as the confirmation carried it: crop, mirror and turn
    // together.
    EXPECT_EQ(held.renders[0].edit, edit);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_TRUE(published[1].busy);
    EXPECT_EQ(published[1].status, ImageCropperStatus::open);

    held.finishRender(0);
    // Three states in all: picture, busy, done. Status and busy change in the same one, so a
    // listener never sees the editor finished but still busy.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[2].status, ImageCropperStatus::select);
    EXPECT_FALSE(published[2].busy);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].toByteArray(), QByteArray("jpeg"));
}

TEST_F(ImageEditorTest, AnExifTurnedPhotoComesBackUprightCroppedInItsUprightPixels)
{
    // Stored 200 × 100, shown 100 × 200 after the quarter turn.
    const auto page = openPage(writeFile(QStringLiteral("portrait.jpg"), jpegTurnedByExif(quadrants(200, 100))));
    ASSERT_NE(page->editor(), nullptr);
    // Size and crop are both given in upright pixels; a crop taken in stored ones would cut out
    // another part of the photo.
    EXPECT_EQ(page->editor()->pictureSize(), QSize(100, 200));
    // The upper square of the upright picture.
    page->editor()->setCropRect(QRectF(0, 0, 100, 100));
    QTest::mouseClick(page->confirmAction(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    const QImage image = resultImage();
    // The crop is the upper half of 100 × 200, so it holds just the two upper quadrants, and only
    // the first two colours say anything.
    EXPECT_EQ(image.size(), QSize(100, 100));
    // Upright, the stored bottom-left (blue) is at the top left and the stored top-left (red) at the top right.
    EXPECT_EQ(quadrantColours(image).left(2), QStringLiteral("BR"));
}

TEST_F(ImageEditorTest, DecodingForACoverSizeShrinksUprightAndNeverEnlarges)
{
    // Stored 200 × 100, 100 × 200 upright; 50 × 50 is covered by 50 × 100.
    const QByteArray turned = jpegTurnedByExif(quadrants(200, 100));
    // The larger of the two ratios decides: 50/100 = 0.5 against 50/200 = 0.25, so everything is
    // halved to 50 × 100.
    const QImage small = decodeUpright(turned, QSize(50, 50));
    EXPECT_EQ(small.size(), QSize(50, 100));
    EXPECT_EQ(quadrantColours(small).left(2), QStringLiteral("BR"));
    EXPECT_EQ(readUpright(writeFile(QStringLiteral("cover.jpg"), turned), QSize(50, 50)).size(), QSize(50, 100));
    // Covering 400 × 400 would need a factor of 4; the picture keeps its own size instead.
    EXPECT_EQ(decodeUpright(turned, QSize(400, 400)).size(), QSize(100, 200));
    // The ratios are 40/200 = 0.2 and 40/100 = 0.4; the larger gives 80 × 40, which covers the
    // square.
    EXPECT_EQ(decodeUpright(encoded(quadrants(200, 100), "png"), QSize(40, 40)).size(), QSize(80, 40));
}

TEST_F(ImageEditorTest, TurnsAddUpAndResetClearsEverything)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    const auto tools = page->tools();
    // The tools are addressed by position: 0 resets, 1 turns by −90 and 2 by +90. Reordering the
    // bar breaks these tests.
    ASSERT_EQ(tools.size(), 5);
    // rotateLeft turns +90, rotateRight −90.
    QTest::mouseClick(tools[2], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 90);
    QTest::mouseClick(tools[1], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 0);
    QTest::mouseClick(tools[1], Qt::LeftButton);
    // A turn below zero wraps round: 0 − 90 is kept as 270, not −90.
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 270);
    QTest::mouseClick(tools[3], Qt::LeftButton);
    // Adds a crop to the turn, so that the reset has more than one kind of edit to clear.
    // Afterwards the crop is the full 120 × 80 again and counts as none.
    page->editor()->setCropRect(QRectF(10, 10, 50, 50));
    QTest::mouseClick(tools[0], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription(), (ImageEditDescription{QRectF(0, 0, 120, 80), false, false, 0}));
}

TEST_F(ImageEditorTest, DraggingACornerMakesASquareInsideThePicture)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    ImageCropEditor &editor = *page->editor();
    // The shown rectangle is in the widget's coordinates, which the mouse needs; cropRect() below
    // is in the picture's pixels.
    const QRectF frame = editor.shownCropRect();
    const QPoint corner = frame.topLeft().toPoint();
    QTest::mousePress(&editor, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&editor, corner + QPoint(40, 40));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, corner + QPoint(40, 40));
    // The largest square from the opposite corner that stays in the picture.
    const QRectF crop = editor.cropRect();
    // The corner opposite the dragged one stays at (120, 80). A square from there can be no higher
    // than the picture, so its side is 80 and it runs from x = 40 to 120. The tolerances absorb
    // rounding to whole mouse pixels.
    EXPECT_NEAR(crop.width(), crop.height(), 0.01);
    EXPECT_NEAR(crop.height(), 80, 0.5);
    EXPECT_NEAR(crop.right(), 120, 0.5);
    EXPECT_NEAR(crop.bottom(), 80, 0.5);
    EXPECT_TRUE(editor.editDescription().needCrop);
    // Then moved by its middle, it stays inside.
    const QPoint middle = editor.shownCropRect().center().toPoint();
    QTest::mousePress(&editor, Qt::LeftButton, {}, middle);
    // Far beyond the picture on purpose: the frame has to stop at the left edge and keep its width
    // of 80, not shrink against it.
    QTest::mouseMove(&editor, middle + QPoint(-2000, 0));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, middle + QPoint(-2000, 0));
    EXPECT_NEAR(editor.cropRect().left(), 0, 0.5);
    EXPECT_NEAR(editor.cropRect().width(), 80, 0.5);
}

TEST_F(ImageEditorTest, ZoomingIsNoEditAndStopsAtEight)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    ImageCropEditor &editor = *page->editor();
    const ImageEditDescription before = editor.editDescription();
    const QRectF shown = editor.shownPictureRect();
    // A factor of 20 is cut to the limit of 8. Zoom changes only the view, so the description of
    // the edit must stay equal.
    editor.zoomBy(20, shown.center());
    EXPECT_DOUBLE_EQ(editor.zoom(), 8);
    EXPECT_EQ(editor.editDescription(), before);
    // Zoomed about its centre, the picture still covers where it was.
    EXPECT_TRUE(editor.shownPictureRect().contains(shown));
    // Moving the frame while zoomed keeps it in the picture's own pixels.
    const QRectF frame = editor.shownCropRect();
    // A press and release without movement must not shift the frame, even at this zoom, where a
    // small slip would be easy to see in the shown rectangle.
    QTest::mouseClick(&editor, Qt::LeftButton, {}, shown.center().toPoint());
    EXPECT_EQ(editor.cropRect(), QRectF(0, 0, 120, 80));
    EXPECT_EQ(editor.shownCropRect(), frame);
    // Resetting clears the zoom too, although it is no part of the edit.
    QTest::mouseClick(page->tools()[0], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(editor.zoom(), 1);
}

TEST_F(ImageEditorTest, TheExportShowsTheMirrorTheEditorShows)
{
    // Read row by row the quadrants are R G over B Y, so swapping left and right gives G R over Y
    // B.
    const QImage picture = quadrants(120, 80);
    // Mirrored alone: left and right swap.
    EXPECT_EQ(quadrantColours(applyImageEdit(picture, {QRectF(), false, true, 0})), QStringLiteral("GRYB"));
    // Mirrored after a quarter turn: the turned picture, mirrored left to right on screen.
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(picture, "png")));
    page->editor()->rotate(90);
    page->editor()->flip();
    // The expected picture is built with Qt alone. Order matters: RGBY turned is BRYG and then
    // mirrored RBGY, while mirroring first and turning after would give YGBR.
    const QImage shownTurn = picture.transformed(QTransform().rotate(90));
    EXPECT_EQ(quadrantColours(applyImageEdit(picture, page->editor()->editDescription())),
              quadrantColours(shownTurn.mirrored(true, false)));
}

TEST_F(ImageEditorTest, AConfirmBeforeThePictureLoadedDoesNotBlockLaterOnes)
{
    HeldWork held;
    ImageEditorBloc bloc(held.work());
    // There is no picture yet, so this must leave no trace: had it set busy or used up the
    // callback, the confirmation at the end would be lost.
    bloc.add(confirmation(bloc));
    EXPECT_FALSE(bloc.state().busy);
    EXPECT_EQ(bloc.state().status, ImageCropperStatus::open);
    // An unreadable file leaves the area empty and publishes nothing.
    bloc.add(ImageEditorStarted{QStringLiteral("/missing.png")});
    held.finishRead(std::nullopt);
    EXPECT_FALSE(bloc.state().imageBytes);
    // The key stays 0 until a picture has been read.
    EXPECT_EQ(bloc.state().editorKey, 0);

    // The same bloc can be started again after a failed read; the picture then counts as its
    // first.
    bloc.add(ImageEditorStarted{QStringLiteral("/late.png")});
    held.finishRead(quadrants(40, 40));
    ASSERT_TRUE(bloc.state().imageBytes);
    bloc.add(confirmation(bloc));
    held.finishRender(0);
    EXPECT_EQ(results.size(), 1u);
}

// The editor takes its opener's callback when it is made: a later editor, opened by
// someone who set nothing, never hands its picture to the earlier opener.
TEST_F(ImageEditorTest, TheCallbackBelongsToTheEditorThatTookIt)
{
    // Both editors share this one worker, so their renders are numbered together: the second
    // editor's is 0 and the first's is 1.
    HeldWork held;
    ImageEditorBloc first(held.work());
    EXPECT_FALSE(pendingRouteResult().has_value()) << "taken on opening";
    // Finds the slot empty, because the first editor has taken what SetUp put there.
    ImageEditorBloc second(held.work());
    second.add(ImageEditorStarted{QStringLiteral("/second.png")});
    held.finishRead(quadrants(20, 20));
    second.add(confirmation(second));
    held.finishRender(0);
    // Without a callback the editor still finishes normally; there is just nobody to tell.
    EXPECT_EQ(second.state().status, ImageCropperStatus::select);
    EXPECT_TRUE(results.empty()) << "the stale callback heard another editor";

    first.add(ImageEditorStarted{QStringLiteral("/first.png")});
    held.finishRead(quadrants(20, 20));
    first.add(confirmation(first));
    held.finishRender(1);
    // The first editor still holds its callback and can use it, even though another one was opened
    // and finished in between.
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(ImageEditorTest, TheRealWorkersReadAndRenderOffTheInterfaceThread)
{
    // Built without replacements, so the bloc uses its own workers and the test has to wait for
    // them.
    ImageEditorBloc bloc;
    bloc.add(ImageEditorStarted{writeFile(QStringLiteral("late.png"), encoded(quadrants(40, 40), "png"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().editorKey != 0; }, 10000));
    EXPECT_EQ(bloc.state().picture.size(), QSize(40, 40));
    // The crop is the upper left 20 × 20 of a 40 × 40 picture, which is exactly the red quadrant:
    // all four samples are R.
    bloc.add(confirmation(bloc, {QRectF(0, 0, 20, 20), true, false, 0}));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(resultImage().size(), QSize(20, 20));
    EXPECT_EQ(quadrantColours(resultImage()), QStringLiteral("RRRR"));
}

TEST_F(ImageEditorTest, BytesThatAreNoPictureCloseWithNoValue)
{
    // The file can be read though its bytes are no picture, so the editor still appears, unlike
    // for a file that cannot be read.
    const auto page = openPage(writeFile(QStringLiteral("broken.png"), QByteArray("not a picture")));
    QTest::mouseClick(page->confirmAction(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    // The opener is called all the same, with an invalid value, so it learns that the editor
    // closed and is not left waiting.
    EXPECT_FALSE(results[0].isValid());
    EXPECT_EQ(page->bloc().state().status, ImageCropperStatus::select);
}

} // namespace
} // namespace dv
