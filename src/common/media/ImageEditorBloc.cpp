#include "ImageEditorBloc.h"

#include "common/media/ImageCropEditor.h"
#include "common/media/ImageEdit.h"
#include "common/routing/PendingRouteResult.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>

#include <qcoro/qcorofuture.h>

namespace dv {

ImageEditorBloc::ImageEditorBloc(QObject *parent) : Bloc(ImageEditorState{}, QStringLiteral("image_cropper"), parent)
{
    on(&ImageEditorBloc::onStarted);
    on(&ImageEditorBloc::onConfirmed);
}

QCoro::Task<> ImageEditorBloc::onStarted(ImageEditorStarted event)
{
    QFile file(event.imagePath);
    // A file that cannot be read leaves the editor area empty.
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        co_return;
    ImageEditorState next = state();
    next.imageBytes = std::move(bytes);
    next.editorKey = std::make_shared<ImageEditorKey>();
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ImageEditorBloc::onConfirmed(ImageEditorConfirmed)
{
    if (m_busy)
        co_return;
    m_busy = true;
    const ImageCropEditor *editor = state().editorKey ? state().editorKey->editor() : nullptr;
    if (!editor) {
        // No picture yet: nothing to confirm, and a later confirmation must still work.
        m_busy = false;
        co_return;
    }
    const QByteArray source = editor->sourceBytes();
    const ImageEditDescription edit = editor->editDescription();
    QPointer<ImageEditorBloc> self(this);
    // The future is named: a temporary in the awaited expression would be destroyed twice.
    QFuture<std::optional<QByteArray>> rendering = QtConcurrent::run(renderEditedImage, source, edit);
    const std::optional<QByteArray> result = co_await rendering;
    if (!self)
        co_return;
    ImageEditorState next = state();
    next.status = ImageCropperStatus::select;
    publish(std::move(next));
    if (auto &callback = pendingRouteResult(); callback && *callback)
        (*callback)(result ? QVariant(*result) : QVariant());
    // Publishing or the callback may have closed the page and deleted this bloc.
    if (!self)
        co_return;
    m_busy = false;
}

} // namespace dv
