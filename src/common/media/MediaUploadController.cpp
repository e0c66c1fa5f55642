/*
 * Passes the reports of an upload to the tile, as long as it exists, and to the caller's callback.
 * The guarded tile pointer empties itself when the tile is destroyed, while the shared item lives
 * on and keeps its cancel mark.
 */
#include "MediaUploadController.h"

#include "common/media/MediaTile.h"

namespace dv {

MediaTile *MediaUploadController::tile() const
{
    return m_tile.data();
}

void MediaUploadController::attach(MediaTile *tile, MediaItemRef item)
{
    m_tile = tile;
    m_item = std::move(item);
}

void MediaUploadController::onProgress(qint64 sent, qint64 total) const
{
    if (m_tile)
        m_tile->setProgress(sent, total);
}

void MediaUploadController::onDone(const std::optional<QString> &address, const MediaUploadResult &result) const
{
    // A deleted item reports nothing, also when its last part had already gone.
    if (isCancelled())
        return;
    // The tile changes before the callback runs, so the callback finds the item's new state.
    if (m_tile)
        m_tile->setUploadState(address ? MediaItem::kSent : MediaItem::kFailed);
    if (result)
        result(address);
}

void MediaUploadController::onError(const MediaUploadResult &result) const
{
    if (isCancelled())
        return;
    if (m_tile)
        m_tile->setUploadState(MediaItem::kFailed);
    if (result)
        result(std::nullopt);
}

bool MediaUploadController::isCancelled() const
{
    return m_item && m_item->cancelled;
}

} // namespace dv
