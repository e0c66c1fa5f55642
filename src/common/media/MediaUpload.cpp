#include "MediaUpload.h"

#include "common/clock/KitSleep.h"
#include "common/media/ImageCompression.h"
#include "common/media/MediaTile.h"
#include "common/messages/AppToast.h"
#include "server/UploadService.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace dv {

namespace {

QCoro::Task<> runUpload(MediaUploadLink link, MediaItemRef item, int kind, std::optional<QString> path,
                        MediaUploadResult onResult)
{
    UploadService *uploads = link->uploads();
    if (!uploads || (!path && !item->bytes)) {
        // Nothing to send: the upload ends as failed at once.
        link->onError(onResult);
        co_return;
    }
    UploadCallbacks callbacks;
    callbacks.isCancelled = [link] { return link->isCancelled(); };
    callbacks.onProgress = [link](qint64 sent, qint64 total, double) { link->onProgress(sent, total); };
    callbacks.onSuccess = [link, onResult](const std::optional<QString> &address) { link->onDone(address, onResult); };
    callbacks.onError = [link, onResult] { link->onError(onResult); };
    // Named, so that no temporary of the call lives in the awaited expression.
    QCoro::Task<std::optional<QString>> transfer = uploads->upload(kind, path, item->bytes, std::move(callbacks));
    co_await transfer;
}

} // namespace

QCoro::Task<> uploadMediaItem(MediaUploadLink link, MediaUploadResult onResult)
{
    if (!link)
        co_return;
    MediaTile *tile = link->tile();
    if (!tile)
        co_return;
    const MediaItemRef item = tile->item();
    if (item->uploading) {
        if (onResult)
            onResult(std::nullopt);
        co_return;
    }
    item->uploading = true;
    tile->setUploadState(MediaItem::kSending);
    const int kind = tile->uploadKind();

    std::optional<QString> path = item->localUrl;
    if (path && path->isEmpty())
        path.reset();
    if (item->isImage && path) {
        const QString folder = UploadService::temporaryFolder();
        QDir().mkpath(folder);
        const ImageCompressionRequest request{*path, folder};
        // The caller goes on only once its picture is compressed, so that several
        // pictures are compressed one after the other.
        // The future is named: a temporary in the awaited expression would be destroyed twice.
        QFuture<CompressionResult> compressed = QtConcurrent::run(compressPictureForUpload, request);
        const CompressionResult result = co_await compressed;
        // An item with bytes of its own still goes from them.
        if (!result.refusal.isEmpty() && !item->bytes)
            showToast(result.refusal, true);
        path = result.path;
    }
    // Not awaited: the transfer goes on by itself.
    runUpload(link, item, kind, path, std::move(onResult));
}

QCoro::Task<> startPendingMediaUploads(QPointer<MediaUploadSection> section)
{
    co_await kitSleep(std::chrono::milliseconds(200));
    if (!section || !section->isUploading())
        co_return;
    const QList<MediaUploadLink> links = section->mediaLinks();
    const auto pending = [](const MediaUploadLink &link, bool pictures) {
        const MediaItemRef item = link ? link->item() : nullptr;
        return item && item->isImage == pictures && !item->url && !item->uploading;
    };
    // Keeps the address in the item; the form hears when none of its media uploads any more.
    const auto storeIn = [section](MediaItemRef item) -> MediaUploadResult {
        return [section, item](const std::optional<QString> &address) {
            if (address)
                item->url = *address;
            item->uploading = false;
            if (!section)
                return;
            const QList<MediaUploadLink> all = section->mediaLinks();
            const bool busy = std::any_of(all.begin(), all.end(), [](const MediaUploadLink &link) {
                return link && link->item() && link->item()->uploading;
            });
            if (!busy)
                section->uploadingFinished();
        };
    };
    for (const MediaUploadLink &link : links) {
        if (!pending(link, true))
            continue;
        QCoro::Task<> started = uploadMediaItem(link, storeIn(link->item()));
        co_await started;
    }
    for (const MediaUploadLink &link : links) {
        if (pending(link, false))
            uploadMediaItem(link, storeIn(link->item()));
    }
}

} // namespace dv
