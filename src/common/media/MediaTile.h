#pragma once

#include "common/media/MediaItem.h"
#include "common/media/MediaUploadController.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace dv {

class TapArea;

// One attached picture or video as a square or round tile: the picture (or a black
// tile with a play icon for a video), the upload's progress rising from the
// bottom, a failure layer that retries when tapped, a status badge, a delete
// button and the cover label.
class MediaTile : public QWidget {
    Q_OBJECT
public:
    enum class Shape { rectangle, circle };
    enum class PictureSource { none, network, localFile, bytes, placeHolder, video };
    enum class Badge { none, waiting, sent };
    static constexpr double kRadius = 15;
    static constexpr int kProgressMs = 150;

    struct Options {
        MediaItemRef item;
        MediaUploadLink controller;
        double size = 100;
        MediaUploadResult onUploaded; // a tile without it does not retry
        Shape shape = Shape::rectangle;
        std::optional<int> uploadKind; // 2 when unset
        bool cover = false;
    };

    explicit MediaTile(Options options, QWidget *parent = nullptr);
    // A parent that draws again: the new item and link are taken and the link points here.
    void setConfiguration(Options options);
    const Options &options() const { return m_options; }
    MediaItemRef item() const { return m_options.item; }
    int uploadKind() const { return m_options.uploadKind.value_or(2); }

    // The item's upload state and flag change only here, while the tile lives.
    void setUploadState(int state);
    void setProgress(qint64 sent, qint64 total);

    // What the tile shows.
    PictureSource pictureSource() const;
    bool showsProgress() const;
    bool showsFailure() const;
    Badge badge() const;
    bool showsDeleteButton() const;
    bool showsCover() const;
    QString progressText() const;
    // The progress layer's place once its movement has ended, and its top corners.
    QRectF progressRect() const;
    double progressTopRadius() const;
    qint64 sentBytes() const { return m_sent; }
    TapArea *deleteButton() const { return m_delete; }
    QString localFilePath() const { return m_localFile; }

    // What tapping the failure layer does.
    void retry();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user tapped the delete button (a running upload is cancelled first).
    void deleteTapped();
    // The user tapped a failed upload, which starts again.
    void retryTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void loadPicture();
    double fraction() const;
    QPainterPath tileShape(const QRectF &box, double radius) const;

    Options m_options;
    QString m_localFile;
    qint64 m_sent = 0;
    qint64 m_total = 1;
    QImage m_picture;
    QString m_loadedFrom;
    double m_shownTop = 0;
    QVariantAnimation m_rise;
    TapArea *m_delete;
};

} // namespace dv
