/*
 * Shows one attachment as a tappable tile. A picture is drawn by an AppImage child that
 * resizeEvent creates, so none exists before the tile has a size; a video has no child and is
 * painted by the tile itself. Either way a tap hands the whole list and this index to the viewer.
 */
#include "messages/attachments/AttachmentTile.h"

#include "common/icons/AppIcon.h"
#include "common/media/AppImage.h"
#include "common/media/MediaSaver.h"
#include "messages/attachments/AttachmentViewer.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// address() reads m_attachments and m_index, so both must stay declared before m_video. Whatever
// isImagePath does not accept is treated as a video.
AttachmentTile::AttachmentTile(QStringList attachments, int index, QWidget *parent)
    : TapArea(parent), m_attachments(std::move(attachments)), m_index(index), m_video(!isImagePath(address()))
{
    setObjectName(u"attachmentTile"_s);
    setCursor(Qt::PointingHandCursor);
    connect(this, &TapArea::tapped, this, &AttachmentTile::openViewer);
}

void AttachmentTile::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    // A picture is decoded at the size it draws: a new size makes it again.
    if (m_video || width() <= 0 || height() <= 0 || (m_image && m_image->size() == size()))
        return;
    // Growing from 130x130 to 200x130 comes through here and replaces the child, while a repeated
    // resize to the same size returned above.
    delete m_image;
    m_image = new AppImage({.url = address(),
                            .width = double(width()),
                            .height = double(height()),
                            .fit = ImageFit::cover,
                            .smooth = true,
                            .placeholderIcon = AppIcon::mdi(u"imageAlbum"_s),
                            .placeholderIconSize = 80,
                            .placeholderIconColor = PaletteSlot::tint,
                            .radii = CornerRadii::all(kRadius)},
                           this);
    // Mouse events pass through the picture to the tile, which would otherwise miss the taps.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_image->show();
}

void AttachmentTile::paintEvent(QPaintEvent *)
{
    if (!m_video)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(box, Qt::black);
    // Material Icons' play_arrow.
    AppIcon::material(0xE037).paint(painter, QRectF(rect()), 45, Qt::white);
}

AttachmentViewer *AttachmentTile::viewer() const { return m_viewer.data(); }

void AttachmentTile::openViewer()
{
    m_viewer = AttachmentViewer::open(this, m_attachments, m_index);
}

} // namespace dv
