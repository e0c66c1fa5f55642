#pragma once

#include "common/media/MediaItem.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace dv {

class MediaTile;
class UploadService;

using MediaUploadResult = std::function<void(const std::optional<QString> &address)>;

// The link between a tile and the upload of its item: the upload reports through
// it, and it moves the tile while the tile is shown. It keeps the item itself, so
// that a delete during the upload still stops it once the tile is gone.
class MediaUploadController {
public:
    // The uploads go through the service (the session's); without one nothing is sent.
    explicit MediaUploadController(UploadService *uploads = nullptr) : m_uploads(uploads) {}

    UploadService *uploads() const { return m_uploads; }
    MediaTile *tile() const;
    MediaItemRef item() const { return m_item; }
    // The tile registers itself whenever it is drawn with this link.
    void attach(MediaTile *tile, MediaItemRef item);

    // What the upload reports.
    void onProgress(qint64 sent, qint64 total) const;
    void onDone(const std::optional<QString> &address, const MediaUploadResult &result) const;
    void onError(const MediaUploadResult &result) const;
    bool isCancelled() const;

private:
    UploadService *m_uploads;
    QPointer<MediaTile> m_tile;
    MediaItemRef m_item;
};

using MediaUploadLink = std::shared_ptr<MediaUploadController>;

} // namespace dv
