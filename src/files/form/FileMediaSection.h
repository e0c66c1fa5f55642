#pragma once

#include "common/media/MediaItem.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUploadController.h"
#include "widgets/form/FormCardFrame.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <vector>

class QGridLayout;

namespace dv {

class AppText;
class FileFormSink;
class FileFormView;
class MessageSheetRoute;
class UploadService;

// The media card of the file form: the pictures and the videos as upload tiles in two
// grids of four columns, the uploads of media not sent yet, the removal of any of them
// and the choice of the cover picture. It edits the form's media list in place and
// tells the form through its events.
class FileMediaSection : public FormCardFrame {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kRowSpacing = 5;
    static constexpr int kColumnSpacing = 10;

    // width and inset: the form's width and the side margins around the section.
    FileMediaSection(FileFormView &form, FileFormSink &sink, UploadService *uploads, double width, double inset,
                     QWidget *parent = nullptr);
    ~FileMediaSection() override;

    // The form drew its state again: the cover may have moved.
    void refresh();

    const std::vector<MediaItemRef> &images() const { return m_images; }
    const std::vector<MediaItemRef> &videos() const { return m_videos; }
    const QList<MediaTile *> &imageTiles() const { return m_imageTiles; }
    const QList<MediaTile *> &videoTiles() const { return m_videoTiles; }
    AppText *imagesTitle() const { return m_imagesTitle; }
    AppText *videosTitle() const { return m_videosTitle; }
    double tileSide() const { return m_side; }

    // The image may become the cover: it has an address, is not uploading and is not the cover.
    bool offersCoverChoice(int image) const;
    // What a right click on the image opens; none when it offers no choice.
    MessageSheetRoute *askForCover(int image);
    void removeImage(int image);
    void removeVideo(int video);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Uploads;
    void redraw();
    MediaTile *tileFor(const MediaItemRef &item, bool image);
    QString cover() const;
    bool isCover(const MediaItemRef &item) const;
    void removed(const MediaItemRef &item);
    bool anyUploading() const;
    MediaUploadResult retryResult(const MediaItemRef &item);

    FileFormView &m_form;
    FileFormSink &m_sink;
    UploadService *m_uploads;
    double m_side;
    std::vector<MediaItemRef> m_images;
    std::vector<MediaItemRef> m_videos;
    std::vector<std::pair<MediaItemRef, MediaUploadLink>> m_links;
    QList<MediaTile *> m_imageTiles;
    QList<MediaTile *> m_videoTiles;
    AppText *m_imagesTitle;
    AppText *m_videosTitle;
    QWidget *m_imageGrid;
    QWidget *m_videoGrid;
    QWidget *m_imagesBlock;
    QWidget *m_videosBlock;
    QWidget *m_gap;
    Uploads *m_pending;
};

} // namespace dv
