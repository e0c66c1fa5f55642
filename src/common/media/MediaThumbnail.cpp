/*
 * Shows one item of a media list as a picture that fills the widget, and opens the full-window
 * viewer on a tap. Resizing drives the picture: it is built at the first resize with a real size
 * and replaced when the size changes. The viewer is built at the first tap and kept.
 */
#include "common/media/MediaThumbnail.h"

#include "common/media/AppImage.h"
#include "common/media/MediaGalleryViewer.h"

#include <QtGui/QScreen>

using namespace Qt::Literals::StringLiterals;

namespace dv {

MediaThumbnail::MediaThumbnail(QStringList media, int index, QWidget *parent)
    : TapArea(parent), m_media(std::move(media)), m_index(index)
{
    connect(this, &TapArea::tapped, this, &MediaThumbnail::openViewer);
}

QStringList MediaThumbnail::viewerMedia() const
{
    if (m_index < 0 || m_index >= m_media.size())
        return m_media;
    // With five items and index 2 the order is 2, 3, 4, 0, 1.
    return m_media.mid(m_index) + m_media.mid(0, m_index);
}

void MediaThumbnail::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    // The picture is decoded at the size it draws, so it is made again for a new size.
    if (width() <= 0 || height() <= 0 || (m_image && m_image->size() == size()))
        return;
    delete m_image;
    m_image = new AppImage({.url = address(),
                            .width = double(width()),
                            .height = double(height()),
                            .smooth = false,
                            .placeholderIcon = AppIcon::mdi(u"imageAlbum"_s),
                            .placeholderIconSize = 48,
                            .radii = CornerRadii::all(5)},
                           this);
    // The picture covers the whole widget; without this it would take the presses meant for the
    // tap area beneath.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setGeometry(rect());
    m_image->show();
}

void MediaThumbnail::openViewer()
{
    if (!m_viewer)
        m_viewer = new MediaGalleryViewerState(this);
    const QWidget *top = window();
    const QPointF origin = mapTo(top, QPoint(0, 0));
    m_viewer->open(this, viewerMedia(), origin, nullptr, QSizeF(top->size()), QSizeF(size()));
}

} // namespace dv
