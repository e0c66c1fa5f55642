#pragma once

#include "common/controls/TapArea.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

namespace dv {

class AppImage;
class AttachmentViewer;

// One attachment of a file in its grid: the picture in cover fit (the image-album glyph
// while it loads or when it fails), or a video as black with a white play glyph. A tap
// opens the viewer on all the attachments at this one.
class AttachmentTile : public TapArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 130;
    static constexpr double kRadius = 5;

    AttachmentTile(QStringList attachments, int index, QWidget *parent = nullptr);

    QString address() const { return m_attachments.value(m_index); }
    int index() const { return m_index; }
    bool isVideo() const { return m_video; }
    AppImage *image() const { return m_image; }
    // The viewer this tile opened last, while it is open.
    AttachmentViewer *viewer() const;

    QSize sizeHint() const override { return {130, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openViewer();

    QStringList m_attachments;
    int m_index;
    bool m_video;
    AppImage *m_image = nullptr;
    QPointer<AttachmentViewer> m_viewer;
};

} // namespace dv
