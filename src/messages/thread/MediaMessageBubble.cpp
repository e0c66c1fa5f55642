/*
 * Shows the picture or video of a message and opens the full viewer from it. The box settles its
 * address once, in its constructor, asks for a picture when it is first shown, and takes its
 * height from the picture's proportions when that arrives. It turns mouse releases into two
 * signals, which the bubble connects to its viewer and to the page's options. A medium without an
 * acceptable address still gets a box, but nothing is loaded for it and no viewer opens.
 */
#include "messages/thread/MediaMessageBubble.h"

#include "common/controls/Surface.h"
#include "common/icons/AppIcon.h"
#include "common/media/MediaGalleryViewer.h"
#include "common/media/MediaAddress.h"
#include "common/media/NetworkImageLoader.h"
#include "common/text/LinkifiedText.h"
#include "server/WebAddress.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A video's box has this height at every width, as no frame is read here that could give its
// proportions.
constexpr int kVideoHeight = 200;
// Until a picture is known, its box is as high as three quarters of its width.
constexpr double kUnknownAspect = 0.75;

// A key that names a file on the media host and nothing above it.
bool isPlainKey(const QString &key)
{
    if (key.isEmpty() || key.startsWith(u'/') || key.startsWith(u'\\'))
        return false;
    // Compared decoded, as the address decodes "%2e" before it drops dot segments.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // The query and fragment are cut off first, so dots in them do not count: "a/b?x=../c" is
    // checked as "a" and "b" and passes, while "a/../b" is refused at its second segment.
    for (const QString &segment : key.section(u'?', 0, 0).section(u'#', 0, 0).split(separators)) {
        const QString plain = QUrl::fromPercentEncoding(segment.toUtf8());
        // Only a whole segment counts: "%2e%2e" decodes to ".." and is refused, while "a..b" is an
        // ordinary name.
        if (plain == u"." || plain == u"..")
            return false;
    }
    return true;
}

} // namespace

std::optional<QUrl> MessageMediaBox::mediaAddress(const QString &uri)
{
    // A uri that isMediaKey() does not take for a key skips the segment check and depends on the
    // isWebAddress() test below.
    if (uri.isEmpty() || (isMediaKey(uri) && !isPlainKey(uri)))
        return std::nullopt;
    const QUrl remote = remoteMediaUrl(uri);
    // The test is made on the final URL, so what remoteMediaUrl() makes of a key has to pass it
    // just as a full link does.
    return isWebAddress(remote) ? std::optional<QUrl>(remote) : std::nullopt;
}

MessageMediaBox::MessageMediaBox(ThreadMessageKind kind, const QString &uri, CornerRadii radii, QColor border,
                                 QWidget *parent)
    : QWidget(parent), m_kind(kind), m_address(mediaAddress(uri)), m_radii(radii), m_border(border)
{
    setObjectName(u"mediaBox"_s);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MessageMediaBox::heightForWidth(int width) const
{
    if (m_kind == ThreadMessageKind::video)
        return kVideoHeight;
    // At a width of 400 the placeholder is 300 high.
    if (m_image.isNull() || m_image.width() <= 0)
        return int(width * kUnknownAspect);
    // An 800 by 400 picture at a width of 400 is 200 high. A very flat one, 2000 by 1, would round
    // to 0 and vanish, hence the minimum of 1.
    return std::max(1, int(std::lround(double(width) * m_image.height() / m_image.width())));
}

QSize MessageMediaBox::sizeHint() const
{
    // The height hinted belongs to the width in use. Without a width the widest bubble stands in:
    // 450 gives 337 while no picture has come.
    const int width = this->width() > 0 ? this->width() : MediaMessageBubble::kMaxWidth;
    return QSize(width, heightForWidth(width));
}

void MessageMediaBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pictures load when their bubble is first shown: a list builds only what it shows.
    if (m_kind != ThreadMessageKind::image || m_requested)
        return;
    // Set before the address is checked and the load begins, so showing the box again never asks
    // twice, not even after a load that failed.
    m_requested = true;
    const ImageSize size = ImageSize::forBox(QSizeF(MediaMessageBubble::kMaxWidth, MediaMessageBubble::kMaxWidth * 2),
                                             devicePixelRatioF(), Qt::KeepAspectRatio);
    if (!m_address)
        return;
    NetworkImageLoader::instance().load(*m_address, size, this, [this](const QImage &image) {
        // A null image leaves the placeholder and its height as they are.
        if (image.isNull())
            return;
        m_image = image;
        // The picture changes what heightForWidth() answers, so the layout has to hear of it;
        // otherwise the picture would be stretched into the placeholder's height.
        updateGeometry();
        update();
    });
}

void MessageMediaBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QPainterPath shape = roundedPath(box, m_radii);
    painter.setClipPath(shape);
    if (m_kind == ThreadMessageKind::video) {
        painter.fillPath(shape, Qt::black);
        AppIcon::mdi(u"play"_s).paint(painter, box, 60, Qt::white);
    } else if (m_image.isNull()) {
        painter.fillPath(shape, QColor(0x90, 0xA4, 0xAE, 0x60));
    } else {
        // Low filtering: the picture is drawn at about its decoded size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(box, m_image);
    }
    // The clip was for the picture's corners. The border needs none: its path lies half a pixel
    // inside, so the 1-pixel line stays within the box.
    painter.setClipping(false);
    painter.setPen(QPen(m_border, 1));
    painter.drawPath(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), m_radii));
}

void MessageMediaBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = QDateTime::currentMSecsSinceEpoch();
    // Accepting keeps the press from the bubble underneath, which would otherwise start its own
    // long press and swipe.
    event->accept();
}

void MessageMediaBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        Q_EMIT optionsAsked();
        return;
    }
    if (event->button() != Qt::LeftButton || m_pressedAt < 0 || !rect().contains(event->position().toPoint()))
        return;
    // The time is taken and cleared in one step, so a release without a new press does nothing.
    // The length is judged only now: 499 ms is a tap, 500 ms asks for the options.
    const qint64 held = QDateTime::currentMSecsSinceEpoch() - std::exchange(m_pressedAt, -1);
    if (held >= kLongPressMs)
        Q_EMIT optionsAsked();
    else
        Q_EMIT tapped();
}

// ---- the bubble

MediaMessageBubble::MediaMessageBubble(ThreadMessage message, BubbleServicesRef services, QWidget *parent)
    : MessageBubble(std::move(message), std::move(services), parent)
{
    // Called here and not in the base constructor, because build() calls addContent(), and this
    // class's version can be reached only once its own constructor runs.
    build(QMargins(4, 4, 4, 4), false, isOwn() ? Qt::RightToLeft : Qt::LeftToRight);
}

void MediaMessageBubble::addContent(QVBoxLayout *column)
{
    const bool video = m_message.kind == ThreadMessageKind::video;
    const double top = video ? kRadius : 10;
    CornerRadii radii{top, top, 0, 0};
    // With a caption the text follows directly and the box's bottom stays square. Without one, the
    // bottom corner away from the sender's side is rounded, matching cornerRadii(): for one's own
    // message that is the left.
    if (!hasCaption()) {
        radii.bottomLeft = isOwn() ? kRadius : 0;
        radii.bottomRight = isOwn() ? 0 : kRadius;
    }
    m_box = new MessageMediaBox(m_message.kind, m_message.uri, radii, m_colors.bubble, this);
    column->addWidget(m_box);
    connect(m_box, &MessageMediaBox::tapped, this, &MediaMessageBubble::openViewer);
    connect(m_box, &MessageMediaBox::optionsAsked, this, [this] {
        if (m_services->onMessageOptions)
            m_services->onMessageOptions(this, m_message);
    });
    if (hasCaption()) {
        LinkifiedTextOptions options;
        options.inset = QMargins(10, 10, 10, 10);
        m_caption = buildLinkifiedText(m_colors.text, video ? 20 : 100, m_message.caption(), 18, options, this);
        m_caption->setObjectName(u"caption"_s);
        column->addWidget(m_caption);
    } else {
        column->addSpacing(10);
    }
}

std::vector<MessageMenuItem> MediaMessageBubble::menuItems() const
{
    return messageMenuItems(hasCaption(), isOwn());
}

void MediaMessageBubble::openViewer()
{
    // The viewer would open, and play, the medium from wherever the message names it.
    if (!m_box || !m_box->isVisible() || m_box->width() <= 0 || !m_box->address())
        return;
    QWidget *window = this->window();
    // m_viewer is a QPointer: a viewer destroyed with its window reads as null here, and a new one
    // is made.
    if (!m_viewer) {
        // The viewer belongs to the window: a bubble that leaves the list keeps it open.
        m_viewer = new MediaGalleryViewerState(window);
        // Copied out, so that closing the viewer does not reach into a bubble that may be gone by
        // then.
        auto onViewer = m_services->onViewer;
        connect(m_viewer, &MediaGalleryViewerState::closed, window, [onViewer] {
            if (onViewer)
                onViewer(nullptr);
        });
    }
    // The animation lives as a named child of the viewer, so opening it again finds the same one
    // instead of adding another.
    auto *fade = m_viewer->findChild<QVariantAnimation *>(u"bubbleFade"_s, Qt::FindDirectChildrenOnly);
    if (!fade) {
        fade = new QVariantAnimation(m_viewer);
        fade->setObjectName(u"bubbleFade"_s);
        fade->setDuration(250);
    }
    // Measured at each opening, in the coordinates of the window that is the viewer's parent,
    // since scrolling moves the box in between.
    const QPoint origin = m_box->mapTo(window, QPoint(0, 0));
    m_viewer->open(this, {m_box->address()->toString()}, origin, fade, window->size(), m_box->size());
    if (m_services->onViewer)
        m_services->onViewer(m_viewer);
}

} // namespace dv
