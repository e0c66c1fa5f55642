#pragma once

#include "common/controls/TapArea.h"

#include <QtCore/QStringList>

namespace dv {

class AppImage;
class MediaGalleryViewerState;

// One item of a media list as a cropped picture; a tap opens the full-window viewer
// on the list at that item.
class MediaThumbnail : public TapArea {
    Q_OBJECT
public:
    MediaThumbnail(QStringList media, int index, QWidget *parent = nullptr);

    QString address() const { return m_media.value(m_index); }
    int index() const { return m_index; }
    // The media as the viewer is given it: the tapped item first, then the ones after
    // it and those before, so that paging goes on round the list.
    QStringList viewerMedia() const;
    MediaGalleryViewerState *viewer() const { return m_viewer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openViewer();

    QStringList m_media;
    int m_index;
    AppImage *m_image = nullptr;
    MediaGalleryViewerState *m_viewer = nullptr;
};

} // namespace dv
