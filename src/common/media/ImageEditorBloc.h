#pragma once

#include "common/media/ImageEdit.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace dv {

// The picked file as read off the interface thread: its bytes, which the export
// starts from, and the upright picture the editor shows (null when the bytes are
// no picture).
struct PickedPicture {
    QByteArray bytes;
    QImage upright;
};

// The image editor's screen state: values only. It compares by its fields, so a
// state equal to the current one is not published again.
struct ImageEditorState : FieldEquality<ImageEditorState> {
    ImageCropperStatus status = ImageCropperStatus::open;
    // A new number for every picture read, 0 before the first: the page builds one
    // editor element per key, and a confirmation names the key of the edit it carries.
    int editorKey = 0;
    // A confirmation is being turned into the result; later ones are ignored.
    bool busy = false;
    std::optional<QByteArray> imageBytes;
    QImage picture;
    auto equalityFields() const { return std::tie(status, editorKey, busy, imageBytes, picture); }
};

// Events compare by their fields.
struct ImageEditorStarted {
    QString imagePath;
    bool operator==(const ImageEditorStarted &) const = default;
};

// The user's edit travels with the confirmation: the holder never reaches into the page.
struct ImageEditorConfirmed {
    int editorKey = 0;
    ImageEditDescription edit;
    bool operator==(const ImageEditorConfirmed &) const = default;
};

// The editor's slow steps, run off the interface thread. Tests hand in their own to
// hold a step back and order the others around it.
struct ImageEditorWork {
    std::function<QFuture<std::optional<PickedPicture>>(const QString &path)> read;
    std::function<QFuture<std::optional<QByteArray>>(const QByteArray &source, const ImageEditDescription &edit)> render;

    // Both steps on Qt's global thread pool.
    static ImageEditorWork onWorkers();
};

// Reads the picked picture on a worker and, on confirmation, turns the edit into
// JPEG bytes on a worker and hands them to the opener's callback, which it takes from
// the result slot when it is made: at most once per opening, however confirmations and
// the read interleave.
class ImageEditorBloc : public Bloc<ImageEditorState> {
    Q_OBJECT
public:
    explicit ImageEditorBloc(ImageEditorWork work = ImageEditorWork::onWorkers(), QObject *parent = nullptr);

private:
    QCoro::Task<> onStarted(ImageEditorStarted event);
    QCoro::Task<> onConfirmed(ImageEditorConfirmed event);

    ImageEditorWork m_work;
    std::optional<std::function<void(const QVariant &)>> m_result;
};

} // namespace dv
