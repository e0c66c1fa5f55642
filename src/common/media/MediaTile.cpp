/*
 * Draws an attached picture or video with the state of its upload layered on top. The constructor
 * and setConfiguration() both go through refresh(), which registers the tile with its upload link,
 * starts loading the picture and places the delete button. The upload then reports through the
 * link into setUploadState() and setProgress(), which change the shared item and the byte counts
 * and ask for a repaint. paintEvent() holds no state of its own: it reads the item, the counts and
 * the animated top edge of the progress layer.
 */
#include "MediaTile.h"

#include "common/controls/TapArea.h"
#include "common/icons/AppIcon.h"
#include "common/media/AppImage.h"
#include "common/media/MediaUpload.h"
#include "common/media/NetworkImageLoader.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

namespace {

constexpr int kBadgeSide = 24;
constexpr int kEdge = 5;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// A rectangle with its own radius for the two top and the two bottom corners.
QPainterPath roundedPath(const QRectF &box, double top, double bottom)
{
    // A radius is held to half the shorter side, so that neighbouring arcs can't overlap. A
    // progress layer 100 wide and 10 high asks for bottom corners of 15 and gets 5. The box must
    // not have negative sides, as clamp needs its upper bound to be at least 0.
    top = std::clamp(top, 0.0, std::min(box.width(), box.height()) / 2);
    bottom = std::clamp(bottom, 0.0, std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.moveTo(box.left(), box.top() + top);
    // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs from
    // the left edge up to the top one. The outline goes on clockwise from there; a corner of
    // radius 0 has no arc and is made by the lines alone.
    if (top > 0)
        path.arcTo(QRectF(box.left(), box.top(), 2 * top, 2 * top), 180, -90);
    path.lineTo(box.right() - top, box.top());
    if (top > 0)
        path.arcTo(QRectF(box.right() - 2 * top, box.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(box.right() - 2 * bottom, box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(box.left() + bottom, box.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.closeSubpath();
    return path;
}

// A round button with a glyph on a fill.
class RoundIconButton : public TapArea {
public:
    RoundIconButton(AppIcon icon, QColor fill, QWidget *parent) : TapArea(parent), m_icon(std::move(icon)), m_fill(fill)
    {
        setFixedSize(kBadgeSide, kBadgeSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(QRectF(rect()));
        m_icon.paint(painter, QRectF(rect()), 16, Qt::white);
    }

private:
    AppIcon m_icon;
    QColor m_fill;
};

} // namespace

MediaTile::MediaTile(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    m_rise.setDuration(kProgressMs);
    // Each step of the animation moves the layer's top edge; the byte counts don't change with it.
    connect(&m_rise, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownTop = value.toDouble();
        update();
    });
    m_delete = new RoundIconButton(AppIcon::mdi(QStringLiteral("delete")), QColor(0xF4, 0x43, 0x36), this);
    connect(m_delete, &TapArea::tapped, this, [this] {
        // The mark is set before the signal goes out. The upload asks for it through the link,
        // which shares the item, so it also stops when a slot removes this tile.
        if (m_options.item && m_options.item->uploading)
            m_options.item->cancelled = true;
        Q_EMIT deleteTapped();
    });
    refresh();
    // The top edge starts at the bottom of the tile, where the progress layer has no height.
    m_shownTop = m_options.size;
}

void MediaTile::setConfiguration(Options options)
{
    // The byte counts and the layer's shown top edge are left alone, so that a parent drawing
    // again in the middle of an upload doesn't start the layer over.
    m_options = std::move(options);
    refresh();
}

void MediaTile::refresh()
{
    // The other methods use the item without a null check, so a tile given none gets an empty one.
    // This comes before attach(), which must hand the link the same item.
    if (!m_options.item)
        m_options.item = std::make_shared<MediaItem>();
    if (m_options.controller)
        m_options.controller->attach(this, m_options.item);
    m_localFile = m_options.item->localUrl.value_or(QString());
    // The size is fixed before the button is placed, because its place is taken from width(): in a
    // tile 100 wide it lands at x = 100 - 5 - 24 = 71.
    setFixedSize(sizeHint());
    loadPicture();
    m_delete->setVisible(showsDeleteButton());
    // 5 from the top and 5 from the right, whatever the page's direction.
    m_delete->move(width() - kEdge - m_delete->width(), kEdge);
    update();
}

QSize MediaTile::sizeHint() const
{
    // Rounded up, so that a size of 99.5 gets a widget of 100 and the last half pixel is not cut
    // off.
    const int side = int(std::ceil(m_options.size));
    return QSize(side, side);
}

void MediaTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_delete->move(width() - kEdge - m_delete->width(), kEdge);
}

// The order decides which source wins when an item has several. An address comes before the local
// file, so an item whose upload has stored its address is shown from the network at the next
// refresh. A video is answered first and never loads a picture.
MediaTile::PictureSource MediaTile::pictureSource() const
{
    const MediaItem &item = *m_options.item;
    if (!item.isImage)
        return PictureSource::video;
    if (item.url)
        return PictureSource::network;
    if (!m_localFile.isEmpty())
        return PictureSource::localFile;
    if (item.bytes)
        return PictureSource::bytes;
    if (item.placeHolder && !item.placeHolder->isEmpty())
        return PictureSource::placeHolder;
    return PictureSource::none;
}

void MediaTile::loadPicture()
{
    const MediaItem &item = *m_options.item;
    // Names the source with its kind in front, so that an address and a file path of the same text
    // stay different. It remains empty for a video or an item without a picture; the old picture
    // is then dropped and nothing is loaded.
    QString from;
    switch (pictureSource()) {
    case PictureSource::network: from = QStringLiteral("url:") + *item.url; break;
    case PictureSource::localFile: from = QStringLiteral("file:") + m_localFile; break;
    case PictureSource::bytes: from = QStringLiteral("bytes:") + QString::number(qHash(*item.bytes)); break;
    case PictureSource::placeHolder: from = QStringLiteral("asset:") + *item.placeHolder; break;
    default: break;
    }
    // The same source as before keeps its decoded picture, so repeated refreshes don't load it
    // again.
    if (from == m_loadedFrom)
        return;
    // Recorded before the request, since the callback compares against it. If B is asked for while
    // A is still loading, this holds B and the late A is ignored.
    m_loadedFrom = from;
    m_picture = QImage();
    // Decoded on a worker, no larger than the device pixels the tile covers.
    const ImageSize size = ImageSize::forBox(QSizeF(m_options.size, m_options.size), devicePixelRatioF(),
                                             Qt::KeepAspectRatioByExpanding);
    const QString wanted = from;
    const auto show = [this, wanted](const QImage &image) {
        // Another picture may have been asked for meanwhile.
        if (wanted == m_loadedFrom) {
            m_picture = image;
            update();
        }
    };
    auto &loader = NetworkImageLoader::instance();
    switch (pictureSource()) {
    case PictureSource::network: loader.load(QUrl(*item.url), size, this, show); break;
    case PictureSource::localFile: loader.loadFile(m_localFile, size, this, show); break;
    case PictureSource::bytes: loader.loadBytes(*item.bytes, size, this, show); break;
    case PictureSource::placeHolder: loader.loadFile(*item.placeHolder, size, this, show); break;
    default: break;
    }
}

void MediaTile::setUploadState(int state)
{
    m_options.item->uploadState = state;
    m_options.item->uploading = state == MediaItem::kSending;
    if (state == MediaItem::kSending) {
        // A new upload rises from the bottom again.
        m_sent = 0;
        // A total of 1 with nothing sent gives a fraction of 0 until the first report arrives.
        m_total = 1;
        // A movement still running from the last attempt would go on writing the top edge after it
        // is reset below.
        m_rise.stop();
        m_shownTop = m_options.size;
    }
    m_delete->setVisible(showsDeleteButton());
    update();
}

void MediaTile::setProgress(qint64 sent, qint64 total)
{
    m_sent = sent;
    m_total = total;
    m_rise.stop();
    // Starts from where the layer is drawn now, not from the last target, so that quick reports
    // don't make it jump. In a tile of 100, 25 of 100 bytes sends it from 100 towards 75; if 50
    // bytes are reported when it has reached 88, it goes on from 88 to 50. The counts must be
    // stored first, because progressRect() reads them.
    m_rise.setStartValue(m_shownTop);
    m_rise.setEndValue(progressRect().top());
    m_rise.start();
    // The text shows the new counts at once, while the layer is still on its way.
    update();
}

double MediaTile::fraction() const
{
    // An unknown or empty total counts as no progress and avoids a division by zero.
    return m_total > 0 ? double(m_sent) / double(m_total) : 0.0;
}

bool MediaTile::showsProgress() const
{
    return m_options.item->uploadState == MediaItem::kSending;
}

bool MediaTile::showsFailure() const
{
    return m_options.item->uploadState == MediaItem::kFailed;
}

MediaTile::Badge MediaTile::badge() const
{
    // Only an item with a local file carries a badge; one that came with just an address shows
    // none, whatever its state.
    if (!m_options.item->localUrl)
        return Badge::none;
    switch (m_options.item->uploadState) {
    case MediaItem::kSending: return Badge::waiting;
    case MediaItem::kSent: return Badge::sent;
    default: return Badge::none;
    }
}

bool MediaTile::showsDeleteButton() const
{
    return m_options.item->deletable;
}

bool MediaTile::showsCover() const
{
    return m_options.cover;
}

QString MediaTile::progressText() const
{
    return uploadProgressText(m_sent, m_total);
}

QRectF MediaTile::progressRect() const
{
    const double size = m_options.size;
    return QRectF(0, size * (1 - fraction()), size, size * fraction());
}

double MediaTile::progressTopRadius() const
{
    if (m_options.shape == Shape::circle)
        return 0;
    const double f = fraction();
    // The top corners stay square until the layer nears the tile's own rounded corners. At 0.9 the
    // radius is still 0, at 0.95 it is 14.25 and at 1 it reaches the full 15.
    return f > 0.9 ? kRadius * f : 0;
}

QPainterPath MediaTile::tileShape(const QRectF &box, double radius) const
{
    QPainterPath path;
    if (m_options.shape == Shape::circle)
        path.addEllipse(box);
    else
        path.addRoundedRect(box, radius, radius);
    return path;
}

void MediaTile::retry()
{
    // Without a result callback nobody would hear the address, so neither the signal nor the
    // upload happens.
    if (!m_options.onUploaded)
        return;
    Q_EMIT retryTapped();
    // The failed state has already cleared the item's uploading flag; with it set,
    // uploadMediaItem() would report no address and send nothing. Without a link only the signal
    // goes out.
    if (m_options.controller)
        uploadMediaItem(m_options.controller, m_options.onUploaded);
}

void MediaTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile is not a retry, so the user can still slide off after pressing.
    if (event->button() == Qt::LeftButton && showsFailure() && rect().contains(event->position().toPoint())) {
        retry();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MediaTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double size = m_options.size;
    const QRectF box(0, 0, size, size);
    const bool circle = m_options.shape == Shape::circle;
    const QPainterPath shape = tileShape(box, kRadius);
    // For a circle this clip stays on for the whole painting and cuts the progress layer and the
    // cover strip, which are drawn with straight edges, to the round shape.
    if (circle)
        painter.setClipPath(shape);
    const MediaItem &item = *m_options.item;

    if (!item.isImage) {
        painter.fillPath(shape, Qt::black);
        AppIcon::mdi(QStringLiteral("play")).paint(painter, box, 30, Qt::white);
    } else if (!m_picture.isNull()) {
        // Saved and restored so that in a rectangular tile the rounded clip applies to the picture
        // alone.
        painter.save();
        painter.setClipPath(shape);
        paintImageFitted(painter, m_picture, box, ImageFit::cover, true);
        painter.restore();
    }

    // The veils are black: the text colour they stand for in the light appearance
    // would turn them white under white writing in the dark one.
    const QColor text = AppPalette::black();
    if (showsProgress()) {
        const double top = std::clamp(m_shownTop, 0.0, size);
        const QRectF layer(0, top, size, size - top);
        // At the very start the top edge equals the size and there is no layer to draw, only the
        // text.
        if (!layer.isEmpty()) {
            QPainterPath path;
            if (circle)
                path.addRect(layer);
            else
                path = roundedPath(layer, progressTopRadius(), kRadius);
            painter.fillPath(path, withAlpha(text, 0.3));
        }
        painter.setPen(Qt::white);
        painter.setFont(appFont(12));
        const QFontMetricsF metrics(painter.font());
        const QRectF line(0, size - 10 - metrics.height(), size, metrics.height());
        painter.drawText(line, Qt::AlignCenter, progressText());
    }

    if (showsFailure()) {
        painter.fillPath(tileShape(box, circle ? 0 : kRadius), withAlpha(text, 0.8));
        painter.setFont(appFont(12));
        const QFontMetricsF metrics(painter.font());
        const double column = 30 + 10 + metrics.height() + 2 + metrics.height();
        double y = (size - column) / 2;
        AppIcon::mdi(QStringLiteral("refresh")).paint(painter, QRectF(0, y, size, 30), 30, Qt::white);
        y += 30 + 10;
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, y, size, metrics.height()), Qt::AlignCenter, QStringLiteral("خطا در ارسال فایل"));
        y += metrics.height() + 2;
        painter.drawText(QRectF(0, y, size, metrics.height()), Qt::AlignCenter, QStringLiteral("تلاش مجدد"));
    }

    const Badge shown = badge();
    if (shown != Badge::none) {
        // The badge takes the top left corner, opposite the delete button.
        const QRectF spot(kEdge, kEdge, kBadgeSide, kBadgeSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shown == Badge::waiting ? AppPalette::fieldBackground() : AppPalette::green());
        painter.drawEllipse(spot);
        if (shown == Badge::waiting)
            AppIcon::mdi(QStringLiteral("timerSand")).paint(painter, spot, 16, AppPalette::textSecondary());
        else
            AppIcon::mdi(QStringLiteral("check")).paint(painter, spot, 16, Qt::white);
    }

    if (showsCover()) {
        painter.setFont(appFont(16));
        const QFontMetricsF metrics(painter.font());
        const double h = metrics.height() + 6;
        const QRectF strip(0, size - h, size, h);
        // Only the bottom corners are rounded, to follow the tile's edge; in a circle the clip
        // does this.
        const QPainterPath path = roundedPath(strip, 0, circle ? 0 : kRadius);
        painter.fillPath(path, QColor(0, 0, 0, 0xB3));
        painter.setPen(Qt::white);
        painter.drawText(strip, Qt::AlignCenter, QStringLiteral("عکس کاور"));
    }
}

} // namespace dv
