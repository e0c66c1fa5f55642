/*
 * Loads one picture into a fixed box, falls back step by step when there is none, and paints
 * whatever state the box has reached. Construction starts the work: an address goes first, then a
 * local path, then the placeholder file, and last the icon or the default profile picture. The
 * loader's callbacks store the image, the status and the icon flag and ask for a repaint;
 * paintEvent only reads these. The default profile picture is shared by all boxes, so it has to be
 * set before the boxes that need it are made.
 */
#include "AppImage.h"

#include "common/controls/Indicators.h"
#include "common/media/NetworkImageLoader.h"
#include "store/entities/User.h"

#include <QtGui/QPainter>

#include <cmath>

namespace dv {

namespace {
QUrl g_defaultProfilePicture;

AppIcon accountCircle()
{
    return AppIcon::mdi(QStringLiteral("accountCircle"));
}
} // namespace

// Cover takes the larger of the two scales and contain the smaller. A 200 by 100 image in a 50 by
// 50 box has scales 0.25 and 0.5: cover draws it 100 by 50 and cuts 25 from each side when
// centred, contain draws it 50 by 25 with 12.5 free above and below. Fill keeps the box's size and
// ignores the proportions.
void paintImageFitted(QPainter &painter, const QImage &image, const QRectF &box, ImageFit fit, bool smooth,
                      Qt::Alignment alignment)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QSizeF source = image.size();
    QSizeF target = box.size();
    if (fit != ImageFit::fill) {
        const double sx = box.width() / source.width();
        const double sy = box.height() / source.height();
        const double scale = fit == ImageFit::cover ? std::max(sx, sy) : std::min(sx, sy);
        target = source * scale;
    }
    double x = box.left() + (box.width() - target.width()) / 2;
    double y = box.top() + (box.height() - target.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - target.width();
    if (alignment & Qt::AlignTop)
        y = box.top();
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - target.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Intersecting keeps the caller's clip, such as the circle set in paintEvent; replacing it
    // would let the picture's corners show.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(QRectF(QPointF(x, y), target), image);
    painter.restore();
}

AppImage::AppImage(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The size comes from the options alone, so it is known before any picture arrives and the
    // layout does not shift when one does.
    setFixedSize(sizeHint());
    start();
}

AppImage *AppImage::avatar(const QString &url, double width, double height, std::optional<Border> border,
                           QWidget *parent)
{
    Options options;
    options.url = url;
    options.width = width;
    options.height = height;
    options.fit = ImageFit::cover;
    options.smooth = true;
    options.shape = Shape::circle;
    // This icon is also a signal: showPlaceholderWithoutFile tries the default profile picture
    // only for a box that has it.
    options.placeholderIcon = accountCircle();
    options.placeholderIconSize = height;
    options.placeholderIconColor = QColor(0x54, 0x6E, 0x7A);
    options.alignment = Qt::AlignCenter;
    options.border = border;
    return new AppImage(std::move(options), parent);
}

// Read at the moment a box falls back, so a box already showing the icon does not change when this
// is set later.
void AppImage::setDefaultProfilePictureUrl(const QUrl &url)
{
    g_defaultProfilePicture = url;
}

QUrl AppImage::defaultProfilePictureUrl()
{
    return g_defaultProfilePicture;
}

QString profileImageUrlOrDefault(const User *user)
{
    if (user && user->image && !user->image->isEmpty())
        return *user->image;
    return g_defaultProfilePicture.toString();
}

// Rounded up so that a fractional box is not cut: a width of 50.5 gives a widget 51 wide, while
// painting keeps to 50.5.
QSize AppImage::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(m_options.width)), static_cast<int>(std::ceil(m_options.height)));
}

bool AppImage::showsPlaceholderIcon() const
{
    return m_status == Status::placeholder && m_iconPlaceholder;
}

ImageSize AppImage::drawSize() const
{
    const Qt::AspectRatioMode mode = m_options.fit == ImageFit::cover     ? Qt::KeepAspectRatioByExpanding
                                     : m_options.fit == ImageFit::contain ? Qt::KeepAspectRatio
                                                                          : Qt::IgnoreAspectRatio;
    return ImageSize::forBox(QSizeF(m_options.width, m_options.height), devicePixelRatioF(), mode);
}

void AppImage::start()
{
    if (!m_options.url.isEmpty()) {
        loadUrl(QUrl(m_options.url), false);
        return;
    }
    if (!m_options.localPath.isEmpty()) {
        // A local file needs no spinner: it is there in a frame or two.
        m_status = Status::loading;
        NetworkImageLoader::instance().loadFile(m_options.localPath, drawSize(), this, [this](const QImage &image) {
            if (image.isNull()) {
                showPlaceholder();
            } else {
                m_image = image;
                m_status = Status::loaded;
            }
            update();
        });
        return;
    }
    showPlaceholder();
}

// With forPlaceholder the picture is itself the fallback, so its failure ends at the icon. Going
// through showPlaceholder again would pick the same default picture and could repeat without end.
void AppImage::loadUrl(const QUrl &url, bool forPlaceholder)
{
    m_status = Status::loading;
    const auto download = [this] {
        // Only a picture that comes over the network shows the spinner: one from the
        // disk cache is there in a frame or two, and a hundred spinners would cost more.
        if (!m_spinner) {
            m_spinner = new AppSpinner(SpinnerSize::normal, QColor(0x21, 0x96, 0xF3), 2, this);
            m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        }
        // The load may have settled already; showing the spinner then would leave it turning over
        // the result.
        if (m_status == Status::loading)
            m_spinner->show();
    };
    NetworkImageLoader::instance().load(url, drawSize(), this, [this, forPlaceholder](const QImage &image) {
        if (m_spinner)
            m_spinner->hide();
        if (!image.isNull()) {
            m_image = image;
            m_iconPlaceholder = false;
            m_status = forPlaceholder ? Status::placeholder : Status::loaded;
        } else if (!forPlaceholder) {
            showPlaceholder();
        } else {
            // The default picture could not be read either: the icon stands in.
            m_iconPlaceholder = true;
            m_status = Status::placeholder;
        }
        update();
    }, download);
}

// Clears what an earlier attempt left before choosing a fallback. It does not repaint on the
// direct path: the load callbacks that call it update afterwards, and from the constructor the
// widget has yet to be painted.
void AppImage::showPlaceholder()
{
    m_image = QImage();
    m_iconPlaceholder = false;
    m_status = Status::placeholder;
    if (m_options.placeholderPath.isEmpty()) {
        showPlaceholderWithoutFile();
        return;
    }
    NetworkImageLoader::instance().loadFile(m_options.placeholderPath, drawSize(), this, [this](const QImage &image) {
        if (image.isNull())
            showPlaceholderWithoutFile();
        else
            m_image = image;
        update();
    });
}

// Only the account icon leads to the default picture, and only when a valid address is set.
// Another icon is drawn as it is, and without an icon the box ends as empty, which still paints
// its border.
void AppImage::showPlaceholderWithoutFile()
{
    if (m_options.placeholderIcon && *m_options.placeholderIcon == accountCircle()) {
        if (g_defaultProfilePicture.isValid() && !g_defaultProfilePicture.isEmpty()) {
            loadUrl(g_defaultProfilePicture, true);
            return;
        }
        m_iconPlaceholder = true;
        return;
    }
    if (m_options.placeholderIcon && !m_options.placeholderIcon->isNull()) {
        m_iconPlaceholder = true;
        return;
    }
    m_status = Status::empty;
}

QPainterPath AppImage::shape(const QRectF &box) const
{
    QPainterPath path;
    if (m_options.shape == Shape::circle)
        path.addEllipse(box);
    else
        path = roundedPath(box, m_options.radii);
    return path;
}

// While loading nothing is drawn here, not even the border, and an icon is drawn without clip or
// border. Only a picture or a box with neither icon nor load under way reaches the border.
void AppImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_options.width, m_options.height);
    if (m_status == Status::loading)
        return;
    if (m_iconPlaceholder) {
        if (m_options.placeholderIcon)
            m_options.placeholderIcon->paint(painter, box, m_options.placeholderIconSize,
                                             m_options.placeholderIconColor.resolve());
        return;
    }
    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(shape(box));
        paintImageFitted(painter, m_image, box, m_options.fit, m_options.smooth, m_options.alignment);
        painter.restore();
    }
    if (m_options.border && m_options.border->width > 0) {
        const double w = m_options.border->width;
        painter.setPen(QPen(m_options.border->color, w));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the width: a border of 2 runs
        // 1 inside the edge and covers 0 to 2, entirely within the box.
        painter.drawPath(shape(box.adjusted(w / 2, w / 2, -w / 2, -w / 2)));
    }
}

BleedImage::BleedImage(QPixmap image, QWidget *parent) : QWidget(parent), m_image(std::move(image))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// A quarter pixel on each side keeps the picture centred: a width of 100 is drawn from -0.25 to
// 100.25.
QRectF BleedImage::drawnRect() const
{
    return QRectF(rect()).adjusted(-0.25, -0.25, 0.25, 0.25);
}

void BleedImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(drawnRect(), m_image, QRectF(m_image.rect()));
}

} // namespace dv
