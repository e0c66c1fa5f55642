/*
 * Builds the gallery pages for voice notes, check rows, search fields, zoomable images, media
 * tiles, the full-screen viewer and the image editor. Pictures come from one painted landscape,
 * passed on as an image, a file, encoded bytes or a cached download, depending on what the widget
 * reads. Animations that would be caught midway are moved to a fixed point while building. The
 * viewer is opened only after its host is shown, because it needs the host's final size.
 */
#include "GalleryRegistry.h"
#include "TestFolders.h"

#include "common/controls/AnchoredPopupContent.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/CheckRows.h"
#include "common/media/ImageEditorPage.h"
#include "common/media/MediaGalleryViewer.h"
#include "common/media/MediaSaver.h"
#include "common/media/MediaTile.h"
#include "common/media/RealNotifier.h"
#include "common/media/VoiceDownloadRing.h"
#include "common/media/VoiceWaveform.h"
#include "common/media/ZoomableImage.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ColorCodes.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

using namespace dv;

namespace {


// A landscape photo stand-in: sky, ground and a sun in the upper left.
QImage samplePhoto(QSize size = QSize(640, 420))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x64, 0xB5, 0xF6));
    sky.setColorAt(0.6, QColor(0xE3, 0xF2, 0xFD));
    // Two stops this close together make a sharp horizon instead of a blend: at a height of 420
    // the sky ends at 252 and the ground begins at about 256.
    sky.setColorAt(0.61, QColor(0x8D, 0x6E, 0x63));
    sky.setColorAt(1, QColor(0x4E, 0x34, 0x2E));
    // A QImage created by size has undefined pixels, so this fill has to cover the whole picture
    // before anything is drawn on it.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.setPen(Qt::NoPen);
    // Both radii come from the height, so the sun stays round in any format: at 640 × 420 it is
    // centred at (128, 92.4) with radius 42.
    painter.drawEllipse(QPointF(size.width() * 0.2, size.height() * 0.22), size.height() * 0.1, size.height() * 0.1);
    painter.setBrush(QColor(0xEC, 0xEF, 0xF1));
    // The house ends at 0.62 of the height, just below the horizon at 0.61, so that it stands on
    // the ground.
    painter.drawRect(QRectF(size.width() * 0.55, size.height() * 0.35, size.width() * 0.3, size.height() * 0.27));
    return image;
}

// Returns the path of a sample picture in the test's support folder and writes the file only if it
// is not there yet. Later builds reuse it, so a change to samplePhoto shows only once the old file
// is gone.
QString samplePhotoFile(const QString &name)
{
    const QString path = QDir(test::applicationSupportFolder()).filePath(name);
    if (!QFileInfo::exists(path))
        samplePhoto().save(path, "PNG");
    return path;
}

// A voice note's play button: a 45 × 45 circle as the bubble draws it.
class PlayButton : public QWidget {
public:
    // The content is centred over the circle at the given size.
    PlayButton(QColor fill, QWidget *content, QSize size) : m_fill(fill)
    {
        // The widget is twice as wide as the circle, which leaves room for content that reaches
        // past it. Content of 69 starts at (90 - 69) / 2 = 10 and extends 12 beyond the circle on
        // each side.
        setFixedSize(90, 90);
        content->setParent(this);
        content->setGeometry((90 - size.width()) / 2, (90 - size.height()) / 2, size.width(), size.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // The offset 22.5 is (90 - 45) / 2, which centres the circle exactly; the antialiasing set
        // above smooths the half-pixel edges.
        painter.drawEllipse(QRectF(22.5, 22.5, 45, 45));
    }

private:
    QColor m_fill;
};

// Makes a ring that already rests at the given value. The ring becomes the parent of the source it
// listens to, so callers pass a new notifier and do not delete it.
VoiceDownloadRing *ringAt(double maximum, double value, RealNotifier *source)
{
    auto *ring = new VoiceDownloadRing(maximum, source);
    source->setParent(ring);
    ring->show();
    source->setValue(value);
    auto &movement = ring->movement();
    // If the new value set the ring moving, this jumps to the end of the movement, so the picture
    // shows the value itself and not a point on the way to it.
    if (movement.state() == QAbstractAnimation::Running)
        movement.setCurrentTime(movement.duration());
    return ring;
}

} // namespace

// Declared ahead because the registrar needs its address. The macro cannot be used here, as it
// leaves switchesLive at true.
static QWidget *buildVoiceNoteControls();
// The bubble gives the controls their colours for the appearance it is drawn in.
static const gallery::Registrar voiceNotePage(
    gallery::GalleryPage{QStringLiteral("voiceNoteControls"), QSize(760, 420), &buildVoiceNoteControls, {}, 350, false});

static QWidget *buildVoiceNoteControls()
{
    auto *sheet = new gallery::SampleSheet(3);
    for (const double part : {0.0, 0.1, 0.5, 1.0}) {
        auto *ring = ringAt(2'000'000, 2'000'000 * part, new RealNotifier);
        ring->setFixedSize(100, 100);
        // Only %1 is replaced and the last percent sign stays, so a part of 0.1 sets the ring to
        // 200,000 of 2,000,000 and is captioned 10%.
        sheet->add(QStringLiteral("VoiceDownloadRing %1%").arg(int(part * 100)), ring);
    }
    auto *small = ringAt(1000, 600, new RealNotifier);
    sheet->add(QStringLiteral("VoiceDownloadRing in the 45 button"), new PlayButton(QColor(0x26, 0x32, 0x38), small, QSize(45, 45)));
    const QColor sender = swatchForColorCode(3);
    // The appearance is read once, while building, and the results are plain colours, so these
    // controls keep them if the theme changes later.
    const QColor button = isDarkMode() ? Qt::white : darkenColor(sender, 0.5);
    const QColor glyph = isDarkMode() ? lightenColor(sender, 0.9) : darkenColor(sender, 0.5);
    sheet->add(QStringLiteral("VoiceWaveform stopped"), new PlayButton(button, new VoiceWaveform({false, glyph, 45}), QSize(69, 69)));
    auto *playing = new VoiceWaveform({true, glyph, 45});
    // Paused before it is moved to 250 ms; a running pulse would go on while the runner advances
    // the clock, and the rings would not stay at this phase.
    playing->pulseAnimation().pause();
    playing->pulseAnimation().setCurrentTime(250);
    sheet->add(QStringLiteral("VoiceWaveform playing, rings"), new PlayButton(button, playing, QSize(69, 69)));
    return sheet;
}

DV_GALLERY_PAGE(checkRowsAndSearch, 900, 560)
{
    auto *sheet = new gallery::SampleSheet(2);
    sheet->add(QStringLiteral("LabeledCheckbox off / on"),
               gallery::row({new LabeledCheckbox({QStringLiteral("فقط فایل‌های دارای عکس"), false, 15}),
                    new LabeledCheckbox({QStringLiteral("نمایش فایل‌های بایگانی"), true, 15})}));
    sheet->add(QStringLiteral("CheckboxLabelRow"),
               gallery::row({new CheckboxLabelRow({QStringLiteral("انتخاب همه"), PaletteSlot::text, true, 160}),
                    new CheckboxLabelRow({QStringLiteral("مالک"), PaletteSlot::accent, false, 120})}));
    auto *radios = new QWidget;
    auto *radioColumn = new QVBoxLayout(radios);
    radioColumn->setContentsMargins(0, 0, 0, 0);
    radioColumn->addWidget(new RadioOptionRow({QStringLiteral("نمایش قیمت کل"), true}));
    radioColumn->addWidget(new RadioOptionRow({QStringLiteral("نمایش قیمت متری"), false}));
    radios->setFixedWidth(380);
    sheet->add(QStringLiteral("RadioOptionRow on / off"), radios);
    AppSearchField::Options empty;
    auto *emptyField = new AppSearchField(empty);
    emptyField->setFixedWidth(380);
    sheet->add(QStringLiteral("AppSearchField hint"), emptyField);
    auto *typed = new AppSearchField(empty);
    typed->setText(QStringLiteral("آپارتمان ۱۲۰ متری سعادت‌آباد"));
    typed->setFixedWidth(380);
    sheet->add(QStringLiteral("AppSearchField with text and clear button"), typed);

    auto *hintHost = new QWidget;
    hintHost->setFixedSize(380, 150);
    auto *anchor = new QWidget(hintHost);
    anchor->setGeometry(160, 10, 60, 30);
    fillBackground(anchor, PaletteSlot::header);
    // The position and size repeat the anchor's geometry, (160, 10) and 60 × 30. Change them
    // together, or the bubble will point beside its anchor.
    auto *bubble = new AnchoredPopupContent(
        {QStringLiteral("فایل‌های مشتریان مشاورین بنگاه در این بخش نمایش داده می‌شوند"), QPointF(160, 10),
         QSizeF(60, 30)},
        hintHost);
    // Moves the entrance to its end, so the bubble is drawn fully open whatever settling time the
    // page has.
    bubble->entrance().setCurrentTime(AnchoredPopupContent::kEntranceMs);
    sheet->add(QStringLiteral("AnchoredPopupContent under its anchor"), hintHost);
    return sheet;
}

DV_GALLERY_PAGE(zoomableImage, 700, 320)
{
    auto *sheet = new gallery::SampleSheet(2);
    auto *plain = new ZoomableImage({});
    plain->setImage(samplePhoto());
    plain->setFixedSize(320, 220);
    sheet->add(QStringLiteral("ZoomableImage"), plain);
    auto *zoomed = new ZoomableImage({});
    zoomed->setImage(samplePhoto());
    zoomed->setFixedSize(320, 220);
    zoomed->resize(320, 220);
    // The tap happens while the page is still being built, before any layout has run, so the image
    // and the final size of 320 × 220 must be set first. The point lies a quarter of the way
    // across, up and left of the centre, which makes an off-centre zoom visible.
    zoomed->doubleTapAt(QPointF(80, 60));
    sheet->add(QStringLiteral("ZoomableImage after a double tap at (80, 60)"), zoomed);
    return sheet;
}

static QWidget *buildMediaTiles();
// The progress layers move for 150 ms before they are photographed.
static const gallery::Registrar kTilesPage(
    gallery::GalleryPage{QStringLiteral("mediaTiles"), QSize(900, 560), &buildMediaTiles, {}, 400});
static QWidget *buildMediaTiles()
{
    auto *sheet = new gallery::SampleSheet(4);
    const QString photo = samplePhotoFile(QStringLiteral("tile.png"));
    // Makes one tile from a common start, a sent and deletable local photo, which fill then
    // changes for the sample. A progress pair holds the bytes sent and the total.
    const auto tile = [&](std::function<void(MediaItem &)> fill, MediaTile::Shape shape = MediaTile::Shape::rectangle,
                          bool cover = false, std::optional<std::pair<qint64, qint64>> progress = std::nullopt) {
        auto item = std::make_shared<MediaItem>();
        item->localUrl = photo;
        item->deletable = true;
        item->uploadState = MediaItem::kSent;
        // Runs before the tile is constructed, so the tile is given the item in its final state.
        fill(*item);
        auto *shown = new MediaTile({item, std::make_shared<MediaUploadController>(), 150, {}, shape, 2, cover});
        // Uploading samples are put into the sending state through the tile, after it is built,
        // and receive their progress next; the other tiles keep the state held by their item.
        if (progress) {
            shown->setUploadState(MediaItem::kSending);
            shown->setProgress(progress->first, progress->second);
        }
        return shown;
    };
    sheet->add(QStringLiteral("sent"), tile([](MediaItem &) {}));
    // The pair is in bytes: 972800 / 1024 = 950 and 1024000 / 1024 = 1000, the numbers in the
    // caption.
    sheet->add(QStringLiteral("sending 950/1000 Kb"), tile([](MediaItem &) {}, MediaTile::Shape::rectangle, false,
                                                           std::pair<qint64, qint64>{972800, 1024000}));
    // 2097152 of 5242880 bytes is 2 MB of 5 MB, which gives the 40% in the caption.
    sheet->add(QStringLiteral("sending 40%"), tile([](MediaItem &) {}, MediaTile::Shape::rectangle, false,
                                                   std::pair<qint64, qint64>{2097152, 5242880}));
    sheet->add(QStringLiteral("failed"), tile([](MediaItem &i) { i.uploadState = MediaItem::kFailed; }));
    sheet->add(QStringLiteral("video"), tile([](MediaItem &i) {
                   i.isImage = false;
                   i.localUrl = QStringLiteral("/videos/visit.mp4");
               }));
    sheet->add(QStringLiteral("cover"), tile([](MediaItem &) {}, MediaTile::Shape::rectangle, true));
    sheet->add(QStringLiteral("circle, channel picture"), tile([](MediaItem &i) {
                   i.deletable = false;
                   // With the path removed, the encoded bytes are the tile's picture source. They
                   // hold a square PNG written to memory, so the circle is cut from a picture with
                   // equal sides.
                   i.localUrl.reset();
                   i.bytes = [] {
                       QByteArray bytes;
                       QBuffer buffer(&bytes);
                       buffer.open(QIODevice::WriteOnly);
                       samplePhoto(QSize(300, 300)).save(&buffer, "PNG");
                       return bytes;
                   }();
               }, MediaTile::Shape::circle));
    sheet->add(QStringLiteral("nothing to show"), tile([](MediaItem &i) {
                   // No path remains and no bytes are set, so this tile has no picture from either
                   // source.
                   i.localUrl.reset();
                   i.uploadState = MediaItem::kPicked;
               }));
    return sheet;
}

namespace {
// Used both to fill the image cache and to open the viewer. The two must agree, since the cached
// file's path is derived from this address.
const char *const kViewerPicture = "https://media.example/files/photo-12.jpg";

// A window with the viewer open over it, its tool bar shown.
class ViewerHost : public QWidget {
public:
    ViewerHost()
    {
        // Puts the photo where the cache keeps the picture for this address, before the viewer
        // asks for it, so it need not be downloaded. The folder is created first because saving an
        // image does not create it.
        const QString cached = cachedImagePathOf(QString::fromLatin1(kViewerPicture));
        QDir().mkpath(QFileInfo(cached).absolutePath());
        samplePhoto().save(cached, "PNG");
        bubble = new QWidget(this);
        bubble->setGeometry(100, 200, 150, 150);
        viewer = new MediaGalleryViewerState(this);
    }
    QWidget *bubble;
    MediaGalleryViewerState *viewer;
};
} // namespace

static const gallery::Registrar kViewerPage(gallery::GalleryPage{
    QStringLiteral("mediaViewer"), QSize(900, 600), [] { return new ViewerHost; },
    [](QWidget *host) {
        auto *viewer = static_cast<ViewerHost *>(host);
        // Opening waits until the host is shown because it passes on the host's size, by then 900
        // × 600. The point (100, 200) and the size 150 × 150 repeat the bubble's geometry and must
        // change with it.
        viewer->viewer->open(viewer->bubble, {QString::fromLatin1(kViewerPicture)}, QPointF(100, 200), nullptr,
                             QSizeF(host->size()), QSizeF(150, 150));
    },
    900});

// The editor receives a path and reads the picture on a worker. A short settling time is enough,
// because the runner waits for the shared thread pool after advancing the clock.
static const gallery::Registrar kEditorPage(gallery::GalleryPage{
    QStringLiteral("imageEditor"), QSize(600, 720),
    [] { return new ImageEditorPage(samplePhotoFile(QStringLiteral("editor.png"))); }, {}, 100});
