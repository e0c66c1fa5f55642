#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace dv {

class ImageCropEditor;

// Names the editor element of one loaded picture, so that the holder can ask it
// for the edit; the page attaches the element it builds.
class ImageEditorKey {
public:
    void attach(ImageCropEditor *editor) { m_editor = editor; }
    ImageCropEditor *editor() const { return m_editor; }

private:
    QPointer<ImageCropEditor> m_editor;
};

struct ImageEditorState : FieldEquality<ImageEditorState> {
    StateIdentity identity;
    ImageCropperStatus status = ImageCropperStatus::open;
    std::optional<QByteArray> imageBytes;
    std::shared_ptr<ImageEditorKey> editorKey;
    auto equalityFields() const { return std::tie(identity, status, imageBytes, editorKey); }
};

struct ImageEditorStarted {
    QString imagePath;
};
struct ImageEditorConfirmed {};

// Reads the picked picture and, on confirmation, turns the edit into JPEG bytes on
// a worker thread and hands them to the pending route result.
class ImageEditorBloc : public Bloc<ImageEditorState> {
    Q_OBJECT
public:
    explicit ImageEditorBloc(QObject *parent = nullptr);
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> onStarted(ImageEditorStarted event);
    QCoro::Task<> onConfirmed(ImageEditorConfirmed event);

    bool m_busy = false;
};

} // namespace dv
