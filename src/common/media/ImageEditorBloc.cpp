#include "ImageEditorBloc.h"

#include "common/routing/PendingRouteResult.h"
#include "common/state/WorkerFuture.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QPointer>

namespace dv {

namespace {

std::optional<PickedPicture> readPickedPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QImage upright = decodeUpright(bytes);
    return PickedPicture{std::move(bytes), std::move(upright)};
}

} // namespace

ImageEditorWork ImageEditorWork::onWorkers()
{
    return {
        [](const QString &path) { return QtConcurrent::run(readPickedPicture, path); },
        [](const QByteArray &source, const ImageEditDescription &edit) {
            return QtConcurrent::run(renderEditedImage, source, edit);
        },
    };
}

ImageEditorBloc::ImageEditorBloc(ImageEditorWork work, QObject *parent)
    : Bloc(ImageEditorState{}, QStringLiteral("image_cropper"), parent), m_work(std::move(work)),
      m_result(takePendingRouteResult())
{
    on(&ImageEditorBloc::onStarted);
    on(&ImageEditorBloc::onConfirmed);
}

QCoro::Task<> ImageEditorBloc::onStarted(ImageEditorStarted event)
{
    QPointer self(this);
    std::optional<PickedPicture> picked = (co_await workerResult(m_work.read(event.imagePath))).value_or(std::nullopt);
    // A file that cannot be read leaves the editor area empty.
    if (!self || isClosed() || !picked)
        co_return;
    // Read the state again: a result may have been produced while the file was read.
    ImageEditorState next = state();
    if (next.status == ImageCropperStatus::select)
        co_return;
    next.imageBytes = std::move(picked->bytes);
    next.picture = std::move(picked->upright);
    next.editorKey += 1;
    publish(std::move(next));
}

QCoro::Task<> ImageEditorBloc::onConfirmed(ImageEditorConfirmed event)
{
    const ImageEditorState &now = state();
    // One result per opening: none while one is being made, none once it is made.
    if (now.busy || now.status == ImageCropperStatus::select)
        co_return;
    // No picture yet (a later confirmation still counts), or the edit of another picture.
    if (event.editorKey == 0 || event.editorKey != now.editorKey || !now.imageBytes)
        co_return;
    const QByteArray source = *now.imageBytes;
    ImageEditorState busy = now;
    busy.busy = true;
    // Published before the wait, so a confirmation that comes while it lasts, or
    // right after a render that was finished at once, finds the flag set.
    publish(std::move(busy));

    QPointer self(this);
    const std::optional<QByteArray> result =
        (co_await workerResult(m_work.render(source, event.edit))).value_or(std::nullopt);
    // The page was left meanwhile: the caller gets nothing.
    if (!self || isClosed())
        co_return;
    ImageEditorState done = state();
    done.status = ImageCropperStatus::select;
    done.busy = false;
    const std::optional<PendingRouteResult> callback = m_result;
    // The page leaves its route on this state and may take the holder with it:
    // nothing below touches the holder.
    publish(std::move(done));
    if (callback)
        (*callback)(result ? QVariant(*result) : QVariant());
}

} // namespace dv
