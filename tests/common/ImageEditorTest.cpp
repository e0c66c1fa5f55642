#include "TestFolders.h"

#include "common/controls/TapArea.h"
#include "common/media/ImageCropEditor.h"
#include "common/media/ImageEdit.h"
#include "common/media/ImageEditorBloc.h"
#include "common/media/ImageEditorPage.h"
#include "common/routing/PendingRouteResult.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace dv {
namespace {

// Four quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return buffer.data();
}

// A JPEG whose EXIF orientation says: turn a quarter clockwise to show it upright.
QByteArray jpegTurnedByExif(const QImage &stored)
{
    const QByteArray plain = encoded(stored, "jpeg");
    const unsigned char app1[] = {0xFF, 0xE1, 0x00, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
                                  1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    return plain.left(2) + QByteArray(reinterpret_cast<const char *>(app1), sizeof app1) + plain.mid(2);
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(test::applicationSupportFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Which of the four pure colours a pixel is nearest to.
char colourOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 200 && g > 200 && b < 80)
        return 'Y';
    if (r > 200 && g < 80 && b < 80)
        return 'R';
    if (g > 200 && r < 80 && b < 80)
        return 'G';
    if (b > 200 && r < 80 && g < 80)
        return 'B';
    return '?';
}

// The colours at the centres of the four quadrants, row by row.
QString quadrantColours(const QImage &image)
{
    const int w = image.width(), h = image.height();
    QString text;
    for (const QPoint p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                           QPoint(3 * w / 4, 3 * h / 4)})
        text.append(QLatin1Char(colourOf(image.pixel(p))));
    return text;
}

// The sampling factors of each component in the JPEG's frame header (0x11: full colour).
std::vector<int> samplingFactors(const QByteArray &jpeg)
{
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

class ImageEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pendingRouteResult() = [this](const QVariant &value) { results.push_back(value); };
    }
    void TearDown() override { pendingRouteResult().reset(); }

    std::unique_ptr<ImageEditorPage> openPage(const QString &path)
    {
        auto page = std::make_unique<ImageEditorPage>(path);
        page->resize(600, 700);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page;
    }
    bool waitForResult(size_t count = 1)
    {
        return QTest::qWaitFor([&] { return results.size() >= count; }, 10000);
    }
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
    EXPECT_FALSE(page->editor()->editDescription().needCrop);
    QTest::mouseClick(page->confirmAction(), Qt::LeftButton);
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(results.size(), 1u);
    const QByteArray jpeg = results[0].toByteArray();
    QBuffer buffer(const_cast<QByteArray *>(&jpeg));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buffer).format(), QByteArray("jpeg"));
    const QImage image = resultImage();
    EXPECT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(quadrantColours(image), QStringLiteral("RGBY"));
    EXPECT_EQ(samplingFactors(jpeg), (std::vector<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(page->bloc().state().status, ImageCropperStatus::select);
    EXPECT_FALSE(page->bloc().isBusy());
}

TEST_F(ImageEditorTest, ConfirmingTwiceGivesOneResult)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(400, 300), "png")));
    page->bloc().add(ImageEditorConfirmed{});
    page->bloc().add(ImageEditorConfirmed{});
    ASSERT_TRUE(waitForResult());
    // Room for a stray second result to arrive.
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(ImageEditorTest, AnExifTurnedPhotoComesBackUprightCroppedInItsUprightPixels)
{
    // Stored 200 × 100, shown 100 × 200 after the quarter turn.
    const auto page = openPage(writeFile(QStringLiteral("portrait.jpg"), jpegTurnedByExif(quadrants(200, 100))));
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->pictureSize(), QSize(100, 200));
    // The upper square of the upright picture.
    page->editor()->setCropRect(QRectF(0, 0, 100, 100));
    page->bloc().add(ImageEditorConfirmed{});
    ASSERT_TRUE(waitForResult());
    const QImage image = resultImage();
    EXPECT_EQ(image.size(), QSize(100, 100));
    // Upright, the stored bottom-left (blue) is at the top left and the stored top-left (red) at the top right.
    EXPECT_EQ(quadrantColours(image).left(2), QStringLiteral("BR"));
}

TEST_F(ImageEditorTest, DecodingForACoverSizeShrinksUprightAndNeverEnlarges)
{
    // Stored 200 × 100, 100 × 200 upright; 50 × 50 is covered by 50 × 100.
    const QByteArray turned = jpegTurnedByExif(quadrants(200, 100));
    const QImage small = decodeUpright(turned, QSize(50, 50));
    EXPECT_EQ(small.size(), QSize(50, 100));
    EXPECT_EQ(quadrantColours(small).left(2), QStringLiteral("BR"));
    EXPECT_EQ(readUpright(writeFile(QStringLiteral("cover.jpg"), turned), QSize(50, 50)).size(), QSize(50, 100));
    EXPECT_EQ(decodeUpright(turned, QSize(400, 400)).size(), QSize(100, 200));
    EXPECT_EQ(decodeUpright(encoded(quadrants(200, 100), "png"), QSize(40, 40)).size(), QSize(80, 40));
}

TEST_F(ImageEditorTest, TurnsAddUpAndResetClearsEverything)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    const auto tools = page->tools();
    ASSERT_EQ(tools.size(), 5);
    // rotateLeft turns +90, rotateRight −90.
    QTest::mouseClick(tools[2], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 90);
    QTest::mouseClick(tools[1], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 0);
    QTest::mouseClick(tools[1], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription().rotateDegrees, 270);
    QTest::mouseClick(tools[3], Qt::LeftButton);
    page->editor()->setCropRect(QRectF(10, 10, 50, 50));
    QTest::mouseClick(tools[0], Qt::LeftButton);
    EXPECT_EQ(page->editor()->editDescription(), (ImageEditDescription{QRectF(0, 0, 120, 80), false, false, 0}));
}

TEST_F(ImageEditorTest, DraggingACornerMakesASquareInsideThePicture)
{
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(quadrants(120, 80), "png")));
    ImageCropEditor &editor = *page->editor();
    const QRectF frame = editor.shownCropRect();
    const QPoint corner = frame.topLeft().toPoint();
    QTest::mousePress(&editor, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&editor, corner + QPoint(40, 40));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, corner + QPoint(40, 40));
    // The largest square from the opposite corner that stays in the picture.
    const QRectF crop = editor.cropRect();
    EXPECT_NEAR(crop.width(), crop.height(), 0.01);
    EXPECT_NEAR(crop.height(), 80, 0.5);
    EXPECT_NEAR(crop.right(), 120, 0.5);
    EXPECT_NEAR(crop.bottom(), 80, 0.5);
    EXPECT_TRUE(editor.editDescription().needCrop);
    // Then moved by its middle, it stays inside.
    const QPoint middle = editor.shownCropRect().center().toPoint();
    QTest::mousePress(&editor, Qt::LeftButton, {}, middle);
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
    editor.zoomBy(20, shown.center());
    EXPECT_DOUBLE_EQ(editor.zoom(), 8);
    EXPECT_EQ(editor.editDescription(), before);
    // Zoomed about its centre, the picture still covers where it was.
    EXPECT_TRUE(editor.shownPictureRect().contains(shown));
    // Moving the frame while zoomed keeps it in the picture's own pixels.
    const QRectF frame = editor.shownCropRect();
    QTest::mouseClick(&editor, Qt::LeftButton, {}, shown.center().toPoint());
    EXPECT_EQ(editor.cropRect(), QRectF(0, 0, 120, 80));
    EXPECT_EQ(editor.shownCropRect(), frame);
    QTest::mouseClick(page->tools()[0], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(editor.zoom(), 1);
}

TEST_F(ImageEditorTest, TheExportShowsTheMirrorTheEditorShows)
{
    const QImage picture = quadrants(120, 80);
    // Mirrored alone: left and right swap.
    EXPECT_EQ(quadrantColours(applyImageEdit(picture, {QRectF(), false, true, 0})), QStringLiteral("GRYB"));
    // Mirrored after a quarter turn: the turned picture, mirrored left to right on screen.
    const auto page = openPage(writeFile(QStringLiteral("picked.png"), encoded(picture, "png")));
    page->editor()->rotate(90);
    page->editor()->flip();
    const QImage shownTurn = picture.transformed(QTransform().rotate(90));
    EXPECT_EQ(quadrantColours(applyImageEdit(picture, page->editor()->editDescription())),
              quadrantColours(shownTurn.mirrored(true, false)));
}

TEST_F(ImageEditorTest, AConfirmBeforeThePictureLoadedDoesNotBlockLaterOnes)
{
    ImageEditorBloc bloc;
    bloc.add(ImageEditorConfirmed{});
    EXPECT_FALSE(bloc.isBusy());
    EXPECT_EQ(bloc.state().status, ImageCropperStatus::open);
    // An unreadable file leaves the area empty and publishes nothing.
    bloc.add(ImageEditorStarted{QDir(test::applicationSupportFolder()).filePath(QStringLiteral("missing.png"))});
    EXPECT_FALSE(bloc.state().imageBytes);

    bloc.add(ImageEditorStarted{writeFile(QStringLiteral("late.png"), encoded(quadrants(40, 40), "png"))});
    ASSERT_TRUE(bloc.state().editorKey);
    ImageCropEditor editor(*bloc.state().imageBytes);
    bloc.state().editorKey->attach(&editor);
    bloc.add(ImageEditorConfirmed{});
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(resultImage().size(), QSize(40, 40));
}

TEST_F(ImageEditorTest, BytesThatAreNoPictureCloseWithNoValue)
{
    const auto page = openPage(writeFile(QStringLiteral("broken.png"), QByteArray("not a picture")));
    page->bloc().add(ImageEditorConfirmed{});
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(results[0].isValid());
    EXPECT_EQ(page->bloc().state().status, ImageCropperStatus::select);
}

} // namespace
} // namespace dv
